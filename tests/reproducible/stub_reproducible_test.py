#!/usr/bin/env python3
"""Builds the stub twice from the same tree and compares the two images.

Usage: stub_reproducible_test.py --source SRC --work W --cmake C

The MinGW build is configured and sfxstub.exe built in two fresh folders
of different names and path lengths under W, one after the other, so that
a build path or a build time that reaches the image makes them differ.
info compares a file's stub with the shipped one byte for byte, which
means something only when a build from the same tree gives the same bytes.
Exit code 0 when the images are equal, 1 when they differ or a build
fails, 77 (skipped) without the MinGW-w64 i686 compiler.
"""
import argparse
import shutil
import subprocess
import sys
from pathlib import Path

SKIPPED = 77
COMPILER = "i686-w64-mingw32-g++"
FOLDERS = ("first", "second-build-folder")
SHOWN_DIFFERENCES = 16


def build_stub(args, folder):
    for command in ([args.cmake, "-S", args.source, "-B", folder,
                     f"-DCMAKE_TOOLCHAIN_FILE={args.source / 'cmake/mingw-i686.cmake'}",
                     "-DCMAKE_BUILD_TYPE=MinSizeRel"],
                    [args.cmake, "--build", folder, "--target", "sfxstub", "-j4"]):
        done = subprocess.run([str(part) for part in command], stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, text=True)
        if done.returncode != 0:
            print(f"{' '.join(map(str, command))} gave {done.returncode}:\n{done.stdout}")
            return None
    return (folder / "sfxstub.exe").read_bytes()


def differences(first, second):
    """The offsets where the images differ, the first few of them."""
    found = [at for at in range(min(len(first), len(second))) if first[at] != second[at]]
    return found[:SHOWN_DIFFERENCES]


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    for name in ("--source", "--work", "--cmake"):
        parser.add_argument(name, type=Path, required=True)
    args = parser.parse_args()
    if shutil.which(COMPILER) is None:
        print(f"skipped: no {COMPILER} (scripts/install-deps.sh installs it)")
        return SKIPPED
    shutil.rmtree(args.work, ignore_errors=True)
    images = []
    for name in FOLDERS:
        image = build_stub(args, args.work / name)
        if image is None:
            return 1
        images.append(image)
    first, second = images
    if first != second:
        print(f"the two builds differ: {len(first)} and {len(second)} bytes, "
              f"first differences at offsets {[hex(at) for at in differences(first, second)]}")
        return 1
    print(f"both builds give the same {len(first)} bytes")
    shutil.rmtree(args.work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
