"""The driver's own checks, against sample_boxes.exe (a program that shows
the message boxes named on its command line): captions, texts, icons,
buttons, the default button, presses, exit codes, timeouts and kills.
"""
import events as ev
from driver_script import Script
from e2e_case import E2eCase
from png_image import png_pixels
from rig import paths

SAMPLE_CAPTION = "Sample"
# MessageBox types and answers.
MB_OK, MB_OKCANCEL, MB_YESNOCANCEL, MB_YESNO = 0x0, 0x1, 0x3, 0x4
MB_ICONSTOP, MB_ICONQUESTION, MB_ICONEXCLAMATION, MB_ICONINFORMATION = 0x10, 0x20, 0x30, 0x40
MB_DEFBUTTON2 = 0x100
IDOK, IDCANCEL, IDYES, IDNO = 1, 2, 6, 7
SCREEN_WIDTH, SCREEN_HEIGHT = 1024, 768  # the rig's Xvfb screen


def sample_tail(*boxes):
    """The command tail for sample_boxes: (type, text) pairs."""
    return " ".join(f'{box_type:#x} "{text}"' for box_type, text in boxes)


class DriverTest(E2eCase):
    group = "driver"

    def needed_parts(self):
        return super().needed_parts() + [paths.sample_boxes]

    def test_reads_and_answers_one_box(self):
        # type, text, icon, buttons, default, answer, exit code
        table = [
            (MB_OK | MB_ICONSTOP, "Stop here", "stop", ["OK"], "OK", "OK", IDOK),
            (MB_YESNO | MB_ICONQUESTION, "Go on?", "question", ["Yes", "No"], "Yes", "No", IDNO),
            (MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, "Abort?", "question", ["Yes", "No"],
             "No", "Yes", IDYES),
            (MB_OK | MB_ICONEXCLAMATION, "Careful", "exclamation", ["OK"], "OK", "OK", IDOK),
            (MB_OKCANCEL | MB_ICONINFORMATION, "For you", "information", ["OK", "Cancel"], "OK",
             "Cancel", IDCANCEL),
            (MB_OKCANCEL, "Plain", "none", ["OK", "Cancel"], "OK", "OK", IDOK),
            (MB_YESNOCANCEL, "Three ways", "none", ["Yes", "No", "Cancel"], "Yes", "Cancel",
             IDCANCEL),
            (MB_OK, "", "none", ["OK"], "OK", "OK", IDOK),
        ]
        for box_type, text, icon, buttons, default, answer, code in table:
            with self.subTest(box_type=hex(box_type), text=text):
                folder = self.work_folder(f"{box_type:x}-{text}")
                script = (Script().start(paths.sample_boxes, sample_tail((box_type, text)))
                          .expect_box().press(answer).expect_exit())
                self.assertRun(self.play(script, folder), [
                    ev.start(),
                    ev.box(SAMPLE_CAPTION, text, icon, buttons, default),
                    ev.press(answer),
                    ev.exit(code),
                ])

    def test_boxes_in_a_row(self):
        folder = self.work_folder("row")
        tail = sample_tail((MB_OK, "first"), (MB_YESNO | MB_ICONSTOP, "second"))
        script = (Script().start(paths.sample_boxes, tail)
                  .expect_box().press("OK").expect_box().press("Yes").expect_exit())
        self.assertRun(self.play(script, folder), [
            ev.start(),
            ev.box(SAMPLE_CAPTION, "first", "none", ["OK"]),
            ev.press("OK"),
            ev.box(SAMPLE_CAPTION, "second", "stop", ["Yes", "No"]),
            ev.press("Yes"),
            ev.exit(IDYES),
        ])

    def test_texts_and_folders_beyond_the_code_page(self):
        # The program starts from a folder and under a name that code page
        # 1252 lacks, and its box shows letters of no single code page and
        # one beyond 16 bits: the transcript is UTF-8 of what it shows.
        text = "Łódź, 日本語, Русский, 😀"
        folder = self.work_folder("unicode")
        home = folder / "Łukasz" / "ダウンロード"
        home.mkdir(parents=True)
        program = home / "箱 😀.exe"
        program.write_bytes(paths.sample_boxes.read_bytes())
        tail = sample_tail((MB_OK | MB_ICONINFORMATION, text))
        script = (Script().folder(home).start(program, tail).expect_box().press("OK")
                  .expect_exit())
        self.assertRun(self.play(script, folder), [
            ev.start(),
            ev.box(SAMPLE_CAPTION, text, "information", ["OK"]),
            ev.press("OK"),
            ev.exit(IDOK),
        ])

    def test_a_silent_program_just_ends(self):
        folder = self.work_folder("silent")
        script = Script().start(paths.sample_boxes).expect_exit()
        self.assertRun(self.play(script, folder), [ev.start(), ev.exit(0)])

    def test_unexpected_steps_fail_the_script(self):
        box = ev.box(SAMPLE_CAPTION, "hold", "none", ["OK"])
        # script of (tail, commands), transcript after start
        table = [
            ("a box while waiting for the end", sample_tail((MB_OK, "hold")),
             lambda s: s.expect_exit(),
             [box, ev.error("a window appeared instead of the end"), ev.killed()]),
            ("the end while waiting for a box", "", lambda s: s.expect_box(),
             [ev.exit(0), ev.error("the program ended instead of showing a box")]),
            ("a button the box lacks", sample_tail((MB_OK, "hold")),
             lambda s: s.expect_box().press("Cancel"),
             [box, ev.error('no button "Cancel" in the box seen last'), ev.killed()]),
        ]
        for name, tail, commands, after_start in table:
            with self.subTest(name):
                folder = self.work_folder(name)
                script = commands(Script().start(paths.sample_boxes, tail))
                self.assertRun(self.play(script, folder), [ev.start()] + after_start,
                               passed=False)

    def test_a_hung_program_is_killed(self):
        # A box nobody answers, while the script waits for a second box.
        wait_ms = 1000
        folder = self.work_folder("hung")
        script = (Script().start(paths.sample_boxes, sample_tail((MB_OK, "stuck")))
                  .expect_box().timeout(wait_ms).expect_box())
        self.assertRun(self.play(script, folder), [
            ev.start(),
            ev.box(SAMPLE_CAPTION, "stuck", "none", ["OK"]),
            ev.timeout("box", wait_ms),
            ev.killed(),
        ], passed=False)

    def test_a_screenshot_shows_the_box(self):
        folder = self.work_folder("screenshot")
        picture = folder / "screen.png"
        script = (Script().start(paths.sample_boxes, sample_tail((MB_OK | MB_ICONSTOP, "Look")))
                  .expect_box().screenshot(picture).press("OK").expect_exit())
        self.assertRun(self.play(script, folder), [
            ev.start(),
            ev.box(SAMPLE_CAPTION, "Look", "stop", ["OK"]),
            ev.screenshot(SCREEN_WIDTH, SCREEN_HEIGHT),
            ev.press("OK"),
            ev.exit(IDOK),
        ])
        width, height, rows = png_pixels(picture)
        self.assertEqual((width, height), (SCREEN_WIDTH, SCREEN_HEIGHT))
        # The box sits in the middle of an otherwise empty screen.
        self.assertEqual(len(set(rows[0])), 1, "the top row should be plain background")
        self.assertGreater(len(set(rows[SCREEN_HEIGHT // 2])), 1, "no box in the middle")
