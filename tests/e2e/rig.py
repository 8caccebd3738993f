"""Where the e2e suite finds its parts, and how it runs the driver.

The runner (run_e2e.py) fills in `paths` from its command line; the test
groups then build self-extractors with the host tool and play driver
scripts against them inside the private Wine rig of the host build folder
(scripts/wine-run.sh starts the rig when it is not running yet).

A run may name a code page setting (1252, 932, 936 or 65001): it then
plays in that setting's own prefix, whose processes Wine starts with
those ANSI and OEM code pages (see scripts/wine-env.sh); without one it
plays in the rig's usual prefix.
"""
import json
import os
import shutil
import subprocess
import time
from dataclasses import dataclass
from pathlib import Path

# Slack the host allows a driver run beyond the driver's own wait limits.
DRIVER_SLACK_SECONDS = 60
# The code page settings of the rig, and the ANSI and OEM code pages each
# gives a process.
CODE_PAGES = {1252: (1252, 437), 932: (932, 932), 936: (936, 936), 65001: (65001, 65001)}
PROBE_SECONDS = 120  # the first run in a setting creates its prefix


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
    def code_page_probe(self):
        return self.stub_build / "tests" / "e2e" / "driver" / "code_page_probe.exe"

    @property
    def work(self):
        return self.host_build / "e2e-work"

    def prefix(self, code_page=None):
        """The Wine prefix of a code page setting, or the usual one."""
        name = "wineprefix" if code_page is None else f"wineprefix-cp{code_page}"
        return self.host_build / name

    def drive_c(self, code_page=None):
        """The host folder of drive C: in that prefix."""
        return self.prefix(code_page) / "drive_c"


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


def run_in_rig(*command, timeout, log, code_page=None):
    """Runs a command inside the rig (in a code page setting, when given),
    its output into the file `log`; returns the exit code. The output goes
    to a file, not a pipe: a Wine server started on the way keeps its
    inherited handles open."""
    rig_runner = paths.source / "scripts" / "wine-run.sh"
    environment = dict(os.environ)
    environment.pop("RIG_CODE_PAGE", None)
    if code_page is not None:
        environment["RIG_CODE_PAGE"] = str(code_page)
    with open(log, "w") as output:
        try:
            return subprocess.run([str(rig_runner), str(paths.host_build), *map(str, command)],
                                  stdin=subprocess.DEVNULL, stdout=output, env=environment,
                                  stderr=subprocess.STDOUT, timeout=timeout).returncode
        except subprocess.TimeoutExpired:
            output.write(f"\nstopped after {timeout} s\n")
            return None


def code_pages_of(code_page, folder):
    """The ANSI and OEM code pages a process gets in a setting, as the
    probe program reports them from inside the rig (None when it could
    not tell)."""
    report = Path(folder) / "code-pages.txt"
    report.unlink(missing_ok=True)
    code = run_in_rig("wine", paths.code_page_probe, windows_path(report), timeout=PROBE_SECONDS,
                      log=Path(folder) / "probe.log", code_page=code_page)
    if code != 0 or not report.exists():
        return None
    ansi, oem = report.read_text().split()
    return int(ansi), int(oem)


def play(script, folder, code_page=None):
    """Plays a driver Script from a work folder (in a code page setting,
    when given); returns the run."""
    script_file = Path(folder) / "script.txt"
    transcript_file = Path(folder) / "transcript.jsonl"
    script_file.write_text(script.text(), encoding="utf-8")
    transcript_file.unlink(missing_ok=True)
    started = time.monotonic()
    log_file = Path(folder) / "driver.log"
    code = run_in_rig("wine", paths.driver, windows_path(script_file),
                      windows_path(transcript_file),
                      timeout=script.wait_seconds() + DRIVER_SLACK_SECONDS, log=log_file,
                      code_page=code_page)
    seconds = time.monotonic() - started
    events = []
    if transcript_file.exists():
        for line in transcript_file.read_text(encoding="utf-8").splitlines():
            events.append(json.loads(line))
    return DriverRun(events, code, seconds, log_file.read_text(errors="replace"))


def host_names(root):
    """Every folder and file below root, by the exact names the host file
    system holds (a folder as "NAME/", parts joined by "/"), in sorted
    order. Wine writes names to the host as UTF-8 in every setting of the
    rig; a name whose bytes are not UTF-8 fails here, showing the bytes."""
    found = []
    root = os.fsencode(Path(root))

    def walk(folder, prefix):
        for entry in sorted(os.listdir(folder)):
            try:
                name = entry.decode("utf-8")
            except UnicodeDecodeError:
                raise AssertionError(f"a host name that is not UTF-8: {prefix}{entry!r}") from None
            path = os.path.join(folder, entry)
            if os.path.isdir(path) and not os.path.islink(path):
                found.append(prefix + name + "/")
                walk(path, prefix + name + "/")
            else:
                found.append(prefix + name)
    if os.path.isdir(root):
        walk(root, "")
    return found


def host_files(root):
    """host_names with each file's bytes: {name: bytes, folder "NAME/":
    None}; empty when root does not exist."""
    root = Path(root)
    return {name: None if name.endswith("/") else (root / name).read_bytes()
            for name in host_names(root)}


def missing_parts(*parts):
    """The names of the given paths that do not exist."""
    return [str(part) for part in parts if not Path(part).exists()]

