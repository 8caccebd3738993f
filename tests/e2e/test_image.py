"""The stub loaded elsewhere than at the address it was linked for, as
Windows loads it under address space layout randomisation: a copy moved
through its own base relocation table (every address the table names gets
the difference added, and the image base is changed to match) shows its
dialog and unpacks a payload unattended. An address the table missed would
still point into the old place, where nothing is mapped.
"""
import struct
import sys
from pathlib import Path

import events as ev
from dialog_case import DialogCase, make_payload
from driver_script import Script
from rig import paths, windows_path
from sfx_files import build_sfx

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "cmake" / "generators"))
import pe_image as pe  # noqa: E402

# Far from the linked base and free in a 32-bit process under Wine.
MOVED_IMAGE_BASE = 0x10000000


def moved_stub(target):
    """A copy of the stub at target, rebased to MOVED_IMAGE_BASE."""
    image = pe.read_image(paths.stub.read_bytes())
    base_field = image.optional_offset + pe.OPT_IMAGE_BASE
    delta = MOVED_IMAGE_BASE - struct.unpack_from("<I", image.data, base_field)[0]
    for page, entries in pe.relocations(image):
        for kind, offset in entries:
            if kind == pe.REL_HIGHLOW:
                at = image.offset_of(page + offset, 4)
                value = struct.unpack_from("<I", image.data, at)[0]
                struct.pack_into("<I", image.data, at, (value + delta) & 0xFFFFFFFF)
    struct.pack_into("<I", image.data, base_field, MOVED_IMAGE_BASE)
    Path(target).write_bytes(image.data)
    return Path(target)


class ImageTest(DialogCase):
    group = "image"

    def test_rebased_stub_unpacks_unattended(self):
        folder = self.work_folder("rebased")
        source = make_payload(folder)
        target = folder / "target"
        stub = moved_stub(folder / "moved-stub.exe")
        program = build_sfx(folder / "test.exe", [source], "--auto", "--folder",
                            windows_path(target), stub=stub)
        script = Script().folder(folder).start(program).expect_exit_without_box()
        self.assertRun(self.play(script, folder), [ev.start(), ev.exit(0)])
        self.assertUnpacked(source, target / "payload")
