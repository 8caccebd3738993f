"""A set spanned over disks (fardel-sfx build --volumes) unpacked by the
real stub from drive A:, whose disks the driver changes when the program
asks for one: the whole set, Cancel at a disk prompt, a wrong disk, an
unlabelled disk and an empty drive with Abort, Retry and Ignore (which
takes the disk in the drive as the one asked for).
"""
import os
import shutil
import subprocess

import events as ev
from dialog_case import CLOSE, FOLDER, METER, UNZIP, DialogCase, count_box, make_payload
from driver_script import Script
from rig import paths, windows_path
from stub_case import main_dialog
from stub_texts import DEFAULT_TITLE, DISK_UNLABELLED, INSERT_DISK

DRIVE = "A:"
VOLUME_SIZE = "30k"
DISKS = 3
LARGE_MEMBER = 40000   # incompressible bytes: the data runs over three disks
FILES = 5


def disk_prompt(number):
    return ev.box(DEFAULT_TITLE, INSERT_DISK.format(number, DRIVE), "none", ["OK", "Cancel"])


def unlabelled(number):
    return ev.box(DEFAULT_TITLE, DISK_UNLABELLED.format(number), "question",
                  ["Abort", "Retry", "Ignore"])


class SpannedTest(DialogCase):
    group = "spanned"

    def setup_case(self, case):
        folder = self.work_folder(case)
        source = make_payload(folder)
        (source / "large.bin").write_bytes(os.urandom(LARGE_MEMBER))
        subprocess.run([str(paths.tool), "build", "-q", "-o", str(folder / "set" / "SETUP.EXE"),
                        "--volumes", VOLUME_SIZE, str(source)], check=True)
        for number in range(1, DISKS + 1):
            self.assertTrue((folder / "set" / f"disk{number}").is_dir())
        self.assertFalse((folder / "set" / f"disk{DISKS + 1}").exists())
        return folder, source, folder / "target"

    def disk(self, folder, number):
        return folder / "set" / f"disk{number}"

    def started(self, folder, target):
        """Disk 1 in the drive, the program started from it, Unzip pressed."""
        script = (Script().insert_disk(DRIVE, self.disk(folder, 1)).folder(folder)
                  .start_raw("A:\\SETUP.EXE").expect_window()
                  .type(FOLDER, windows_path(target)).click(UNZIP))
        return script, [ev.insert_disk(DRIVE, "disk1"), ev.start(), main_dialog("SETUP.EXE"),
                        ev.typed(FOLDER, windows_path(target)), ev.click(UNZIP)]

    def finish(self, script, folder, disk):
        """Answers the prompt for `disk` with that disk and the rest of the set."""
        events = []
        for number in range(disk, DISKS + 1):
            script.expect_box().insert_disk(DRIVE, self.disk(folder, number)).press("OK")
            events += [disk_prompt(number), ev.insert_disk(DRIVE, f"disk{number}"),
                       ev.press("OK")]
        script.expect_box().press("OK").click(CLOSE).expect_exit()
        return events + [count_box(FILES), ev.press("OK"), ev.click(CLOSE), ev.exit(0)]

    def test_the_whole_set(self):
        folder, source, target = self.setup_case("whole")
        script, events = self.started(folder, target)
        # The meter shows at once for a spanned set.
        script.expect_box().read(METER).insert_disk(DRIVE, self.disk(folder, 2)).press("OK")
        events += [disk_prompt(2), ev.control(METER, "Meter", ""),
                   ev.insert_disk(DRIVE, "disk2"), ev.press("OK")]
        events += self.finish(script, folder, 3)
        self.assertRun(self.play(script, folder), events)
        self.assertUnpacked(source, target / "payload")

    def test_cancel_at_a_disk_prompt(self):
        folder, source, target = self.setup_case("cancel")
        script, events = self.started(folder, target)
        script.expect_box().press("Cancel").expect_exit()
        self.assertRun(self.play(script, folder),
                       events + [disk_prompt(2), ev.press("Cancel"), ev.exit(0)])
        self.assertFalse((target / "payload" / "readme.txt").exists())

    def test_a_wrong_disk_is_asked_for_again(self):
        folder, source, target = self.setup_case("wrong")
        script, events = self.started(folder, target)
        script.expect_box().insert_disk(DRIVE, self.disk(folder, 3)).press("OK")
        events += [disk_prompt(2), ev.insert_disk(DRIVE, "disk3"), ev.press("OK")]
        events += self.finish(script, folder, 2)
        self.assertRun(self.play(script, folder), events)
        self.assertUnpacked(source, target / "payload")

    def test_a_disk_without_the_label(self):
        # what is in the drive, the answer to the question, the run goes on
        table = [
            ("unlabelled", "Abort", False),
            ("unlabelled", "Retry", True),
            ("unlabelled", "Ignore", True),
            ("no disk", "Retry", True),
        ]
        for inserted, answer, goes_on in table:
            with self.subTest(inserted=inserted, answer=answer):
                folder, source, target = self.setup_case(f"{inserted} {answer}")
                plain = folder / "unlabelled"
                shutil.copytree(self.disk(folder, 2), plain)
                (plain / ".windows-label").unlink()
                script, events = self.started(folder, target)
                script.expect_box()
                events.append(disk_prompt(2))
                if inserted == "no disk":
                    script.eject_disk(DRIVE)
                    events.append(ev.eject_disk(DRIVE))
                else:
                    script.insert_disk(DRIVE, plain)
                    events.append(ev.insert_disk(DRIVE, "unlabelled"))
                script.press("OK").expect_box()
                events += [ev.press("OK"), unlabelled(2)]
                if answer == "Retry":
                    script.insert_disk(DRIVE, self.disk(folder, 2))
                    events.append(ev.insert_disk(DRIVE, "disk2"))
                script.press(answer)
                events.append(ev.press(answer))
                if answer == "Ignore":
                    # The unlabelled disk is taken as disk 2; asked for disk 3, the
                    # drive still shows no label.
                    script.expect_box().insert_disk(DRIVE, self.disk(folder, 3)).press("Retry")
                    events += [unlabelled(3), ev.insert_disk(DRIVE, "disk3"), ev.press("Retry")]
                    events += self.finish(script, folder, DISKS + 1)
                elif goes_on:
                    events += self.finish(script, folder, 3)
                else:
                    script.expect_exit()
                    events.append(ev.exit(0))
                self.assertRun(self.play(script, folder), events)
                if goes_on:
                    self.assertUnpacked(source, target / "payload")
