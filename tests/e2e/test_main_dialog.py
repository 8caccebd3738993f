"""The main dialog of the real stub before any run: its title (the file's
name, or the custom title of a setup file), the introduction line for
short and long names, the target folder from the file, the current
folder or the default rule (TMP, TEMP, the Windows TEMP folder), the
overwrite check box, every control's state, Help, About, a cancelled
Browse, Escape, and Unzip refusing an empty folder. It also saves a picture of the dialog.
"""
import events as ev
from dialog_case import (ABOUT, BROWSE, CANCEL, CLOSE, FOLDER, FOLDER_LABEL, HELP,
                         HIDDEN_CHECK, INTRODUCTION, METER, OVERWRITE_CHECK, RUN_ARCHIVER, STATUS,
                         UNUSED_STATIC, UNZIP, DialogCase, make_payload, plain_box)
from png_image import content_box, crop, png_pixels, write_png
from rig import paths, windows_path
from stub_case import stop_box
from stub_texts import (ABOUT as ABOUT_TEXT, DEFAULT_TITLE, HELP as HELP_TEXT, INTRODUCTION as
                        INTRO, NO_FOLDER, SETUP_TITLE, THIS_FILE)

SHORT_NAME = "a" * 20 + ".exe"     # 24 characters: named in the introduction
LONG_NAME = "b" * 21 + ".exe"      # 25 characters: "this self-extractor file"
TMP_FOLDER = "C:\\tmp-folder"
TEMP_FOLDER = "D:\\temp folder"
WINDOWS_TEMP = "C:\\windows\\TEMP"
OVERWRITE_TEXT = "&Overwrite files without prompting"


def title_of(name):
    return f"{DEFAULT_TITLE} - {name}"


