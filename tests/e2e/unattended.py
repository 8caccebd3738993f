"""Unattended runs of the real stub and what they leave on disk: a file
built with --auto unpacks into its folder and closes by itself, without a
box (the main dialog comes and goes meanwhile); the tests then compare the
unpacked tree with the source tree, byte for byte.
"""
from pathlib import Path

import events as ev
from driver_script import Script
from rig import windows_path
from stub_case import EXIT_CODE


def unattended_options(target):
    """Build options of a file that unpacks into target by itself."""
    return ["--auto", "--folder", windows_path(target)]


def unattended_script(program, folder, tail=""):
    """Starts the program and waits for its end; a box is a failure."""
    return Script().folder(folder).start(program, tail).expect_exit_without_box()


# The transcript of an unattended run that unpacked without a box.
UNATTENDED_RUN = [ev.start(), ev.exit(EXIT_CODE)]


def tree(root):
    """Every folder and file below root: a folder as "NAME/", a file as its
    name with its bytes; names relative to root, with "/" between parts."""
    root = Path(root)
    found = {}
    for path in sorted(root.rglob("*")):
        name = path.relative_to(root).as_posix()
        if path.is_dir():
            found[name + "/"] = None
        else:
            found[name] = path.read_bytes()
    return found


def make_tree(root, members):
    """Makes the files and folders of a tree as tree() gives it below root;
    returns root."""
    for name, data in members.items():
        path = root / name
        if data is None:
            path.mkdir(parents=True, exist_ok=True)
        else:
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_bytes(data)
    return root
