"""Where the e2e suite finds its parts, and how it runs the driver.

The runner (run_e2e.py) fills in `paths` from its command line; the test
groups then build self-extractors with the host tool and play driver
scripts against them inside the private Wine rig of the host build folder
(scripts/wine-run.sh starts the rig when it is not running yet).
"""
import json
import shutil
import subprocess
import time
from dataclasses import dataclass
from pathlib import Path

# Slack the host allows a driver run beyond the driver's own wait limits.
DRIVER_SLACK_SECONDS = 60


@dataclass
class Paths:
    source: Path = Path()
    host_build: Path = Path()
    stub_build: Path = Path()
    tool: Path = Path()

    @property
    def stub(self):
        return self.stub_build / "sfxstub.exe"

    @property
    def driver(self):
        return self.stub_build / "tests" / "e2e" / "driver" / "fardel-driver.exe"

    @property
    def sample_boxes(self):
        return self.stub_build / "tests" / "e2e" / "driver" / "sample_boxes.exe"

    @property
    def sample_dialog(self):
        return self.stub_build / "tests" / "e2e" / "driver" / "sample_dialog.exe"

    @property
    def work(self):
        return self.host_build / "e2e-work"


paths = Paths()


def windows_path(path):
    """The name Wine's Z: drive gives a host path."""
    return "Z:" + str(Path(path).resolve()).replace("/", "\\")


def fresh_folder(*parts):
    """An empty work folder for one test case."""
    folder = paths.work.joinpath(*parts)
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    return folder


@dataclass
class DriverRun:
    events: list
    exit_code: int
    seconds: float
    output: str


def run_in_rig(*command, timeout, log):
    """Runs a command inside the rig, its output into the file `log`;
    returns the exit code. The output goes to a file, not a pipe: a Wine
    server started on the way keeps its inherited handles open."""
    rig_runner = paths.source / "scripts" / "wine-run.sh"
    with open(log, "w") as output:
        try:
            return subprocess.run([str(rig_runner), str(paths.host_build), *map(str, command)],
                                  stdin=subprocess.DEVNULL, stdout=output,
                                  stderr=subprocess.STDOUT, timeout=timeout).returncode
        except subprocess.TimeoutExpired:
            output.write(f"\nstopped after {timeout} s\n")
            return None


def play(script, folder):
    """Plays a driver Script from a work folder; returns the run."""
    script_file = Path(folder) / "script.txt"
    transcript_file = Path(folder) / "transcript.jsonl"
    script_file.write_text(script.text(), encoding="utf-8")
    transcript_file.unlink(missing_ok=True)
    started = time.monotonic()
    log_file = Path(folder) / "driver.log"
    code = run_in_rig("wine", paths.driver, windows_path(script_file),
                      windows_path(transcript_file),
                      timeout=script.wait_seconds() + DRIVER_SLACK_SECONDS, log=log_file)
    seconds = time.monotonic() - started
    events = []
    if transcript_file.exists():
        for line in transcript_file.read_text(encoding="utf-8").splitlines():
            events.append(json.loads(line))
    return DriverRun(events, code, seconds, log_file.read_text(errors="replace"))


def missing_parts(*parts):
    """The names of the given paths that do not exist."""
    return [str(part) for part in parts if not Path(part).exists()]