class MainDialogTest(DialogCase):
    group = "main_dialog"

    def start_state(self, name, options, env=(("TMP", TMP_FOLDER),), unset=(), cwd=None):
        """Builds `name` with options, starts it and reads title, the
        introduction, the folder and the check box; returns the run."""
        folder = self.work_folder(f"{name} {' '.join(options)} {env} {unset}")
        program = self.build(folder, *options, name=name)
        script = self.dialog_script(program, cwd or folder)
        for variable, value in env:
            script.lines.insert(1, f"env {variable}={value}")
        for variable in unset:
            script.lines.insert(1, f"unset-env {variable}")
        script.title().read(INTRODUCTION).read(FOLDER).read(OVERWRITE_CHECK).click(CLOSE).expect_exit()
        return self.play(script, folder), folder

    def expected_start(self, title, introduction, folder, checked=False, window_title=None):
        return [
            ev.start(),
            ev.window("#32770", window_title or title),
            ev.title(title),
            ev.control(INTRODUCTION, "Static", introduction),
            ev.control(FOLDER, "Edit", folder),
            ev.control(OVERWRITE_CHECK, "Button", OVERWRITE_TEXT, checked=checked),
            ev.click(CLOSE),
            ev.exit(0),
        ]

    def test_title_and_introduction(self):
        # file name, build options, window title, name in the introduction
        table = [
            ("test.exe", [], title_of("test.exe"), "test.exe"),
            (SHORT_NAME, [], title_of(SHORT_NAME), SHORT_NAME),
            (LONG_NAME, [], title_of(LONG_NAME), THIS_FILE),
            ("test.exe", ["--title", "Only a Caption"], title_of("test.exe"), "test.exe"),
            ("test.exe", ["--setup-title", "--title", "Custom Setup"], "Custom Setup", "test.exe"),
            ("test.exe", ["--setup-title"], SETUP_TITLE, "test.exe"),
            (LONG_NAME, ["--setup-title"], SETUP_TITLE, THIS_FILE),
        ]
        for name, options, title, named in table:
            with self.subTest(name=name, options=options):
                run, _ = self.start_state(name, options)
                self.assertRun(run, self.expected_start(title, INTRO.format(named), TMP_FOLDER))

    def test_target_folder(self):
        # build options, variables set, variables removed, folder shown
        table = [
            (["--folder", "C:\\Unpack Here"], [], [], "C:\\Unpack Here"),
            (["--folder", "relative\\sub"], [], [], "relative\\sub"),
            ([], [("TMP", TMP_FOLDER + "\\")], [], TMP_FOLDER),
            ([], [("TEMP", TEMP_FOLDER)], ["TMP"], TEMP_FOLDER),
            ([], [("TMP", ""), ("TEMP", TEMP_FOLDER)], [], TEMP_FOLDER),
            ([], [], ["TMP", "TEMP"], WINDOWS_TEMP),
            ([], [("TMP", ""), ("TEMP", "")], [], WINDOWS_TEMP),
        ]
        for options, env, unset, shown in table:
            with self.subTest(options=options, env=env, unset=unset):
                run, _ = self.start_state("test.exe", options, env=env, unset=unset)
                self.assertRun(run, self.expected_start(title_of("test.exe"),
                                                        INTRO.format("test.exe"), shown))

    def test_dot_is_the_current_folder(self):
        folder = self.work_folder("dot")
        current = folder / "current"
        current.mkdir()
        program = self.build(folder, "--folder", ".")
        script = self.dialog_script(program, current).read(FOLDER).click(CLOSE).expect_exit()
        self.assertRun(self.play(script, folder), [
            ev.start(), ev.window("#32770", title_of("test.exe")),
            ev.control(FOLDER, "Edit", windows_path(current)),
            ev.click(CLOSE), ev.exit(0)])

    def test_overwrite_check_box_from_the_file(self):
        for options, checked in (([], False), (["--overwrite"], True)):
            with self.subTest(options=options):
                run, _ = self.start_state("test.exe", options)
                self.assertRun(run, self.expected_start(title_of("test.exe"),
                                                        INTRO.format("test.exe"), TMP_FOLDER,
                                                        checked=checked))

    def test_every_control_at_start(self):
        folder = self.work_folder("controls")
        program = self.build(folder, "--folder", "C:\\Target")
        picture = folder / "main-dialog.png"
        script = self.dialog_script(program, folder).default()
        ids = (INTRODUCTION, FOLDER_LABEL, FOLDER, BROWSE, OVERWRITE_CHECK, HIDDEN_CHECK, UNZIP,
               RUN_ARCHIVER, CLOSE, HELP, ABOUT, UNUSED_STATIC, STATUS, METER)
        for control_id in ids:
            script.read(control_id)
        script.screenshot(picture).click(CLOSE).expect_exit()
        self.assertRun(self.play(script, folder), [
            ev.start(), ev.window("#32770", title_of("test.exe")),
            ev.default(UNZIP),
            ev.control(INTRODUCTION, "Static", INTRO.format("test.exe")),
            ev.control(FOLDER_LABEL, "Static", "Unzip to &folder: "),
            ev.control(FOLDER, "Edit", "C:\\Target"),
            ev.control(BROWSE, "Button", "&Browse..."),
            ev.control(OVERWRITE_CHECK, "Button", OVERWRITE_TEXT),
            ev.control(HIDDEN_CHECK, "Button", "", visible=False),
            ev.control(UNZIP, "Button", "&Unzip", default=True),
            ev.control(RUN_ARCHIVER, "Button", "Run &Fardel"),
            ev.control(CLOSE, "Button", "&Close"),
            ev.control(HELP, "Button", "&Help"),
            ev.control(ABOUT, "Button", "&About"),
            ev.control(UNUSED_STATIC, "Static", ""),
            ev.control(STATUS, "Static", ""),
            ev.control(METER, "Meter", "", visible=False),
            ev.screenshot(1024, 768),
            ev.click(CLOSE), ev.exit(0)])
        # The picture of the dialog alone, for the documentation.
        _, _, rows = png_pixels(picture)
        write_png(paths.work / "main-dialog.png", crop(rows, *content_box(rows)))

    def test_help_and_about(self):
        for name in ("test.exe", LONG_NAME):
            with self.subTest(name=name):
                folder = self.work_folder(name)
                program = self.build(folder, name=name)
                script = (self.dialog_script(program, folder).click(HELP).expect_box().press("OK")
                          .click(ABOUT).expect_box().press("OK").click(CLOSE).expect_exit())
                self.assertRun(self.play(script, folder), [
                    ev.start(), ev.window("#32770", title_of(name)),
                    ev.click(HELP), plain_box(HELP_TEXT.format(name)), ev.press("OK"),
                    ev.click(ABOUT), plain_box(ABOUT_TEXT), ev.press("OK"),
                    ev.click(CLOSE), ev.exit(0)])

    def test_browse_cancelled_keeps_the_folder(self):
        folder = self.work_folder("browse")
        program = self.build(folder, "--folder", "C:\\Kept")
        script = (self.dialog_script(program, folder).click(BROWSE).expect_window().click(CANCEL)
                  .select(title_of("test.exe")).read(FOLDER).click(CLOSE).expect_exit())
        self.assertRun(self.play(script, folder), [
            ev.start(), ev.window("#32770", title_of("test.exe")),
            # The system's folder browser, under Wine's title.
            ev.click(BROWSE), ev.window("#32770", "Browse for Folder"), ev.click(CANCEL),
            ev.select(title_of("test.exe")),
            ev.control(FOLDER, "Edit", "C:\\Kept"),
            ev.click(CLOSE), ev.exit(0)])

    def test_escape_closes_the_dialog(self):
        folder = self.work_folder("escape")
        program = self.build(folder)
        script = self.dialog_script(program, folder).key(FOLDER, "Escape").expect_exit()
        self.assertRun(self.play(script, folder), [
            ev.start(), ev.window("#32770", title_of("test.exe")),
            ev.key(FOLDER, "Escape"), ev.exit(0)])

    def test_an_empty_folder_is_refused(self):
        folder = self.work_folder("empty")
        program = self.build(folder)
        make_payload(folder)
        script = (self.dialog_script(program, folder).type(FOLDER, "").click(UNZIP).expect_box()
                  .press("OK").read(UNZIP).read(CLOSE).default().key(FOLDER, "Enter")
                  .expect_exit())
        self.assertRun(self.play(script, folder), [
            ev.start(), ev.window("#32770", title_of("test.exe")),
            ev.typed(FOLDER, ""), ev.click(UNZIP),
            stop_box(NO_FOLDER), ev.press("OK"),
            ev.control(UNZIP, "Button", "&Unzip"),
            ev.control(CLOSE, "Button", "&Close", default=True),
            ev.default(CLOSE),
            # Enter now presses Close, the default button.
            ev.key(FOLDER, "Enter"), ev.exit(0)])
