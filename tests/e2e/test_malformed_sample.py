"""A sample of damaged self-extractors run unattended by the real stub,
the password answered: truncations and one-byte changes in the embedded
header, the trailer, the local headers, encryption headers and data of a
stored and a deflated encrypted member, the central directory and the end
record, of the file as built and of one without its start-up checks. The
host tool's extract command says how each run should end (one box at
start-up, one box during the run, or every file unpacked); under Wine the
run must end that way, with the same program message, no hang, no crash
and nothing written outside the target folder.
"""
import random
import subprocess
import zipfile
from pathlib import Path

import events as ev
from dialog_case import OK, PASSWORD_EDIT
from driver_script import Script
from program_messages import message_name
from rig import paths, windows_path
from sfx_files import HEADER_CRC_OFFSET, build_sfx, read_layout
from stub_case import EXIT_CODE, StubCase
from stub_texts import DEFAULT_TITLE, PASSWORD_TITLE, UNZIP_ABORTED
from unattended import tree

PASSWORD = "sample secret"
TOOL_PREFIX = "fardel-sfx: "
ENCRYPTION_HEADER = 12
LOCAL_HEADER_SIZE = 30
UNCHECKED = ("--no-crc", "--no-end-check")
CASE_FILES = {"test.exe", "script.txt", "transcript.jsonl", "driver.log", "target"}
SAMPLE_SEED = 7
# Local header fields: where, how changed.
LOCAL_HEADER_CHANGES = [(0, "xor 01"), (6, "xor 01"), (8, "set ff"), (14, "xor 80"),
                        (18, "set ff"), (22, "set 00"), (26, "set ff"), (28, "set ff"),
                        (30, "set 00")]
CHANGES = {"xor 01": lambda b: b ^ 0x01, "xor 80": lambda b: b ^ 0x80,
           "xor ff": lambda b: b ^ 0xFF, "set 00": lambda b: 0x00, "set ff": lambda b: 0xFF}
MAIN_TITLE = DEFAULT_TITLE + " - test.exe"
STORED, DEFLATED = "payload/data.bin", "payload/readme.txt"


def make_source(folder):
    source = Path(folder) / "payload"
    source.mkdir(parents=True)
    (source / "readme.txt").write_text("A line of text that deflates well.\n" * 80)
    rng = random.Random(SAMPLE_SEED)
    (source / "data.bin").write_bytes(bytes(rng.randrange(256) for _ in range(3000)))
    return source


def regions(program):
    """Offsets of the parts of a built file the sample damages."""
    layout = read_layout(program)
    data = Path(program).read_bytes()
    with zipfile.ZipFile(program) as archive:
        members = {info.filename: info for info in archive.infolist()}
        central = archive.start_dir
    found = {"size": len(data), "header": layout.header_offset, "trailer": layout.trailer_start,
             "zip": layout.zip_start, "central": central, "end": layout.end_signature}
    for name in (STORED, DEFLATED):
        info = members[name]
        local = info.header_offset
        name_length = int.from_bytes(data[local + 26:local + 28], "little")
        extra_length = int.from_bytes(data[local + 28:local + 30], "little")
        encryption = local + LOCAL_HEADER_SIZE + name_length + extra_length
        found[name] = (local, encryption, encryption + ENCRYPTION_HEADER,
                       info.compress_size - ENCRYPTION_HEADER)
    return found


