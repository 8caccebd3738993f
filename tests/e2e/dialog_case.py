"""The base of the e2e groups that drive the main dialog of the real stub:
the ids of its controls, the boxes of a run, a payload with known times to
unpack, scripts that start the program and wait for its dialog, and the
check that an unpacked tree equals its source, times included.
"""
import os
import random
import time
from pathlib import Path

import events as ev
from driver_script import Script
from stub_case import StubCase
from stub_texts import DEFAULT_TITLE, FILES_UNZIPPED
from unattended import tree

# Controls of the main dialog.
INTRODUCTION, OVERWRITE_CHECK, UNUSED_STATIC, HELP, FOLDER_LABEL, FOLDER = 101, 102, 103, 104, 105, 106
STATUS, HIDDEN_CHECK, ABOUT, RUN_ARCHIVER, BROWSE, METER = 109, 111, 112, 113, 115, 201
UNZIP, CLOSE = 1, 2
# Controls of the password prompt.
PASSWORD_PROMPT, PASSWORD_EDIT, OK, CANCEL = 401, 402, 1, 2
# The first file time of the payload: local time, on a two-second step.
PAYLOAD_TIME = time.mktime((2024, 3, 1, 12, 34, 56, 0, 0, -1))
DOS_TIME_STEP = 2


def count_box(files):
    """The box that ends a normal run."""
    return ev.box(DEFAULT_TITLE, FILES_UNZIPPED.format(files), "none", ["OK"])


def plain_box(text, buttons=("OK",)):
    """A box of the main dialog without an icon."""
    return ev.box(DEFAULT_TITLE, text, "none", list(buttons))


def make_payload(folder, seed=1):
    """A folder "payload" of files and folders with known bytes and times
    (local times, some between two-second steps):
    four files (text, deflatable, incompressible, empty), a sub-folder two
    levels down and an empty folder. Returns its path."""
    source = Path(folder) / "payload"
    rng = random.Random(seed)
    files = {
        "readme.txt": b"A small file to unpack.\r\n" * 40,
        "docs/notes.txt": b"Notes.\n" * 500,
        "docs/deep/data.bin": bytes(rng.randrange(256) for _ in range(6000)),
        "docs/deep/empty.dat": b"",
    }
    for offset, (name, data) in enumerate(sorted(files.items())):
        path = source / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)
        # Every other file on an odd second, which the archive rounds down.
        stamp = PAYLOAD_TIME + DOS_TIME_STEP * 1000 * offset + offset % 2
        os.utime(path, (stamp, stamp))
    (source / "empty").mkdir()
    return source


PAYLOAD_FILES = 4


class DialogCase(StubCase):
    def dialog_script(self, program, folder, tail="", wait_ms=None):
        """Starts the program and waits for its main dialog."""
        script = Script(wait_ms) if wait_ms else Script()
        return script.folder(folder).start(program, tail).expect_window()

    def assertUnpacked(self, source, target):
        """target holds exactly the tree of source: the same folders and
        files with the same bytes, and each file with the source's time
        on the two-second step of the archive."""
        self.assertEqual(tree(target), tree(source))
        for path in Path(source).rglob("*"):
            if path.is_file():
                unpacked = Path(target) / path.relative_to(source)
                difference = path.stat().st_mtime - unpacked.stat().st_mtime
                self.assertTrue(0 <= difference < DOS_TIME_STEP,
                                f"{unpacked}: time off by {difference} s")

