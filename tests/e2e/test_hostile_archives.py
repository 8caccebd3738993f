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
from dialog_case import CLOSE, FOLDER, METER, UNZIP, DialogCase, count_box
from oem_names import UTF8_NAME_FLAG, raw_names, write_named_zip
from rig import paths, windows_path
from sfx_files import build_sfx
from stub_case import EXIT_CODE, main_dialog, stop_box
from stub_texts import ABORT_QUESTION, DEFAULT_TITLE, UNUSABLE_NAME, UNZIP_ABORTED, ZIP64_UNSUPPORTED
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
# Flagged names whose characters the code page of the rig (1252) lacks
# unpack under their own names all the same; a flagged name that is not
# UTF-8 (two bytes of café changed) stops the run, the bytes that are not
# UTF-8 shown as U+FFFD.
FOREIGN_NAMES = {"Łódź.txt": b"Polish.\r\n", "Ελληνικά.txt": b"Greek.\r\n", "日本語/計画.txt": b"Japanese.\r\n"}
UNUSABLE = [
    ("café.txt", (b"caf\xc3\xa9", b"caf\xa9\xa9"), "caf\ufffd\ufffd.txt"),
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

    def test_names_the_code_page_lacks_unpack_under_their_own_names(self):
        folder = self.work_folder("foreign names")
        archive = write_named_zip(folder / "in.zip", FOREIGN_NAMES)
        target = folder / "unpacked"
        program = build_sfx(folder / "test.exe", [], "--zip", archive, *unattended_options(target))
        self.assertRun(self.play(unattended_script(program, folder), folder), UNATTENDED_RUN)
        self.assertEqual(tree(target), {"日本語/": None, **FOREIGN_NAMES})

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


# ---- Deflate streams without output -------------------------------------
#
# A member whose deflate stream is hundreds of thousands of empty blocks
# (10 bits each in the fixed code, 5 bytes each stored) makes no output
# until its last block. It must unpack at the inflater's usual speed, and
# the window must stay responsive meanwhile: the cancellation check, which
# otherwise runs after each write, also runs as the input arrives.

EMPTY_FIXED_BLOCKS = 2_000_000    # 2.5 MB of input; tens of seconds when each block cost a table
EMPTY_STORED_BLOCKS = 500_000     # 2.5 MB of input
LONG_EMPTY_BLOCKS = 40_000_000    # 50 MB: seconds under Wine, time to click
LAST_BLOCK_TEXT = b"The data after the empty blocks.\r\n" * 40
AFTER_TEXT = b"A member after the long one.\r\n"
ABORT_BOX = ev.box(DEFAULT_TITLE, ABORT_QUESTION, "question", ["Yes", "No"], default="No")
LONG_WAIT_MS = 120000
DEFLATED = 8
ZIP_VERSION = 20
DOS_TIME, DOS_DATE = 0x6000, 0x5821    # 2024-01-01 12:00


class DeflateBits:
    """Deflate's bit order: values least significant bit first."""

    def __init__(self):
        self.out = bytearray()
        self.value = 0
        self.count = 0

    def put(self, value, bits):
        self.value |= value << self.count
        self.count += bits
        while self.count >= 8:
            self.out.append(self.value & 0xFF)
            self.value >>= 8
            self.count -= 8

    def align(self):
        if self.count:
            self.put(0, 8 - self.count)

    def raw(self, data):
        self.align()
        self.out += data


def empty_blocks_stream(kind, count):
    """count empty blocks of kind ("fixed" or "stored"), then a final
    stored block of LAST_BLOCK_TEXT."""
    bits = DeflateBits()
    if kind == "fixed":
        # BFINAL 0, BTYPE 1, end of block (the 7-bit code 0): 10 bits,
        # so four blocks fill exactly five bytes.
        whole = count - count % 4
        bits.out += b"\x02\x08\x20\x80\x00" * (whole // 4)
        for _ in range(count % 4):
            bits.put(0b010, 3)
            bits.put(0, 7)
    else:
        bits.out += b"\x00\x00\x00\xff\xff" * count
    bits.put(0b001, 3)
    bits.align()
    bits.put(len(LAST_BLOCK_TEXT), 16)
    bits.put(len(LAST_BLOCK_TEXT) ^ 0xFFFF, 16)
    bits.raw(LAST_BLOCK_TEXT)
    return bytes(bits.out)


def write_deflate_zip(path, members):
    """A ZIP archive of (name, raw deflate stream, unpacked data) members."""
    local_part, central_part = bytearray(), bytearray()
    for name, stream, data in members:
        encoded = name.encode("ascii")
        fields = (DEFLATED, DOS_TIME, DOS_DATE, zlib.crc32(data), len(stream), len(data),
                  len(encoded), 0)
        central_part += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, ZIP_VERSION, ZIP_VERSION,
                                    0, *fields, 0, 0, 0, 0, len(local_part)) + encoded
        local_part += struct.pack("<IHHHHHIIIHH", 0x04034B50, ZIP_VERSION, 0, *fields)
        local_part += encoded + stream
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(members), len(members),
                      len(central_part), len(local_part), 0)
    path.write_bytes(bytes(local_part + central_part + end))
    return path


