"""The base of the e2e groups that run the real stub: building a
self-extractor into a case's work folder and playing the usual scripts
against it (start, see the main dialog and close it; one box, one answer
and then the end or the dialog).
"""
import events as ev
from driver_script import Script
from e2e_case import E2eCase
from rig import paths
from sfx_files import build_sfx, sample_inputs
from stub_texts import DEFAULT_TITLE, HEADER_CORRUPT

DIALOG_CLASS = "#32770"
CLOSE = 2  # the main dialog's Close button

EXIT_CODE = 0  # the stub ends with 0 whatever happened


def stop_box(text):
    """An error box: the fixed caption, the stop icon, OK only."""
    return ev.box(DEFAULT_TITLE, text, "stop", ["OK"])


def refused(text):
    """A run that shows one error box and ends when it is answered."""
    return [ev.start(), stop_box(text), ev.press("OK"), ev.exit(EXIT_CODE)]


def main_dialog(name="test.exe"):
    """The main dialog as it appears, titled after the program's file."""
    return ev.window(DIALOG_CLASS, f"{DEFAULT_TITLE} - {name}")


HEADER_CORRUPT_RUN = refused(HEADER_CORRUPT)
ENDS = [ev.exit(EXIT_CODE)]
# What a run shows once it has passed start-up: the main dialog, which the
# script closes with its Close button.
GOES_ON = [main_dialog(), ev.click(CLOSE), ev.exit(EXIT_CODE)]
DIALOG_RUN = [ev.start()] + GOES_ON


class StubCase(E2eCase):
    def needed_parts(self):
        return super().needed_parts() + [paths.stub, paths.tool]

    def build(self, folder, *options, name="test.exe"):
        """A self-extractor of a small payload, in folder."""
        return build_sfx(folder / name, sample_inputs(folder), *options)

    def run_to_dialog(self, program, folder, tail=""):
        """Starts the program, waits for its main dialog and closes it."""
        script = Script().folder(folder).start(program, tail)
        return self.play(close_dialog(script), folder)

    def run_answering(self, program, folder, answer, tail="", goes_on=False):
        """Waits for one box and answers it; then waits for the end, or
        (goes_on) for the main dialog, which it closes."""
        script = Script().folder(folder).start(program, tail).expect_box().press(answer)
        return self.play(close_dialog(script) if goes_on else script.expect_exit(), folder)


def close_dialog(script):
    """Adds: wait for the main dialog, close it, wait for the end."""
    return script.expect_window().click(CLOSE).expect_exit()
