#!/usr/bin/env python3
"""Runs one group of the e2e suite (a test_GROUP.py module beside this
file), or starts or stops the Wine rig, for CTest or by hand:

  run_e2e.py --source S --host-build H --stub-build B --tool T GROUP
  run_e2e.py ... GROUP --case PATTERN   (one case, or those matching)
  run_e2e.py ... --rig start|stop

Exit code 77 (skipped) when the stub build folder does not exist, 0 when
every case passed, 1 otherwise. Stopping the rig prints the suite's run
time, counted from the rig's start.
"""
import argparse
import importlib
import subprocess
import sys
import time
import unittest
from pathlib import Path

import rig

SKIPPED = 77
SUITE_STARTED = "suite-started"  # in the rig folder: when the rig was started


def arguments():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--source", type=Path, required=True)
    parser.add_argument("--host-build", type=Path, required=True)
    parser.add_argument("--stub-build", type=Path, required=True)
    parser.add_argument("--tool", type=Path, required=True)
    parser.add_argument("--rig", choices=["start", "stop"])
    parser.add_argument("--case", action="append", default=[], metavar="PATTERN",
                        help="run only the cases of the group whose name matches PATTERN "
                             "(a test method or Class.method; * wildcards; a pattern without "
                             "one matches any name that contains it); may be repeated")
    parser.add_argument("group", nargs="?")
    return parser.parse_args()


def control_rig(source, host_build, action):
    """Starts or stops the rig; the stop reports how long the suite took
    since the start."""
    script = source / "scripts" / f"wine-{action}.sh"
    code = subprocess.run([str(script), str(host_build)]).returncode
    stamp = host_build / "e2e-rig" / SUITE_STARTED
    if action == "start":
        stamp.write_text(f"{time.time()}\n")
    elif stamp.exists():
        seconds = time.time() - float(stamp.read_text())
        print(f"e2e suite run time: {seconds:.1f} s ({seconds / 60:.1f} min)")
        stamp.unlink()
    return code


def run_group(group, cases):
    module = importlib.import_module(f"test_{group}")
    loader = unittest.TestLoader()
    if cases:
        loader.testNamePatterns = [case if "*" in case else f"*{case}*" for case in cases]
    suite = loader.loadTestsFromModule(module)
    if cases and suite.countTestCases() == 0:
        print(f"no case of {group} matches {', '.join(cases)}")
        return 1
    result = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(suite)
    return 0 if result.wasSuccessful() else 1


def main():
    args = arguments()
    if not args.stub_build.is_dir():
        print(f"skipped: no stub build folder at {args.stub_build}")
        return SKIPPED
    # Modules hold `paths` by name: fill in the one object, never replace it.
    rig.paths.source = args.source.resolve()
    rig.paths.host_build = args.host_build.resolve()
    rig.paths.stub_build = args.stub_build.resolve()
    rig.paths.tool = args.tool.resolve()
    if args.rig:
        return control_rig(rig.paths.source, rig.paths.host_build, args.rig)
    if not args.group:
        print("name a group or --rig start|stop")
        return 2
    return run_group(args.group, args.case)


if __name__ == "__main__":
    sys.exit(main())
