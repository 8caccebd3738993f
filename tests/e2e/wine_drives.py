"""Drive letters of the rig's Wine prefix for the fault cases: a small
memory file system mounted on a host folder and given a letter (a
dosdevices link), so that a target folder fills up for real, and a letter
that names no drive at all.
"""
import subprocess
from pathlib import Path

from rig import paths

FULL_DRIVE_SIZE = "256k"


def dosdevices():
    return paths.host_build / "wineprefix" / "dosdevices"


def unused_letter():
    """A drive letter with no entry in the prefix (searched from R on)."""
    for letter in "RSTUVWXY":
        if not any((dosdevices() / f"{letter.lower()}:{tail}").is_symlink()
                   for tail in ("", ":")):
            return letter
    raise AssertionError("every drive letter from R to Y is taken")


def mount_small_drive(folder):
    """Mounts a tmpfs of FULL_DRIVE_SIZE on folder; the reason when it
    cannot be done (not root, no mount), else None."""
    Path(folder).mkdir(parents=True, exist_ok=True)
    done = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={FULL_DRIVE_SIZE},mode=0777",
                           "tmpfs", str(folder)],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return None if done.returncode == 0 else f"cannot mount a tmpfs: {done.stdout.strip()}"


def unmount(folder):
    subprocess.run(["umount", str(folder)], stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


def map_drive(letter, folder):
    """Gives the host folder the drive letter (starting the rig first, as
    the prefix may not exist yet); returns the link to remove."""
    if not dosdevices().is_dir():
        subprocess.run([str(paths.source / "scripts" / "wine-start.sh"), str(paths.host_build)],
                       stdout=subprocess.DEVNULL, check=True)
    link = dosdevices() / f"{letter.lower()}:"
    link.unlink(missing_ok=True)
    link.symlink_to(Path(folder).resolve())
    return link