def sample(at):
    """The cases for a file whose regions are `at`: (name, cut length or
    None, offset, change)."""
    cases = []

    def cut(name, length):
        cases.append((name, length, None, None))

    def change(name, offset, how):
        cases.append((name, None, offset, how))

    cut("cut in the trailer", at["trailer"] + 3)
    cut("cut in the first local header", at["zip"] + 10)
    cut("cut in the central directory", at["central"] + 10)
    cut("cut in the end record", at["end"] + 5)
    cut("cut by one byte", at["size"] - 1)
    change("trailer byte 0", at["trailer"], "xor ff")
    change("trailer byte 1", at["trailer"] + 1, "set 00")
    for member in (STORED, DEFLATED):
        local, encryption, data, size = at[member]
        cut(f"{member}: cut in the encryption header", encryption + 5)
        cut(f"{member}: cut in the data", data + size // 2)
        for field, how in LOCAL_HEADER_CHANGES:
            change(f"{member}: local header byte {field}", local + field, how)
        change(f"{member}: encryption header byte 0", encryption, "xor ff")
        change(f"{member}: encryption header byte 11", encryption + ENCRYPTION_HEADER - 1,
               "xor ff")
        for where, offset in (("first", 0), ("middle", size // 2), ("last", size - 1)):
            change(f"{member}: {where} data byte", data + offset, "xor ff")
    change("central directory signature", at["central"], "xor 01")
    change("central directory name length", at["central"] + 28, "set ff")
    change("end record signature", at["end"], "xor 01")
    change("end record directory offset", at["end"] + 16, "set ff")
    return cases


def damaged(original, length, offset, how):
    data = bytearray(original)
    if offset is None and length is None:
        return bytes(data)
    if length is not None:
        return bytes(data[:length])
    data[offset] = CHANGES[how](data[offset])
    return bytes(data)


class MalformedSampleTest(StubCase):
    group = "malformed"

    def setUp(self):
        super().setUp()
        self.base = self.work_folder("files")
        self.source = make_source(self.base)
        self.secret = self.base / "password.txt"
        self.secret.write_text(PASSWORD + "\n")

    def built(self, *options):
        name = "unchecked.exe" if options else "checked.exe"
        return build_sfx(self.base / name, [self.source], "--password-file", self.secret,
                         *options)

    def host_ending(self, program_bytes, case):
        """How the host tool's extract ends: ("unpacked", None), or the
        stage ("start-up" or "run") and the text of its message."""
        scratch = self.work_folder("host " + case)
        program = scratch / "test.exe"
        program.write_bytes(program_bytes)
        done = subprocess.run([str(paths.tool), "extract", str(program), "-d",
                               str(scratch / "target"), "--password-file", str(self.secret)],
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                              timeout=60)
        if done.returncode == 0:
            return "unpacked", None
        text = done.stderr
        aborted = "\n" + TOOL_PREFIX + UNZIP_ABORTED + "\n"
        stage = "run" if text.endswith(aborted) else "start-up"
        if stage == "run":
            text = text[:-len(aborted)]
        # A message of several lines comes on one, after the file's name.
        text = text.removeprefix(TOOL_PREFIX).removeprefix(f"{program}: ")
        return stage, text.rstrip("\n")

    def wine_script(self, program, folder, target, stage):
        """The script for a run that ends at `stage`, and its first events.
        The main dialog is taken as seen by its title once the password
        is given: it and the prompt come up in either order."""
        script = Script().folder(folder).start(program, f'/AUTO "{windows_path(target)}"')
        events = [ev.start()]
        if stage != "start-up":
            script.select(PASSWORD_TITLE).type(PASSWORD_EDIT, PASSWORD).click(OK)
            events += [ev.select(PASSWORD_TITLE), ev.typed(PASSWORD_EDIT, PASSWORD), ev.click(OK)]
        if stage == "unpacked":
            script.expect_exit_without_box()
            return script, events
        if stage == "run":
            script.select(MAIN_TITLE)
            events.append(ev.select(MAIN_TITLE))
        script.expect_box().press("OK").expect_exit()
        return script, events

    def check_case(self, original, case, length, offset, how):
        data = damaged(original, length, offset, how)
        stage, host_text = self.host_ending(data, case)
        folder = self.work_folder(case)
        program = folder / "test.exe"
        program.write_bytes(data)
        target = folder / "target"
        script, events = self.wine_script(program, folder, target, stage)
        run = self.play(script, folder)
        if stage == "unpacked":
            self.assertRun(run, events + [ev.exit(EXIT_CODE)])
            self.assertUnpackedOrRenamed(target, offset is not None)
            ending = "unpacked"
        else:
            shown = next((event["text"] for event in run.events if event["event"] == "box"), "")
            self.assertRun(run, events + [ev.box(DEFAULT_TITLE, shown, "stop", ["OK"]),
                                          ev.press("OK"), ev.exit(EXIT_CODE)])
            ending = message_name(shown, windows_path(target), windows_path(program))
            self.assertIsNotNone(ending, f"not a message of the program: {shown!r}")
            self.assertEqual(ending, message_name(host_text), f"the host tool ended with {host_text!r}")
        outside = {entry.name for entry in folder.iterdir()} - CASE_FILES
        self.assertEqual(outside, set(), "written outside the target folder")
        print(f"  {case}: {stage}, {ending} ({run.seconds:.1f} s)")

    def assertUnpackedOrRenamed(self, target, name_may_change):
        expected = {f"{self.source.name}/{name}": data for name, data in tree(self.source).items()
                    if data is not None}
        written = {name: data for name, data in tree(target).items() if data is not None}
        if written == expected or not name_may_change:
            self.assertEqual(written, expected)
            return
        missing = sorted(data for name, data in expected.items() if written.get(name) != data)
        extra = sorted(data for name, data in written.items() if expected.get(name) != data)
        self.assertTrue(missing == extra or (not missing and extra == [b""]),
                        f"unpacked files differ: {sorted(written)}")

    def run_sample(self, program, variant):
        original = program.read_bytes()
        for case, length, offset, how in sample(regions(program)):
            name = f"{variant}, {case}" + (f", {how}" if how else "")
            with self.subTest(case=name):
                self.check_case(original, name, length, offset, how)

    def test_the_file_as_built(self):
        program = self.built()
        at = regions(program)
        original = program.read_bytes()
        stored_data = at[STORED][2]
        table = [
            ("intact", None, None, None),
            ("cut by one byte", at["size"] - 1, None, None),
            ("cut in the ZIP data", at["zip"] + 100, None, None),
            ("header CRC field", None, at["header"] + HEADER_CRC_OFFSET, "xor ff"),
            ("stored member data", None, stored_data, "xor ff"),
        ]
        for case, length, offset, how in table:
            with self.subTest(case=case):
                self.check_case(original, "as built, " + case, length, offset, how)

    def test_a_file_without_start_up_checks(self):
        self.run_sample(self.built(*UNCHECKED), "unchecked")
