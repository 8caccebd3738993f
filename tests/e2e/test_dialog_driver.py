"""The driver's dialog commands, against sample_dialog.exe (a small
dialog: label 101, edit box 106, check box 102, default button 1 that
shows the edit box's text in a box, Close 2, hidden button 113, disabled
button 114; it ends with 10 plus the check box's state).
"""
import events as ev
from driver_script import Script
from e2e_case import E2eCase
from rig import paths

DIALOG_CLASS = "#32770"
DIALOG_TITLE = "Sample Dialog"
LABEL, CHECK, EDIT, HIDDEN, DISABLED = 101, 102, 106, 113, 114
GO, CLOSE = 1, 2
EXIT_BASE = 10
SHOWN = [ev.start(), ev.window(DIALOG_CLASS, DIALOG_TITLE)]


class DialogDriverTest(E2eCase):
    group = "dialog_driver"

    def needed_parts(self):
        return super().needed_parts() + [paths.sample_dialog]

    def script(self):
        return Script().start(paths.sample_dialog).expect_window()

    def test_reads_the_title_and_every_control(self):
        folder = self.work_folder("read")
        script = self.script().title()
        for control_id in (LABEL, EDIT, CHECK, GO, CLOSE, HIDDEN, DISABLED):
            script.read(control_id)
        script.click(CLOSE).expect_exit()
        self.assertRun(self.play(script, folder), SHOWN + [
            ev.title(DIALOG_TITLE),
            ev.control(LABEL, "Static", "&Folder:"),
            ev.control(EDIT, "Edit", ""),
            ev.control(CHECK, "Button", "&Overwrite"),
            ev.control(GO, "Button", "&Go", default=True),
            ev.control(CLOSE, "Button", "&Close"),
            ev.control(HIDDEN, "Button", "&Hidden", visible=False),
            ev.control(DISABLED, "Button", "O&ff", enabled=False),
            ev.click(CLOSE),
            ev.exit(EXIT_BASE),
        ])

    def test_types_clicks_and_answers(self):
        folder = self.work_folder("use")
        target = "C:\\Target Folder"
        script = (self.script().type(EDIT, target).read(EDIT).click(CHECK).read(CHECK)
                  .click(GO).expect_box().press("OK").click(CLOSE).expect_exit())
        self.assertRun(self.play(script, folder), SHOWN + [
            ev.typed(EDIT, target),
            ev.control(EDIT, "Edit", target),
            ev.click(CHECK),
            ev.control(CHECK, "Button", "&Overwrite", checked=True),
            ev.click(GO),
            ev.box("Sample", target, "information", ["OK"]),
            ev.press("OK"),
            ev.click(CLOSE),
            ev.exit(EXIT_BASE + 1),
        ])

    def test_types_and_reads_texts_beyond_the_code_page(self):
        folder = self.work_folder("unicode")
        target = "C:\\Users\\Łukasz\\日本語 😀"
        script = (self.script().type(EDIT, target).read(EDIT).click(GO).expect_box().press("OK")
                  .click(CLOSE).expect_exit())
        self.assertRun(self.play(script, folder), SHOWN + [
            ev.typed(EDIT, target),
            ev.control(EDIT, "Edit", target),
            ev.click(GO),
            ev.box("Sample", target, "information", ["OK"]),
            ev.press("OK"),
            ev.click(CLOSE),
            ev.exit(EXIT_BASE),
        ])

    def test_refuses_what_a_user_could_not_do(self):
        # control, why the driver refuses it
        table = [
            (HIDDEN, f"control {HIDDEN} is hidden or disabled"),
            (DISABLED, f"control {DISABLED} is hidden or disabled"),
            (999, "no control 999 in the window seen last"),
        ]
        for control_id, message in table:
            with self.subTest(control=control_id):
                folder = self.work_folder(str(control_id))
                script = self.script().click(control_id)
                self.assertRun(self.play(script, folder),
                               SHOWN + [ev.error(message), ev.killed()], passed=False)
