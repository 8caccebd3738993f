"""A file the stub cannot replace: without write permission, and when the
suite runs as root (who writes such files anyway) also immutable
(chattr +i) until the case undoes it.
"""
import os
import subprocess

READ_ONLY = 0o444


def running_as_root():
    return os.geteuid() == 0


def make_unwritable(path):
    """Makes path unwritable; returns the function that undoes it."""
    path.chmod(READ_ONLY)
    if running_as_root():
        subprocess.run(["chattr", "+i", str(path)], check=True)

    def undo():
        if running_as_root():
            subprocess.run(["chattr", "-i", str(path)], check=False)
        path.chmod(0o644)
    return undo
