"""Archives made to attack the unpacking run, built with Python's zipfile
and copied in with --zip, run by the real stub through its main dialog.
Each section is one kind of attack; each case checks the transcript and
what the run left in the target folder and beside it.
"""
import subprocess
import zipfile
from pathlib import Path

import events as ev
from dialog_case import FOLDER, UNZIP, DialogCase
from rig import paths, windows_path
from sfx_files import build_sfx
from stub_case import EXIT_CODE, main_dialog, stop_box
from stub_texts import UNZIP_ABORTED
from unattended import tree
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
