"""Round trips through the real stub under Wine: what `fardel-sfx build`
packs comes back out, byte for byte, under the names it went in with: a
tree with empty files and empty folders, OEM code page names, an
encrypted build answered in the password dialog, a set spanned over three
disks swapped in drive A: at the stub's prompts; and every text option
shows where the stub shows it. Each case prints how long it ran.
"""
import time

import events as ev
from dialog_case import CLOSE, FOLDER, OK, OVERWRITE_CHECK, PASSWORD_EDIT, UNZIP, count_box
from driver_script import Script
from oem_names import UTF8_NAME_FLAG, raw_names, write_oem_zip
from rig import windows_path
from sfx_files import build_sfx
from stub_case import DIALOG_CLASS, EXIT_CODE, StubCase, main_dialog
from stub_texts import DEFAULT_TITLE, INSERT_DISK, PASSWORD_TITLE
from unattended import UNATTENDED_RUN, make_tree, tree, unattended_options, unattended_script

PASSWORD = "Open Sesame 42"
OVERWRITE_LABEL = "&Overwrite files without prompting"
DRIVE = "A:"
SET_NAME = "SETUP.EXE"
DISK_SIZE = "40k"
DISKS = 3

# A tree as {name: bytes} for a file and {"NAME/": None} for a folder.
EMPTY_PARTS = {
    "tree/": None,
    "tree/empty.txt": b"",
    "tree/void/": None,
    "tree/deep/": None,
    "tree/deep/er/": None,
    "tree/deep/er/still/": None,
    "tree/deep/er/still/empty.bin": b"",
    "tree/deep/er/still/text.txt": b"Three folders down.\r\n" * 40,
    "tree/deep/nothing/": None,
    "tree/data.bin": bytes(range(256)) * 64,
}
# Names whose characters are in cp437 and in the ANSI code page alike.
OEM_MEMBERS = {
    "Grüße.txt": b"Greetings.\r\n",
    "Café/": None,
    "Café/Menü.txt": b"Soup of the day.\r\n",
    "Ärger ½.txt": b"Half the trouble.\r\n",
    "Niño Ç.txt": b"",
}
SECRET_FILES = {
    "secret/": None,
    "secret/plans.txt": b"Behind the third bookcase.\r\n" * 30,
    "secret/empty.txt": b"",
}
# Two files that fill three disks of DISK_SIZE when stored: the first runs
# from disk 1 over the whole of disk 2 onto disk 3, where the second lies.
SPANNED_FILES = {
    "set/": None,
    "set/first.bin": bytes((index * 7919 + index // 251) % 256 for index in range(60000)),
    "set/second.bin": bytes((index * 104729 + index // 241) % 256 for index in range(30000)),
}


class RoundTripTest(StubCase):
    group = "roundtrips"

    def timed_play(self, script, folder, case):
        """Plays a script and prints how long the case took."""
        started = time.monotonic()
        run = self.play(script, folder)
        print(f"  [{case}: {time.monotonic() - started:.1f} s]", flush=True)
        return run

    def test_a_tree_with_empty_files_and_folders(self):
        # build options: stored members, deflated members
        table = [["--level", "0"], []]
        for options in table:
            with self.subTest(options=options):
                folder = self.work_folder("empty parts " + " ".join(options))
                source = make_tree(folder / "payload", EMPTY_PARTS)
                target = folder / "unpacked"
                program = build_sfx(folder / "test.exe", [source / "tree"],
                                    *unattended_options(target), *options)
                run = self.timed_play(unattended_script(program, folder), folder, "empty parts")
                self.assertRun(run, UNATTENDED_RUN)
                self.assertEqual(tree(target), EMPTY_PARTS)

    def test_names_in_the_oem_code_page(self):
        folder = self.work_folder("oem names")
        archive = write_oem_zip(folder / "oem.zip", OEM_MEMBERS)
        self.assertEqual(raw_names(archive),
                         [(name.encode("cp437"), 0) for name in OEM_MEMBERS])
        self.assertFalse(any(flags & UTF8_NAME_FLAG for _, flags in raw_names(archive)))
        target = folder / "unpacked"
        program = build_sfx(folder / "test.exe", [], "--zip", archive,
                            *unattended_options(target))
        run = self.timed_play(unattended_script(program, folder), folder, "oem names")
        self.assertRun(run, UNATTENDED_RUN)
        # Wine writes the names it is given in the ANSI code page as UTF-8.
        self.assertEqual(tree(target), OEM_MEMBERS)

    def test_an_encrypted_build_answered_in_the_password_dialog(self):
        folder = self.work_folder("password")
        source = make_tree(folder / "payload", SECRET_FILES)
        (folder / "password.txt").write_text(PASSWORD + "\n")
        target = folder / "unpacked"
        program = build_sfx(folder / "test.exe", [source / "secret"], "--folder",
                            windows_path(target), "--password-file", folder / "password.txt")
        script = (Script().folder(folder).start(program).expect_window().click(UNZIP)
                  .expect_window().title().type(PASSWORD_EDIT, PASSWORD).click(OK)
                  .expect_box().press("OK").select(main_title()).click(CLOSE).expect_exit())
        run = self.timed_play(script, folder, "password")
        self.assertRun(run, [
            ev.start(), main_dialog(), ev.click(UNZIP),
            ev.window(DIALOG_CLASS, PASSWORD_TITLE), ev.title(PASSWORD_TITLE),
            ev.typed(PASSWORD_EDIT, PASSWORD), ev.click(OK),
            count_box(2), ev.press("OK"), ev.select(main_title()), ev.click(CLOSE),
            ev.exit(EXIT_CODE)])
        self.assertEqual(tree(target), SECRET_FILES)

    def test_every_text_option_where_the_stub_shows_it(self):
        folder = self.work_folder("texts")
        texts = {"--folder": "C:\\Program Files\\Fardel Test", "--message": "Ready to unpack?",
                 "--title": "Fardel Test Setup", "--info": "Fardel test package, version 3"}
        options = [part for option, text in texts.items() for part in (option, text)]
        program = self.build(folder, *options, "--setup-title", "--overwrite")
        shown = (Script().folder(folder).start(program).expect_box().press("OK")
                 .expect_window().title().read(FOLDER).read(OVERWRITE_CHECK)
                 .click(CLOSE).expect_exit())
        self.assertRun(self.timed_play(shown, folder, "texts"), [
            ev.start(),
            ev.box(texts["--title"], texts["--message"], "none", ["OK"]), ev.press("OK"),
            ev.window(DIALOG_CLASS, texts["--title"]), ev.title(texts["--title"]),
            ev.control(FOLDER, "Edit", texts["--folder"]),
            ev.control(OVERWRITE_CHECK, "Button", OVERWRITE_LABEL, checked=True),
            ev.click(CLOSE), ev.exit(EXIT_CODE)])
        info = (Script().folder(folder).start(program, "-info").expect_box().press("OK")
                .expect_exit())
        self.assertRun(self.timed_play(info, folder, "info"), [
            ev.start(), ev.box(DEFAULT_TITLE, texts["--info"], "none", ["OK"]),
            ev.press("OK"), ev.exit(EXIT_CODE)])

    def test_a_set_spanned_over_three_disks(self):
        # build options: the ZIP data in NAME.ZIP files, or in the NAME.EXE files
        for options in ([], ["--exe-volumes"]):
            with self.subTest(options=options):
                folder = self.work_folder("spanned " + " ".join(options))
                source = make_tree(folder / "payload", SPANNED_FILES)
                target = folder / "unpacked"
                set_folder = folder / "disks"
                build_sfx(set_folder / SET_NAME, [source / "set"], "--volumes", DISK_SIZE,
                          "--level", "0", "--folder", windows_path(target), *options)
                disks = [set_folder / f"disk{number}" for number in range(1, DISKS + 1)]
                self.assertEqual([disk.is_dir() for disk in disks], [True] * DISKS)
                script = (Script().folder(folder).insert_disk(DRIVE, disks[0])
                          .start_raw(f"{DRIVE}\\{SET_NAME}").expect_window().click(UNZIP))
                expected = [ev.insert_disk(DRIVE, disks[0].name), ev.start(),
                            main_dialog(SET_NAME), ev.click(UNZIP)]
                for number, disk in enumerate(disks[1:], start=2):
                    script.expect_box().insert_disk(DRIVE, disk).press("OK")
                    expected += [disk_prompt(number), ev.insert_disk(DRIVE, disk.name),
                                 ev.press("OK")]
                script.expect_box().press("OK").click(CLOSE).expect_exit().eject_disk(DRIVE)
                expected += [count_box(2), ev.press("OK"), ev.click(CLOSE), ev.exit(EXIT_CODE),
                             ev.eject_disk(DRIVE)]
                run = self.timed_play(script, folder, "spanned " + " ".join(options))
                self.assertRun(run, expected)
                self.assertEqual(tree(target), SPANNED_FILES)


def main_title(name="test.exe"):
    return f"{DEFAULT_TITLE} - {name}"


def disk_prompt(number):
    """The OK/Cancel prompt for the next disk of the set."""
    return ev.box(DEFAULT_TITLE, INSERT_DISK.format(number, DRIVE), "none", ["OK", "Cancel"])
