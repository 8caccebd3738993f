"""Archives from the world outside, made to attack the unpacking run or
merely foreign, run by the real stub under Wine. Most are made with
Python's zipfile and copied in with --zip; since the builder checks a
copied archive as `fardel-sfx test` does and refuses one that would stop,
the hostile names are written into the built file afterwards, in place of
a harmless name of the same length. Each section is one class of archive;
each case checks the transcript and what the run left in the target
folder and beside it.
"""
import struct
import subprocess
import zipfile
import zlib
from pathlib import Path

import events as ev
from dialog_case import CLOSE, FOLDER, UNZIP, DialogCase, count_box
from oem_names import UTF8_NAME_FLAG, raw_names, write_named_zip
from rig import paths, windows_path
from sfx_files import build_sfx
from stub_case import EXIT_CODE, main_dialog, stop_box
from stub_texts import UNUSABLE_NAME, UNZIP_ABORTED, ZIP64_UNSUPPORTED
from unattended import UNATTENDED_RUN, make_tree, tree, unattended_options, unattended_script
import wine_drives

TOOL_PREFIX = "fardel-sfx: "
MEMBER_TIME = (2024, 5, 6, 11, 17, 56)


def zip_of(path, members):
    """A ZIP file of (name, bytes) members, stored as zipfile writes them."""
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, data in members:
            archive.writestr(zipfile.ZipInfo(name, MEMBER_TIME), data)
    return Path(path)


def rename_member(program, stand_in, name):
    """Writes name over stand_in (texts or bytes of the same length) in the
    local header and the central directory record of a built file; the envelope's CRC
    does not cover the ZIP data."""
    before, after = (text if isinstance(text, bytes) else text.encode() for text in (stand_in, name))
    assert len(before) == len(after)
    data = program.read_bytes()
    assert data.count(before) == 2, stand_in   # the local and the central name
    program.write_bytes(data.replace(before, after))


def host_stop_text(program, scratch):
    """The message the host tool's extract stops with (before its "Unzip
    Aborted"), or None when it unpacks everything."""
    done = subprocess.run([str(paths.tool), "extract", str(program), "-d", str(scratch)],
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                          timeout=60)
    if done.returncode == 0:
        return None
    lines = done.stderr.removesuffix(f"{TOOL_PREFIX}{UNZIP_ABORTED}\n")
    return lines.removeprefix(TOOL_PREFIX).rstrip("\n")


# ---- Windows names ------------------------------------------------------------
# Members named after devices (with any extension, in any folder) and names
# with a colon past the drive (a data stream of another file) end the run
# with a box that names the member, before anything is created for it:
# nothing goes to a device or a stream, and no later member is unpacked.
# The serial port COM1 of the rig's prefix is pointed at an empty file of
# the case while it runs, so that a write to the device would be seen there.

NAME_NOT_ALLOWED = ("File name \"{}\" names a device or holds a character that Windows does "
                    "not allow, unzip operation cancelled.")
PORT = "com1"


def point_port_at(port, file):
    """Points the prefix's serial port link at file; returns the undoing."""
    link = wine_drives.dosdevices() / port
    before = link.readlink() if link.is_symlink() else None
    link.unlink(missing_ok=True)
    link.symlink_to(Path(file).resolve())

    def undo():
        link.unlink(missing_ok=True)
        if before is not None:
            link.symlink_to(before)
    return undo


