#!/usr/bin/env python3
"""Checks that the product's includes run one way, from each folder down to
the folders below it:

  platform -> common -> stream -> inflate -> archive -> ui -> startup -> tools

A folder may include its own headers and those of any folder below it;
an include of a folder above its own, or a loop between folders, fails the
check. Sub-folders belong to their top folder (platform/posix is platform,
ui/host is ui). Includes of files outside the product folders (system
headers, generated headers such as message_data.h) are not looked at.

Usage: include-layers.py [SOURCE_DIR]   (default: the tree this script is in)
Exit code 0 when every include runs down, 1 otherwise.
"""
import os
import re
import sys

LAYERS = ["platform", "common", "stream", "inflate", "archive", "ui", "startup", "tools"]
RANK = {folder: rank for rank, folder in enumerate(LAYERS)}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCE_SUFFIXES = (".cpp", ".h")


def product_files(root):
    for folder in LAYERS:
        for directory, _, names in os.walk(os.path.join(root, folder)):
            for name in sorted(names):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(directory, name), root)


def includes(root, path):
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
        for number, line in enumerate(source, 1):
            match = INCLUDE.match(line)
            if match:
                yield number, match.group(1)


def top_folder(path):
    return path.split("/", 1)[0]


def find_loops(edges):
    """Every loop of the folder graph, each as a list of folders."""
    loops, state = [], {}

    def visit(folder, trail):
        state[folder] = "open"
        for target in sorted(edges.get(folder, ())):
            if state.get(target) == "open":
                loops.append(trail[trail.index(target):] + [target])
            elif target not in state:
                visit(target, trail + [target])
        state[folder] = "done"

    for folder in sorted(edges):
        if folder not in state:
            visit(folder, [folder])
    return loops


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    root = os.path.abspath(root)
    edges, upward, files, count = {}, [], 0, 0
    for path in product_files(root):
        files += 1
        source = top_folder(path)
        for number, included in includes(root, path):
            target = top_folder(included)
            if target not in RANK:
                continue
            count += 1
            if target != source:
                edges.setdefault(source, set()).add(target)
            if RANK[target] > RANK[source]:
                upward.append(f"{path}:{number}: {source} includes {included}, from the layer above")
    loops = find_loops(edges)
    print(f"layers: {' -> '.join(LAYERS)}")
    print(f"{files} files, {count} includes of product headers")
    for folder in LAYERS:
        below = sorted(edges.get(folder, ()), key=RANK.get)
        print(f"  {folder}: includes {', '.join(below) if below else 'nothing outside itself'}")
    for line in upward:
        print(line)
    for loop in loops:
        print("loop: " + " -> ".join(loop))
    if upward or loops:
        print(f"FAILED: {len(upward)} includes from a layer above, {len(loops)} loops")
        return 1
    print("passed: every include runs down, no loop between folders")
    return 0


if __name__ == "__main__":
    sys.exit(main())
