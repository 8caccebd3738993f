"""Writing scripts for the Win32 driver (tests/e2e/driver).

A Script collects driver commands, one per line, in the driver's command
language; the methods are named after the commands. It also knows the
longest time the driver may spend on it, so the host can stop a driver
that is stuck itself.
"""
from pathlib import Path

from rig import windows_path

# How long the driver waits for each expected step of the program.
DEFAULT_WAIT_MS = 10000


class Script:
    def __init__(self, wait_ms=DEFAULT_WAIT_MS):
        self.wait_ms = wait_ms
        self.lines = [f"timeout {wait_ms}"]
        self.waits = 0

    def _add(self, line, waits=0):
        self.lines.append(line)
        self.waits += waits
        return self

    def timeout(self, wait_ms):
        """Changes the wait limit of the commands that follow."""
        self.wait_ms = max(self.wait_ms, wait_ms)
        return self._add(f"timeout {wait_ms}")

    def folder(self, path):
        return self._add("cwd " + windows_path(path))

    def start(self, program, tail=""):
        """Starts program (a host path) with a quoted name and a tail."""
        line = '"' + windows_path(program) + '"'
        return self.start_raw(line + (" " + tail if tail else ""))

    def start_raw(self, command_line):
        return self._add("start " + command_line)

    def expect_box(self):
        return self._add("expect-box", waits=1)

    def press(self, label):
        return self._add("press " + label, waits=1)

    def expect_window(self):
        return self._add("expect-window", waits=1)

    def title(self):
        return self._add("title")

    def read(self, control_id):
        return self._add(f"read {control_id}")

    def click(self, control_id):
        return self._add(f"click {control_id}", waits=1)

    def type(self, control_id, text):
        return self._add(f"type {control_id} {text}")

    def expect_exit(self):
        return self._add("expect-exit", waits=1)

    def screenshot(self, path):
        return self._add("screenshot " + windows_path(path))

    def env(self, name, value):
        """Sets a variable (an empty value too) for the program."""
        return self._add(f"env {name}={value}")

    def unset_env(self, name):
        return self._add(f"unset-env {name}")

    def expect_exit_without_box(self):
        """The end; the program's windows may come and go meanwhile."""
        return self._add("expect-exit-no-box", waits=1)

    def default(self):
        return self._add("default")

    def select(self, title):
        return self._add("select " + title, waits=1)

    def key(self, control_id, name):
        return self._add(f"key {control_id} {name}")

    def mouse_click(self, control_id):
        return self._add(f"mouse-click {control_id}")

    def post_click(self, control_id):
        return self._add(f"post-click {control_id}")

    def shift(self, down):
        return self._add("shift " + ("down" if down else "up"))

    def wait_text(self, control_id, text):
        return self._add(f"wait-text {control_id} {text}", waits=1)

    def wait_visible(self, control_id):
        return self._add(f"wait-visible {control_id}", waits=1)

    def wait_hidden(self, control_id):
        return self._add(f"wait-hidden {control_id}", waits=1)

    def meter(self, control_id):
        return self._add(f"meter {control_id}")

    def layout(self, font):
        """Records where the window seen last ("POINTS FACE", its font) or
        the box seen last ("box") and their controls lie."""
        return self._add("layout " + font)

    def insert_disk(self, drive, folder):
        """The removable disk in drive ("A:") is now the host folder."""
        return self._add(f"insert-disk {drive} {Path(folder).resolve()}")

    def eject_disk(self, drive):
        return self._add(f"eject-disk {drive}")

    def text(self):
        return "\n".join(self.lines) + "\n"

    def wait_seconds(self):
        return self.waits * self.wait_ms / 1000
