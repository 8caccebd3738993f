#!/usr/bin/env python3
"""The unpacking layout of the linked fardel-sfx holds every file it names.

cmake/unpacking_layout.ld.in gathers the code that extract and test run
into the output section .text.unpacking, by patterns of object files:
the start-up objects, the tool's main, the core's library, the folder of
the unpacking tool objects and a few members of the C++ and compiler
runtime libraries. A pattern whose file has gone (renamed, moved, or no
longer linked from the runtime) matches nothing, and the linker says
nothing about it: this test reads the link map and fails for every
pattern that placed no code, and for every unpacking tool file
(FARDEL_UNPACKING_TOOL_FILES of cmake/host.cmake) whose object placed no
code there.

Usage: unpacking_layout_test.py --map MAP --script LINKER_SCRIPT
           [--tool-file NAME]... [--no-layout]
--no-layout: the build links without the layout (the sanitizers'); the
test is then reported as skipped (77).
"""

import argparse
import re
import sys

SKIPPED = 77
TEXT_SECTION = ".text.unpacking"
# A pattern line of the script, and of the map, for the text section.
TEXT_PATTERN = re.compile(r"^\s*(\*\S+)\(\.text \.text\.\*\)\s*$")
# Any pattern line of the map's text section (the start-up code's and
# .fini's too), where the sections of the pattern before it end.
ANY_PATTERN = re.compile(r"^\s*(?:KEEP \()?\*(?!fill\*)\S*\(")
# An input section placed in the map: an optional section name, its
# address and size, and the file it comes from.
INPUT_SECTION = re.compile(r"^ (?:\S+)?\s+0x[0-9a-f]+\s+0x([0-9a-f]+)\s+(\S.*\S)\s*$")


def script_patterns(path):
    """The text patterns of the linker script, in order."""
    with open(path, encoding="utf-8") as script:
        return [m.group(1) for m in map(TEXT_PATTERN.match, script) if m]


def placed_code(path):
    """{pattern: [(file, size)]} of the input sections the map places in
    the text section, by the pattern that placed them."""
    placed, pattern, inside = {}, None, False
    with open(path, encoding="utf-8", errors="replace") as link_map:
        for line in link_map:
            line = line.rstrip("\n")
            if not inside:
                inside = line == TEXT_SECTION
                continue
            if line and not line[0].isspace():
                break   # the next output section
            if ANY_PATTERN.match(line):
                match = TEXT_PATTERN.match(line)
                pattern = match.group(1) if match else None
                if pattern is not None:
                    placed.setdefault(pattern, [])
                continue
            match = INPUT_SECTION.match(line)
            if match and pattern is not None:
                placed[pattern].append((match.group(2), int(match.group(1), 16)))
    return placed


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--map", required=True)
    parser.add_argument("--script", required=True)
    parser.add_argument("--tool-file", action="append", default=[])
    parser.add_argument("--no-layout", action="store_true")
    args = parser.parse_args()
    if args.no_layout:
        print("skipped: this build links fardel-sfx without the unpacking layout")
        return SKIPPED

    patterns = script_patterns(args.script)
    placed = placed_code(args.map)
    failures = []
    if not patterns:
        failures.append(f"{args.script}: no patterns for {TEXT_SECTION}")
    if not placed:
        failures.append(f"{args.map}: no {TEXT_SECTION} section")
    for pattern in patterns:
        if not any(size > 0 for _, size in placed.get(pattern, [])):
            failures.append(f"{pattern}: names no file that placed code in {TEXT_SECTION}")
    files = [file for sections in placed.values() for file, size in sections if size > 0]
    for name in args.tool_file:
        object_name = f"/tools/fardel-sfx/{name}.cpp.o"
        if not any("fardel_unpacking_tool.dir" in file and file.endswith(object_name) for file in files):
            failures.append(f"tools/fardel-sfx/{name}.cpp: no code of it in {TEXT_SECTION}")

    for failure in failures:
        print(f"FAIL: {failure}")
    if failures:
        return 1
    print(f"{len(patterns)} patterns and {len(args.tool_file)} tool files place code in {TEXT_SECTION}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
