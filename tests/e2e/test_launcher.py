"""The Run Fardel button of the real stub: the archiver's open command is
read from HKEY_CLASSES_ROOT\\fardel\\shell\\open\\command (set here with
wine reg), and a recorder program of ours stands in for the archiver and
notes the command line it was started with. Cases: a quoted program path
with a blank (started as the whole path), an unquoted one (cut at its
first blank), one without a blank, a spanned set (its .zip volume, or the
program itself with .EXE volumes), Shift held and nothing registered
(message 26, the dialog stays). After a start the dialog ends.
"""
import shutil
import subprocess
import time
from pathlib import Path

import events as ev
from driver_script import Script
from dialog_case import CLOSE, RUN_ARCHIVER, DialogCase, make_payload, plain_box
from rig import paths, run_in_rig, windows_path
from stub_case import main_dialog
from stub_texts import ARCHIVER_MISSING

COMMAND_KEY = r"HKCR\fardel\shell\open\command"
ARCHIVER_KEY = r"HKCR\fardel"
RECORD_WAIT_SECONDS = 20
RECORD_POLL_SECONDS = 0.05
# Where the recorder is installed in the prefix's drive C:, by its Windows path.
PROGRAM_FILES_RECORDER = r"C:\Program Files\Fardel Test\rec.exe"
CUT_RECORDER = r"C:\Program.exe"   # what a path cut at its first blank starts
PLAIN_RECORDER = r"C:\rec\rec.exe"


def host_path(windows):
    """The host file behind a C: path of the rig's prefix."""
    return paths.host_build / "wineprefix" / "drive_c" / windows[3:].replace("\\", "/")


def recorder_program():
    return paths.stub_build / "tests" / "e2e" / "driver" / "record_command.exe"


class LauncherTest(DialogCase):
    group = "launcher"

    def needed_parts(self):
        return super().needed_parts() + [recorder_program()]

    def setUp(self):
        super().setUp()
        self.installed = []
        for windows in (PROGRAM_FILES_RECORDER, CUT_RECORDER, PLAIN_RECORDER):
            host = host_path(windows)
            host.parent.mkdir(parents=True, exist_ok=True)
            shutil.copy(recorder_program(), host)
            self.installed.append(host)
        self.addCleanup(self.uninstall)

    def uninstall(self):
        self.forget()
        for host in self.installed:
            host.unlink(missing_ok=True)

    def forget(self):
        """No command registered, no record of an earlier start."""
        self.registry("delete", ARCHIVER_KEY, "/f")
        for host in self.installed:
            Path(str(host) + ".txt").unlink(missing_ok=True)

    def registry(self, *arguments):
        log = paths.work / "launcher-registry.log"
        log.parent.mkdir(parents=True, exist_ok=True)
        return run_in_rig("wine", "reg", *arguments, timeout=60, log=log)

    def register(self, command):
        self.assertEqual(self.registry("add", COMMAND_KEY, "/ve", "/d", command, "/f"), 0)

    def recorded(self, windows):
        """The command line the recorder at windows noted, waiting for it."""
        record = Path(str(host_path(windows)) + ".txt")
        deadline = time.monotonic() + RECORD_WAIT_SECONDS
        while not record.exists():
            self.assertLess(time.monotonic(), deadline, f"{windows} was not started")
            time.sleep(RECORD_POLL_SECONDS)
        return record.read_text()

    def run_archiver(self, program, folder, name="test.exe"):
        script = self.dialog_script(program, folder)
        script.click(RUN_ARCHIVER).expect_exit()
        self.assertRun(self.play(script, folder), [
            ev.start(), main_dialog(name), ev.click(RUN_ARCHIVER), ev.exit(0)])

    def test_registered_commands(self):
        # registered value, the recorder that starts, its command line before the archive
        table = [
            (f'"{PROGRAM_FILES_RECORDER}" "%1"', PROGRAM_FILES_RECORDER,
             f'"{PROGRAM_FILES_RECORDER}"'),
            (f'{PROGRAM_FILES_RECORDER} "%1"', CUT_RECORDER, '"C:\\Program"'),
            (f'{PLAIN_RECORDER} "%1"', PLAIN_RECORDER, f'"{PLAIN_RECORDER}"'),
            (PLAIN_RECORDER, PLAIN_RECORDER, f'"{PLAIN_RECORDER}"'),
        ]
        for value, started, program_part in table:
            with self.subTest(value=value):
                folder = self.work_folder(value)
                program = self.build(folder)
                self.register(value)
                self.run_archiver(program, folder)
                self.assertEqual(self.recorded(started),
                                 f'{program_part} "{windows_path(program)}"')
                self.forget()

    def test_a_spanned_set_names_its_volume(self):
        # build options, the archive named in the command line
        table = [([], "A:\\SETUP.zip"), (["--exe-volumes"], "A:\\SETUP.EXE")]
        for options, named in table:
            with self.subTest(options=options):
                folder = self.work_folder("spanned " + " ".join(options))
                source = make_payload(folder)
                subprocess.run([str(paths.tool), "build", "-q", "-o", str(folder / "set/SETUP.EXE"),
                                "--volumes", "40k", *options, str(source)], check=True)
                self.register(f'"{PLAIN_RECORDER}" "%1"')
                script = (Script().insert_disk("A:", folder / "set/disk1").folder(folder)
                          .start_raw("A:\\SETUP.EXE").expect_window()
                          .click(RUN_ARCHIVER).expect_exit())
                self.assertRun(self.play(script, folder), [
                    ev.insert_disk("A:", "disk1"), ev.start(), main_dialog("SETUP.EXE"),
                    ev.click(RUN_ARCHIVER), ev.exit(0)])
                self.assertEqual(self.recorded(PLAIN_RECORDER), f'"{PLAIN_RECORDER}" "{named}"')
                self.forget()

    def test_no_archiver_to_start(self):
        # name, registered value (None: nothing), Shift held. A program
        # registered by a bare name is never searched for (a copy of the
        # recorder lies beside the self-extractor), one whose quote is not
        # closed is no program, and one that cannot be started is missing.
        table = [
            ("nothing registered", None, False),
            ("Shift held", f'"{PLAIN_RECORDER}" "%1"', True),
            ("bare name", 'rec.exe "%1"', False),
            ("quote not closed", f'"{PLAIN_RECORDER} %1', False),
            ("program missing", r'"C:\rec\missing.exe" "%1"', False),
        ]
        for name, value, shift in table:
            with self.subTest(name):
                folder = self.work_folder(name)
                program = self.build(folder)
                shutil.copy(recorder_program(), folder / "rec.exe")
                if value:
                    self.register(value)
                script = self.dialog_script(program, folder)
                if shift:
                    script.shift(True)
                script.click(RUN_ARCHIVER).expect_box().press("OK")
                if shift:
                    script.shift(False)
                script.click(CLOSE).expect_exit()
                held = [ev.shift(True)] if shift else []
                released = [ev.shift(False)] if shift else []
                self.assertRun(self.play(script, folder), [
                    ev.start(), main_dialog()] + held + [
                    ev.click(RUN_ARCHIVER), plain_box(ARCHIVER_MISSING), ev.press("OK")]
                    + released + [ev.click(CLOSE), ev.exit(0)])
                self.assertFalse(Path(str(host_path(PLAIN_RECORDER)) + ".txt").exists())
                self.assertFalse((folder / "rec.exe.txt").exists())
                self.forget()
