#!/usr/bin/env python3
"""Checks that the product's includes run one way, from each folder down to
the folders below it:

  platform -> common -> stream -> inflate -> archive -> ui -> startup -> tools

A folder may include its own headers and those of any folder below it;
an include of a folder above its own, or a loop between folders, fails the
check. Sub-folders belong to their top folder (platform/posix is platform,
ui/host is ui). Includes of files outside the product folders (system
headers, generated headers such as message_data.h) are not looked at.

Inside tools/fardel-sfx the same holds for the tool's own layers, its
folders (tools/fardel-sfx/README.md):

  shared -> read -> unpack -> info -> build -> cli

and, within a folder too, no file may reach itself through includes (a
file's .h and .cpp count as one). A source of the tool outside these
folders fails the check.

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
TOOL = "tools/fardel-sfx"
TOOL_LAYERS = ["shared", "read", "unpack", "info", "build", "cli"]
TOOL_RANK = {folder: rank for rank, folder in enumerate(TOOL_LAYERS)}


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


def tool_layer(path):
    """The tool's layer of path (a folder of TOOL_LAYERS, or None when path
    lies elsewhere in the tool); "" when path is not the tool's."""
    if not path.startswith(TOOL + "/"):
        return ""
    parts = path[len(TOOL) + 1:].split("/")
    return parts[0] if len(parts) == 2 and parts[0] in TOOL_RANK else None


def unit(path):
    """A file and its header as one: the path without its suffix."""
    return os.path.splitext(path)[0]


def find_loops(edges):
    """Every loop of a graph, each as a list of its nodes."""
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
    tool_edges, unit_edges, misplaced, tool_files, tool_count = {}, {}, [], 0, 0
    for path in product_files(root):
        files += 1
        source = top_folder(path)
        layer = tool_layer(path)
        if layer is None:
            misplaced.append(f"{path}: a source of the tool outside its layers ({', '.join(TOOL_LAYERS)})")
        elif layer:
            tool_files += 1
        for number, included in includes(root, path):
            target = top_folder(included)
            if target not in RANK:
                continue
            count += 1
            if target != source:
                edges.setdefault(source, set()).add(target)
            if RANK[target] > RANK[source]:
                upward.append(f"{path}:{number}: {source} includes {included}, from the layer above")
            target_layer = tool_layer(included)
            if not layer or not target_layer:
                if layer and target_layer is None:
                    misplaced.append(f"{path}:{number}: includes {included}, outside the tool's layers")
                continue
            tool_count += 1
            if unit(included) != unit(path):
                unit_edges.setdefault(unit(path), set()).add(unit(included))
            if target_layer != layer:
                tool_edges.setdefault(layer, set()).add(target_layer)
            if TOOL_RANK[target_layer] > TOOL_RANK[layer]:
                upward.append(f"{path}:{number}: {layer} includes {included}, from the tool's layer above")
    loops = find_loops(edges)
    tool_loops = find_loops(tool_edges)
    unit_loops = find_loops(unit_edges)
    print(f"layers: {' -> '.join(LAYERS)}")
    print(f"{files} files, {count} includes of product headers")
    for folder in LAYERS:
        below = sorted(edges.get(folder, ()), key=RANK.get)
        print(f"  {folder}: includes {', '.join(below) if below else 'nothing outside itself'}")
    print(f"tool layers ({TOOL}): {' -> '.join(TOOL_LAYERS)}")
    print(f"{tool_files} files, {tool_count} includes of the tool's headers")
    for folder in TOOL_LAYERS:
        below = sorted(tool_edges.get(folder, ()), key=TOOL_RANK.get)
        print(f"  {folder}: includes {', '.join(below) if below else 'nothing outside itself'}")
    for line in misplaced + upward:
        print(line)
    for loop in loops + tool_loops:
        print("loop: " + " -> ".join(loop))
    for loop in unit_loops:
        print("loop of files: " + " -> ".join(name[len(TOOL) + 1:] for name in loop))
    failures = len(misplaced) + len(upward)
    if failures or loops or tool_loops or unit_loops:
        print(f"FAILED: {failures} includes from a layer above or outside the layers, "
              f"{len(loops) + len(tool_loops)} loops between folders, {len(unit_loops)} between files")
        return 1
    print("passed: every include runs down, no loop between folders or files")
    return 0


if __name__ == "__main__":
    sys.exit(main())
