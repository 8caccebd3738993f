"""The base of every e2e test case: a fresh work folder per case, and an
assertion that compares a driver run's whole transcript with the expected
events, showing both in full when they differ.
"""
import json
import re
import unittest

from rig import fresh_folder, missing_parts, paths, play


class E2eCase(unittest.TestCase):
    maxDiff = None
    group = "e2e"

    def needed_parts(self):
        """Files the group cannot run without; a subclass may add to them."""
        return [paths.driver]

    def setUp(self):
        missing = missing_parts(*self.needed_parts())
        if missing:
            self.fail("missing parts of the build: " + ", ".join(missing))

    def work_folder(self, case):
        """An empty folder for one case (a test or one row of its table)."""
        name = re.sub(r"[^A-Za-z0-9_.-]+", "_", case)
        return fresh_folder(self.group, self._testMethodName, name)

    def assertRun(self, run, expected, passed=True):
        """The run's transcript is exactly `expected`; the driver's result
        says whether every step went as the script expected."""
        shown = "\n".join(json.dumps(event) for event in run.events)
        self.assertEqual(run.events, expected,
                         f"transcript:\n{shown}\ndriver output:\n{run.output}")
        self.assertEqual(run.exit_code == 0, passed,
                         f"driver exit code {run.exit_code}\ndriver output:\n{run.output}")

    def play(self, script, folder, code_page=None):
        return play(script, folder, code_page)
