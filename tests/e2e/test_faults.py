"""Unpacking runs of the real stub that fail on the way out or in, each
ending with one stop box and the end of the dialog ("Unzip Aborted"): a
target drive that fills up, a read-only file in the way, a file where a
folder must go, a drive letter that names no drive, and a volume file cut
short in a spanned set (the program asks for the next disks).
"""
import os
import struct
import unittest
from pathlib import Path

import events as ev
from dialog_case import FOLDER, UNZIP, DialogCase
from driver_script import Script
from rig import windows_path
from sfx_files import build_sfx, cut
from stub_case import main_dialog, stop_box
from stub_texts import CANNOT_CREATE, DEFAULT_TITLE, INSERT_DISK
import wine_drives
from read_only import make_unwritable

WRITE_ERROR = "Error writing to {}.  Possible cause: disk full."
CANNOT_CREATE_FOLDER = "Could not create \"{}\" - unzip operation cancelled."
INVALID_DRIVE = "Drive {} is not a valid drive, unzip operation cancelled."

FIRST = "payload/a_first.txt"
LARGE = "payload/b_large.bin"
FIRST_BYTES = b"The first member, written before the failure.\r\n" * 30
LARGE_SIZE = 400000          # incompressible: more than the small drive holds
FULL_DRIVE = "Q"
FULL_VOLUME_SIZE = 30 * 1024
# Runs over three disks of VOLUME_SIZE and leaves the third several read
# blocks of the member, whatever the size of the stub on disk 1: how many
# blocks reach the file before the last prompt depends on that.
SPANNED_LARGE_SIZE = 56000
VOLUME_SIZE = f"{FULL_VOLUME_SIZE // 1024}k"
SPANNED_DRIVE = "A:"
CUT_VOLUME_SIZE = 10000      # what is left of disk 2's volume file
LOCAL_HEADER_SIZE = 30
NAME_LENGTH_FIELD = 26       # in the local header


def data_start(volume, member):
    """Where a member's data begins in a volume file that holds its local
    header."""
    data = Path(volume).read_bytes()
    header = data.index(member.encode()) - LOCAL_HEADER_SIZE
    name_length, extra_length = struct.unpack_from("<HH", data, header + NAME_LENGTH_FIELD)
    return header + LOCAL_HEADER_SIZE + name_length + extra_length


def disk_prompt(number):
    return ev.box(DEFAULT_TITLE, INSERT_DISK.format(number, SPANNED_DRIVE), "none",
                  ["OK", "Cancel"])


def windows_name(folder, member):
    """The output path the program names: folder (a Windows path) and the
    member with backslashes."""
    return folder + "\\" + member.replace("/", "\\")