class WindowsNamesTest(DialogCase):
    group = "hostile_archives"

    def test_device_and_stream_names_stop_the_run(self):
        # case (no device name: it names the case's folder), members in
        # order, the member the run stops at, what stays
        table = [
            ("the null device, then a later member", [("nux.txt", b"to the null device\r\n"),
                                        ("after.txt", b"never reached\r\n")],
             ("nux.txt", "nul.txt"), {}),
            ("a serial port in a folder", [("before.txt", b"unpacked first\r\n"),
                          ("sub/COMX", b"to the serial port\r\n"),
                          ("after.txt", b"never reached\r\n")],
             ("sub/COMX", "sub/COM1"), {"before.txt": b"unpacked first\r\n"}),
            ("a stream colon", [("before.txt", b"unpacked first\r\n"),
                                ("a.txt_evil", b"into a stream of a.txt\r\n"),
                                ("after.txt", b"never reached\r\n")],
             ("a.txt_evil", "a.txt:evil"), {"before.txt": b"unpacked first\r\n"}),
        ]
        for case, members, (stand_in, stopped_at), stays in table:
            with self.subTest(case=case):
                folder = self.work_folder(case)
                program = build_sfx(folder / "test.exe", [], "--zip",
                                    zip_of(folder / "in.zip", members))
                rename_member(program, stand_in, stopped_at)
                text = NAME_NOT_ALLOWED.format(stopped_at)
                self.assertEqual(host_stop_text(program, folder / "host"), text)
                port_file = folder / "port"
                port_file.write_bytes(b"")
                self.addCleanup(point_port_at(PORT, port_file))
                target = folder / "target"
                script = (self.dialog_script(program, folder).type(FOLDER, windows_path(target))
                          .click(UNZIP).expect_box().press("OK").expect_exit())
                self.assertRun(self.play(script, folder), [
                    ev.start(), main_dialog(), ev.typed(FOLDER, windows_path(target)),
                    ev.click(UNZIP), stop_box(text), ev.press("OK"), ev.exit(EXIT_CODE)])
                for unpacked in (target, folder / "host"):
                    self.assertEqual(tree(unpacked) if unpacked.exists() else {}, stays)
                self.assertEqual(port_file.read_bytes(), b"", "the serial port was written")
                beside = {entry.name for entry in folder.iterdir()} - {"target", "host"}
                self.assertEqual(beside, {"test.exe", "in.zip", "port", "script.txt",
                                          "transcript.jsonl", "driver.log"})


# ---- UTF-8 member names ----------------------------------------------------
#
# A name with general purpose bit 11 set is UTF-8; the stub takes it to the
# system's ANSI code page through UTF-16, without best-fit look-alikes. The
# rig's Wine prefix has ANSI code page 1252 (and OEM code page 437); Wine
# writes ANSI file names to the host as UTF-8, so a name that comes through
# is on disk as it was stored.

# Python's zipfile sets bit 11 for every name that is not ASCII.
ZIPFILE_MEMBERS = {
    "café.txt": b"Coffee, black.\r\n",
    "déjà vu/": None,
    "déjà vu/Menü für Jürgen.txt": b"Soup of the day.\r\n",
}
# Accented Latin letters, all in code page 1252, as the builder stores them.
LATIN_TREE = {
    "u/": None,
    "u/héllo wörld.txt": b"Hello, world.\r\n",
    "u/Ærø/": None,
    "u/Ærø/façade ñandú.txt": b"Front.\r\n" * 100,
    "u/Ærø/Ça va, Ôui.txt": b"",
    "u/plain.txt": b"ASCII only.\r\n",
}
# Names the stub cannot use under code page 1252, and how its message
# shows each: "?" for every character that does not come through. A best
# fit would have made "Lodz" of the first. The last is not UTF-8 at all:
# the builder refuses such a name, so the built file is changed, the lead
# byte of "é" made a second continuation byte (bytes to find, to put).
UNUSABLE = [
    ("Łódź.txt", None, "?ód?.txt"),
    ("Ελληνικά.txt", None, "????????.txt"),
    ("日本語/計画.txt", None, "???/??.txt"),
    ("café.txt", (b"caf\xc3\xa9", b"caf\xa9\xa9"), "caf??.txt"),
]


