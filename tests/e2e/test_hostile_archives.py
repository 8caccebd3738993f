"""Archives from the world outside, made to attack the unpacking run or
merely foreign, run by the real stub under Wine: most are built with
Python's zipfile and copied in with --zip. Each section is one class of
archive; each case checks the transcript and what the run left in the
target folder and beside it.
"""
import subprocess
import zipfile
from pathlib import Path

import events as ev
from dialog_case import FOLDER, UNZIP, DialogCase
from oem_names import UTF8_NAME_FLAG, raw_names, write_named_zip
from rig import paths, windows_path
from sfx_files import build_sfx
from stub_case import EXIT_CODE, main_dialog, stop_box
from stub_texts import UNUSABLE_NAME, UNZIP_ABORTED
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
            ("the null device, then a later member", [("nul.txt", b"to the null device\r\n"),
                                        ("after.txt", b"never reached\r\n")],
             "nul.txt", {}),
            ("a serial port in a folder", [("before.txt", b"unpacked first\r\n"),
                          ("sub/COM1", b"to the serial port\r\n"),
                          ("after.txt", b"never reached\r\n")],
             "sub/COM1", {"before.txt": b"unpacked first\r\n"}),
            ("a stream colon", [("before.txt", b"unpacked first\r\n"),
                                ("a.txt:evil", b"into a stream of a.txt\r\n"),
                                ("after.txt", b"never reached\r\n")],
             "a.txt:evil", {"before.txt": b"unpacked first\r\n"}),
        ]
        for case, members, stopped_at, stays in table:
            with self.subTest(case=case):
                folder = self.work_folder(case)
                program = build_sfx(folder / "test.exe", [], "--zip",
                                    zip_of(folder / "in.zip", members))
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
                    data = program.read_bytes()
                    self.assertEqual(data.count(change[0]), 2)   # the local and the central name
                    program.write_bytes(data.replace(*change))
                target = windows_path(folder / "unpacked")
                script = (self.dialog_script(program, folder).type(FOLDER, target)
                          .click(UNZIP).expect_box().press("OK").expect_exit())
                self.assertRun(self.play(script, folder), [
                    ev.start(), main_dialog(), ev.typed(FOLDER, target), ev.click(UNZIP),
                    stop_box(UNUSABLE_NAME.format(shown)), ev.press("OK"), ev.exit(0)])
                self.assertFalse((folder / "unpacked").exists())