def check_stream(stream):
    """The stream is what zlib, as an oracle, decodes to LAST_BLOCK_TEXT."""
    inflater = zlib.decompressobj(-15)
    return inflater.decompress(stream) == LAST_BLOCK_TEXT and inflater.eof


class OutputLessStreamTest(DialogCase):
    group = "hostile_archives"

    def empty_blocks_program(self, case, kind, count):
        folder = self.work_folder(case)
        stream = empty_blocks_stream(kind, count)
        self.assertTrue(check_stream(stream))
        archive = write_deflate_zip(folder / "empty.zip", [
            ("empty-blocks.txt", stream, LAST_BLOCK_TEXT),
            ("after.txt", zlib.compress(AFTER_TEXT)[2:-4], AFTER_TEXT)])
        program = build_sfx(folder / "test.exe", [], "--zip", archive)
        return folder, program, folder / "target"

    def started_run(self, program, folder, target, wait_ms=None):
        script = (self.dialog_script(program, folder, wait_ms=wait_ms)
                  .type(FOLDER, windows_path(target)).post_click(UNZIP))
        return script, [ev.start(), main_dialog(), ev.typed(FOLDER, windows_path(target)),
                        ev.click(UNZIP)]

    def test_a_member_of_empty_blocks_unpacks(self):
        # Within the driver's usual wait for the closing box.
        table = [("fixed", EMPTY_FIXED_BLOCKS), ("stored", EMPTY_STORED_BLOCKS)]
        for kind, count in table:
            with self.subTest(kind=kind):
                folder, program, target = self.empty_blocks_program(kind, kind, count)
                script, events = self.started_run(program, folder, target)
                script.expect_box().press("OK").click(CLOSE).expect_exit()
                self.assertRun(self.play(script, folder), events + [
                    count_box(2), ev.press("OK"), ev.click(CLOSE), ev.exit(0)])
                self.assertEqual((target / "empty-blocks.txt").read_bytes(), LAST_BLOCK_TEXT)
                self.assertEqual((target / "after.txt").read_bytes(), AFTER_TEXT)

    def test_the_abort_question_during_empty_blocks(self):
        # answer; Yes stops before the stream has made any output
        for answer in ("Yes", "No"):
            with self.subTest(answer=answer):
                folder, program, target = self.empty_blocks_program(
                    "long " + answer, "fixed", LONG_EMPTY_BLOCKS)
                script, events = self.started_run(program, folder, target, LONG_WAIT_MS)
                script.wait_visible(METER).mouse_click(CLOSE).expect_box().press(answer)
                events += [ev.control(METER, "Meter", ""), ev.mouse_click(CLOSE), ABORT_BOX,
                           ev.press(answer)]
                if answer == "No":
                    script.expect_box().press("OK").click(CLOSE)
                    events += [count_box(2), ev.press("OK"), ev.click(CLOSE)]
                script.expect_exit()
                self.assertRun(self.play(script, folder), events + [ev.exit(0)])
                written = (target / "empty-blocks.txt").read_bytes()
                self.assertEqual(written, b"" if answer == "Yes" else LAST_BLOCK_TEXT)
                self.assertEqual((target / "after.txt").exists(), answer == "No")