class Utf8NamesTest(DialogCase):
    group = "hostile_archives"

    def test_names_from_python_zipfile_unpack_under_their_names(self):
        folder = self.work_folder("zipfile names")
        archive = write_named_zip(folder / "in.zip", ZIPFILE_MEMBERS)
        self.assertEqual(raw_names(archive),
                         [(name.encode(), UTF8_NAME_FLAG) for name in ZIPFILE_MEMBERS])
        target = folder / "unpacked"
        program = build_sfx(folder / "test.exe", [], "--zip", archive, *unattended_options(target))
        self.assertRun(self.play(unattended_script(program, folder), folder), UNATTENDED_RUN)
        self.assertEqual(tree(target), ZIPFILE_MEMBERS)

    def test_a_built_tree_with_accented_names_comes_back_by_its_names(self):
        folder = self.work_folder("accented tree")
        source = make_tree(folder / "payload", LATIN_TREE)
        target = folder / "unpacked"
        program = build_sfx(folder / "test.exe", [source / "u"], *unattended_options(target))
        with zipfile.ZipFile(program) as built:
            flags = {info.filename: info.flag_bits & UTF8_NAME_FLAG for info in built.infolist()}
        self.assertEqual(flags, {name: 0 if name.isascii() else UTF8_NAME_FLAG for name in LATIN_TREE})
        self.assertRun(self.play(unattended_script(program, folder), folder), UNATTENDED_RUN)
        self.assertEqual(tree(target), LATIN_TREE)

    def test_a_name_the_stub_cannot_use_stops_before_anything_is_written(self):
        for name, change, shown in UNUSABLE:
            with self.subTest(name=name):
                folder = self.work_folder("unusable " + shown)
                archive = write_named_zip(folder / "in.zip", {name: b"Not here.\r\n"})
                program = build_sfx(folder / "test.exe", [], "--zip", archive)
                if change:
                    rename_member(program, *change)
                target = windows_path(folder / "unpacked")
                script = (self.dialog_script(program, folder).type(FOLDER, target)
                          .click(UNZIP).expect_box().press("OK").expect_exit())
                self.assertRun(self.play(script, folder), [
                    ev.start(), main_dialog(), ev.typed(FOLDER, target), ev.click(UNZIP),
                    stop_box(UNUSABLE_NAME.format(shown)), ev.press("OK"), ev.exit(0)])
                self.assertFalse((folder / "unpacked").exists())


# ---- Members that reach beyond their records ---------------------------------
# A local header hidden inside another member's data, behind a deflate
# stream that ends early, is never unpacked: the walk goes on at the end
# of each member's compressed size. A ZIP64 member ends the run before its
# file is made.

BOUNDS_INPUT_BLOCK = 2048     # the stub reads member data in blocks of this size
BOUNDS_LOCAL_HEADER = struct.Struct("<IHHHHHIIIHH")
BOUNDS_CENTRAL_HEADER = struct.Struct("<IHHHHHHIIIHHHHHII")
BOUNDS_DOS_TIME, BOUNDS_DOS_DATE = (12 << 11) | (34 << 5) | 28, ((2024 - 1980) << 9) | (3 << 5) | 1
BOUNDS_STORED, BOUNDS_DEFLATED = 0, 8
BOUNDS_SIZE_MARK = 0xFFFFFFFF
BOUNDS_ZIP64_ID = 0x0001
BOUNDS_PLACEHOLDER_ID = 0x9999    # an extra block the builder copies as it is


def bounds_deflate(data):
    encoder = zlib.compressobj(9, zlib.DEFLATED, -15)
    return encoder.compress(data) + encoder.flush()


def bounds_local(name, data, crc, size, method=BOUNDS_STORED):
    name = name.encode()
    return BOUNDS_LOCAL_HEADER.pack(0x04034B50, 20, 0, method, BOUNDS_DOS_TIME, BOUNDS_DOS_DATE, crc,
                                    len(data), size, len(name), 0) + name + data


