"""The Win32 file layer's rules for a file in the way, on the layer's own
code (tests/platform/file_rules_test.cpp) under Wine: the attributes a
replacement asks for (the hidden and system bits of the file there, else
normal), which files are replaced (hidden, system, both, normal, none)
and which is not (read-only); and, from a relay trace of the program, the
attributes argument each replacement passes to CreateFileW, which Wine
itself does not check (Windows refuses normal attributes over a hidden or
system file).
"""
import re

import relay_trace
from e2e_case import E2eCase
from read_only import make_unwritable
from rig import paths, run_in_rig, windows_path

RUN_SECONDS = 60
CLOSING_LINE = re.compile(r"^(\d+) passed, (\d+) failed$", re.MULTILINE)
OLD_TEXT = b"old"
READ_WRITE = 0xC0000000
SHARE_READ_WRITE = 0x3
CREATE_ALWAYS = 2
# File, the attributes argument of its replacement.
REPLACEMENTS = [
    ("hidden.txt", 0x00000002),
    ("system.txt", 0x00000004),
    ("hidden-system.txt", 0x00000006),
    ("read-only.txt", 0x00000080),
    ("normal.txt", 0x00000080),
    ("missing.txt", 0x00000080),
]


def rules_program():
    return paths.stub_build / "tests" / "platform" / "file_rules_test.exe"


class PlatformFilesTest(E2eCase):
    group = "platform_files"

    def needed_parts(self):
        return [rules_program()]

    def run_rules(self, case, *variables):
        """Runs the program in a fresh folder holding the read-only file;
        returns (exit code, its output, the folder)."""
        folder = self.work_folder(case)
        files = folder / "files"
        files.mkdir()
        read_only = files / "read-only.txt"
        read_only.write_bytes(OLD_TEXT)
        self.addCleanup(make_unwritable(read_only))
        log = folder / "output.txt"
        code = run_in_rig("env", *variables, "wine", rules_program(), windows_path(files),
                          timeout=RUN_SECONDS, log=log)
        return code, log.read_text(errors="replace"), files

    def test_the_rules_for_a_file_in_the_way(self):
        code, output, files = self.run_rules("rules")
        closing = CLOSING_LINE.findall(output)
        self.assertEqual(len(closing), 1, output)
        checked, failed = map(int, closing[0])
        self.assertEqual((code, failed), (0, 0), output)
        self.assertGreater(checked, 0, output)
        self.assertNotIn("FAILED", output)
        for name, _ in REPLACEMENTS:
            replaced = "not created" if name == "read-only.txt" else "created"
            self.assertIn(f"ok {name}: {replaced}, expected {replaced}", output)
        self.assertEqual((files / "read-only.txt").read_bytes(), OLD_TEXT)

    def test_the_attributes_create_file_is_given(self):
        code, trace, files = self.run_rules("relay trace", "WINEDEBUG=" + relay_trace.RELAY)
        self.assertEqual(code, 0, trace[-2000:])
        replacements = {}
        for call in relay_trace.calls(trace, {"CreateFileW"}):
            access, sharing, creation = (relay_trace.number(call.arguments[index])
                                         for index in (1, 2, 4))
            if (access, sharing, creation) == (READ_WRITE, SHARE_READ_WRITE, CREATE_ALWAYS):
                name = relay_trace.text(call.arguments[0]).rsplit("\\", 1)[-1]
                replacements.setdefault(name, []).append(relay_trace.number(call.arguments[5]))
        self.assertEqual(replacements, {name: [attributes] for name, attributes in REPLACEMENTS})
