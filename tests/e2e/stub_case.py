"""The base of the e2e groups that run the real stub: building a
self-extractor into a case's work folder and playing the usual scripts
against it (start and end silently; one box and one answer).
"""
import events as ev
from driver_script import Script
from e2e_case import E2eCase
from rig import paths
from sfx_files import build_sfx, sample_inputs
from stub_texts import DEFAULT_TITLE, HEADER_CORRUPT

EXIT_CODE = 0  # the stub ends with 0 whatever happened


def stop_box(text):
    """An error box: the fixed caption, the stop icon, OK only."""
    return ev.box(DEFAULT_TITLE, text, "stop", ["OK"])


def refused(text):
    """A run that shows one error box and ends when it is answered."""
    return [ev.start(), stop_box(text), ev.press("OK"), ev.exit(EXIT_CODE)]


HEADER_CORRUPT_RUN = refused(HEADER_CORRUPT)
ENDS = [ev.exit(EXIT_CODE)]
# What a run shows once it has passed start-up: the main dialog does not
# exist yet, so the program ends at once.
GOES_ON = ENDS
SILENT_RUN = [ev.start()] + GOES_ON


class StubCase(E2eCase):
    def needed_parts(self):
        return super().needed_parts() + [paths.stub, paths.tool]

    def build(self, folder, *options, name="test.exe"):
        """A self-extractor of a small payload, in folder."""
        return build_sfx(folder / name, sample_inputs(folder), *options)

    def run_silently(self, program, folder, tail=""):
        script = Script().folder(folder).start(program, tail).expect_exit()
        return self.play(script, folder)

    def run_answering(self, program, folder, answer, tail=""):
        """Waits for one box, answers it, then waits for the end."""
        script = (Script().folder(folder).start(program, tail)
                  .expect_box().press(answer).expect_exit())
        return self.play(script, folder)
