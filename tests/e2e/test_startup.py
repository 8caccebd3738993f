"""Start-up of the real stub: a good file reaches the main dialog, the "-info"
switch, the optional start-up message with its buttons and caption, and
an unfinished stub.
"""
import events as ev
from driver_script import Script
from rig import windows_path
from stub_case import ENDS, GOES_ON, DIALOG_RUN, StubCase, refused
from stub_texts import DEFAULT_TITLE, INCOMPLETE

INFO = "Packed for the test rig."
MESSAGE = "Welcome.\nThis unpacks a few files."


class StartupTest(StubCase):
    group = "startup"

    def test_a_good_file_reaches_the_main_dialog(self):
        folder = self.work_folder("good")
        program = self.build(folder)
        self.assertRun(self.run_to_dialog(program, folder), DIALOG_RUN)

    def test_info_switch_shows_the_info_text(self):
        # build options, command tail, text shown
        table = [
            (["--info", INFO], "-info", INFO),
            (["--info", INFO], "x-infox", INFO),
            (["--info", INFO], "/AUTO C:\\my-info", INFO),
            (["--info", INFO, "--message", MESSAGE], "-info", INFO),
            ([], "-info", ""),
            (["--no-trailer"], "-info", ""),
            (["--incomplete"], "-info", ""),
        ]
        for options, tail, text in table:
            with self.subTest(options=options, tail=tail):
                folder = self.work_folder(" ".join(options + [tail]))
                program = self.build(folder, *options)
                self.assertRun(self.run_answering(program, folder, "OK", tail), [
                    ev.start(),
                    ev.box(DEFAULT_TITLE, text, "none", ["OK"]),
                    ev.press("OK"),
                ] + ENDS)

    def test_info_switch_after_each_form_of_the_program_name(self):
        # how the command line names the program, given its Windows path
        table = [
            ("quoted, switch right behind", lambda name: f'"{name}"-info'),
            ("quoted, a blank between", lambda name: f'"{name}" -info'),
            ("unquoted", lambda name: f"{name} -info"),
        ]
        for form, command_line in table:
            with self.subTest(form):
                folder = self.work_folder(form)
                program = self.build(folder, "--info", INFO)
                script = (Script().folder(folder).start_raw(command_line(windows_path(program)))
                          .expect_box().press("OK").expect_exit())
                self.assertRun(self.play(script, folder), [
                    ev.start(),
                    ev.box(DEFAULT_TITLE, INFO, "none", ["OK"]),
                    ev.press("OK"),
                ] + ENDS)

    def test_info_switch_is_lower_case_only(self):
        folder = self.work_folder("upper")
        program = self.build(folder, "--info", INFO)
        self.assertRun(self.run_to_dialog(program, folder, "-INFO"), DIALOG_RUN)

    def test_startup_message(self):
        # build options, caption, buttons, answer, does the program go on
        table = [
            ([], DEFAULT_TITLE, ["OK"], "OK", True),
            (["--title", "Custom Title"], "Custom Title", ["OK"], "OK", True),
            (["--title", ""], DEFAULT_TITLE, ["OK"], "OK", True),
            (["--ask", "yes-no"], DEFAULT_TITLE, ["Yes", "No"], "Yes", True),
            (["--ask", "yes-no"], DEFAULT_TITLE, ["Yes", "No"], "No", False),
            (["--ask", "yes-no", "--title", "Question"], "Question", ["Yes", "No"], "No",
             False),
            (["--ask", "ok-cancel"], DEFAULT_TITLE, ["OK", "Cancel"], "OK", True),
            (["--ask", "ok-cancel"], DEFAULT_TITLE, ["OK", "Cancel"], "Cancel", False),
        ]
        for options, caption, buttons, answer, goes_on in table:
            with self.subTest(options=options, answer=answer):
                folder = self.work_folder(" ".join(options + [answer]))
                program = self.build(folder, "--message", MESSAGE, *options)
                after = GOES_ON if goes_on else ENDS
                run = self.run_answering(program, folder, answer, goes_on=goes_on)
                self.assertRun(run, [
                    ev.start(),
                    ev.box(caption, MESSAGE, "none", buttons),
                    ev.press(answer),
                ] + after)

    def test_no_message_without_a_message_text(self):
        for options in (["--title", "Custom Title"], ["--no-trailer"]):
            with self.subTest(options=options):
                folder = self.work_folder(" ".join(options))
                program = self.build(folder, *options)
                self.assertRun(self.run_to_dialog(program, folder), DIALOG_RUN)

    def test_an_unfinished_stub_says_so(self):
        folder = self.work_folder("incomplete")
        program = self.build(folder, "--incomplete", "--message", MESSAGE)
        self.assertRun(self.run_answering(program, folder, "OK"), refused(INCOMPLETE))