class FaultsTest(DialogCase):
    group = "faults"

    def payload(self, folder, large_size):
        source = Path(folder) / "payload"
        source.mkdir(parents=True)
        (source / "a_first.txt").write_bytes(FIRST_BYTES)
        (source / "b_large.bin").write_bytes(os.urandom(large_size))
        return source

    def setup_case(self, case, large_size=LARGE_SIZE, *options):
        folder = self.work_folder(case)
        source = self.payload(folder, large_size)
        program = build_sfx(folder / "test.exe", [source], "--overwrite", *options)
        return folder, source, program

    def run_to_failure(self, program, folder, target, text):
        """Unzip into target (a Windows path): one stop box, then the end."""
        script = (self.dialog_script(program, folder).type(FOLDER, target)
                  .click(UNZIP).expect_box().press("OK").expect_exit())
        self.assertRun(self.play(script, folder), [
            ev.start(), main_dialog(), ev.typed(FOLDER, target),
            ev.click(UNZIP), stop_box(text), ev.press("OK"), ev.exit(0)])

    def assertFirstIntact(self, target):
        self.assertEqual((Path(target) / FIRST).read_bytes(), FIRST_BYTES)

    def assertPartOf(self, partial, whole):
        """partial holds a beginning of whole, shorter than whole."""
        data = Path(partial).read_bytes()
        self.assertLess(len(data), len(whole))
        self.assertEqual(data, whole[:len(data)])
        return len(data)

    def test_a_drive_that_fills_up(self):
        folder, source, program = self.setup_case("full")
        mount = folder / "small-drive"
        reason = wine_drives.mount_small_drive(mount)
        if reason:
            raise unittest.SkipTest(reason)
        self.addCleanup(wine_drives.unmount, mount)
        link = wine_drives.map_drive(FULL_DRIVE, mount)
        self.addCleanup(link.unlink, missing_ok=True)
        target = f"{FULL_DRIVE}:\\out"
        self.run_to_failure(program, folder, target,
                            WRITE_ERROR.format(windows_name(target, LARGE)))
        self.assertFirstIntact(mount / "out")
        written = self.assertPartOf(mount / "out" / LARGE, (source / "b_large.bin").read_bytes())
        self.assertGreater(written, 0)

    def test_failures_in_the_target_folder(self):
        # case, what is put in the way, the text shown
        table = [
            ("read-only file", "read-only", CANNOT_CREATE),
            ("file for a folder", "file", CANNOT_CREATE_FOLDER),
            ("invalid drive", "drive", INVALID_DRIVE),
        ]
        for case, obstacle, text in table:
            with self.subTest(case=case):
                folder, source, program = self.setup_case(case, 3000)
                target = folder / "target"
                if obstacle == "read-only":
                    blocked = target / LARGE
                    blocked.parent.mkdir(parents=True)
                    blocked.write_bytes(b"old")
                    self.addCleanup(make_unwritable(blocked))
                    windows_target = windows_path(target)
                    named = windows_name(windows_target, LARGE)
                elif obstacle == "file":
                    target.write_bytes(b"a file where the folder must go")
                    windows_target = windows_path(target)
                    named = windows_target + "\\payload"
                else:
                    letter = wine_drives.unused_letter()
                    windows_target = f"{letter}:\\out"
                    named = letter
                self.run_to_failure(program, folder, windows_target, text.format(named))
                if obstacle == "read-only":
                    self.assertFirstIntact(target)
                    self.assertEqual(blocked.read_bytes(), b"old")
                elif obstacle == "file":
                    self.assertEqual(target.read_bytes(), b"a file where the folder must go")

    def test_a_volume_file_cut_short(self):
        folder = self.work_folder("cut volume")
        source = self.payload(folder, SPANNED_LARGE_SIZE)
        build_sfx(folder / "set" / "SETUP.EXE", [source], "--volumes", VOLUME_SIZE)
        disks = [folder / "set" / f"disk{number}" for number in (1, 2, 3)]
        cut(disks[1] / "SETUP.ZIP", CUT_VOLUME_SIZE)
        target = windows_path(folder / "target")
        script = (Script().insert_disk(SPANNED_DRIVE, disks[0]).folder(folder)
                  .start_raw("A:\\SETUP.EXE").expect_window()
                  .type(FOLDER, target).click(UNZIP)
                  .expect_box().insert_disk(SPANNED_DRIVE, disks[1]).press("OK")
                  .expect_box().insert_disk(SPANNED_DRIVE, disks[2]).press("OK")
                  .expect_box().press("Cancel").expect_exit())
        self.assertRun(self.play(script, folder), [
            ev.insert_disk(SPANNED_DRIVE, "disk1"), ev.start(), main_dialog("SETUP.EXE"),
            ev.typed(FOLDER, target), ev.click(UNZIP),
            disk_prompt(2), ev.insert_disk(SPANNED_DRIVE, "disk2"), ev.press("OK"),
            disk_prompt(3), ev.insert_disk(SPANNED_DRIVE, "disk3"), ev.press("OK"),
            disk_prompt(4), ev.press("Cancel"), ev.exit(0)])
        self.assertFirstIntact(folder / "target")
        # What was read went out: disk 1's part, what is left of disk 2's,
        # then disk 3 from its start, in full blocks up to the last prompt.
        whole = (source / "b_large.bin").read_bytes()
        first_part = (disks[0] / "SETUP.ZIP").stat().st_size - data_start(disks[0] / "SETUP.ZIP", LARGE)
        kept = first_part + CUT_VOLUME_SIZE
        read = whole[:kept] + whole[first_part + FULL_VOLUME_SIZE:]
        written = self.assertPartOf(folder / "target" / LARGE, read)
        self.assertGreater(written, kept)