def bounds_smuggling_zip(real, hidden):
    """real.txt as a short deflate stream, padded to the end of the first
    input block, where the local header of hidden.txt follows inside
    real.txt's compressed size; the central directory lists real.txt."""
    hidden_record = bounds_local("hidden.txt", hidden, zlib.crc32(hidden), len(hidden))
    data = bounds_deflate(real).ljust(BOUNDS_INPUT_BLOCK, b"\0") + hidden_record
    crc = zlib.crc32(real)
    local = bounds_local("real.txt", data, crc, len(real), BOUNDS_DEFLATED)
    name = b"real.txt"
    central = BOUNDS_CENTRAL_HEADER.pack(0x02014B50, 20, 20, 0, BOUNDS_DEFLATED, BOUNDS_DOS_TIME,
                                         BOUNDS_DOS_DATE, crc, len(data), len(real), len(name), 0, 0,
                                         0, 0, 0, 0) + name
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 1, 1, len(central), len(local), 0)
    return local + central + end


def bounds_zip64_member(program, name):
    """Turns member name of a built file into a ZIP64 member: both local
    sizes 0xFFFFFFFF, and its placeholder extra block (of the ZIP64 block's
    length) renamed to the ZIP64 block. The envelope's CRC does not cover
    the ZIP data."""
    with zipfile.ZipFile(program) as archive:
        local = archive.getinfo(name).header_offset
    data = bytearray(program.read_bytes())
    name_length = struct.unpack_from("<H", data, local + 26)[0]
    struct.pack_into("<II", data, local + 18, BOUNDS_SIZE_MARK, BOUNDS_SIZE_MARK)
    extra = local + BOUNDS_LOCAL_HEADER.size + name_length
    assert struct.unpack_from("<H", data, extra)[0] == BOUNDS_PLACEHOLDER_ID
    struct.pack_into("<H", data, extra, BOUNDS_ZIP64_ID)
    program.write_bytes(bytes(data))


class MemberBoundsTest(DialogCase):
    group = "hostile_archives"

    def bounds_run(self, program, folder, target, ending):
        """Unzips into target through the main dialog; ending is the box
        the run ends with."""
        script = (self.dialog_script(program, folder).type(FOLDER, windows_path(target))
                  .click(UNZIP).expect_box().press("OK"))
        events = [ev.start(), main_dialog(), ev.typed(FOLDER, windows_path(target)), ev.click(UNZIP),
                  ending, ev.press("OK")]
        if ending["icon"] == "none":
            script.click(CLOSE)
            events.append(ev.click(CLOSE))
        self.assertRun(self.play(script.expect_exit(), folder), events + [ev.exit(0)])

    def test_a_local_header_inside_a_members_data_is_not_unpacked(self):
        folder = self.work_folder("smuggled member")
        real, hidden = b"the real content\r\n", b"smuggled in\r\n"
        archive = folder / "smuggled.zip"
        archive.write_bytes(bounds_smuggling_zip(real, hidden))
        program = build_sfx(folder / "test.exe", [], "--zip", archive)
        target = folder / "target"
        self.bounds_run(program, folder, target, count_box(1))
        self.assertEqual(tree(target), {"real.txt": real})

    def test_a_zip64_member_is_refused_before_its_file_exists(self):
        folder = self.work_folder("zip64 member")
        archive = folder / "in.zip"
        first, big = b"unpacked before\r\n", b"big " * 200
        with zipfile.ZipFile(archive, "w") as writer:
            writer.writestr("a-first.txt", first)
            info = zipfile.ZipInfo("b-big.bin", (2024, 3, 1, 12, 34, 56))
            info.compress_type = zipfile.ZIP_DEFLATED
            info.extra = struct.pack("<HH", BOUNDS_PLACEHOLDER_ID, 16) + bytes(16)
            writer.writestr(info, big)
        program = build_sfx(folder / "test.exe", [], "--zip", archive)
        bounds_zip64_member(program, "b-big.bin")
        target = folder / "target"
        self.bounds_run(program, folder, target, stop_box(ZIP64_UNSUPPORTED))
        self.assertEqual(tree(target), {"a-first.txt": first})
