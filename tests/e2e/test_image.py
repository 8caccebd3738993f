"""The stub loaded elsewhere than at the address it was linked for, as
Windows loads it under address space layout randomisation: a copy moved
through its own base relocation table (every address the table names gets
the difference added, and the image base is changed to match) shows its
dialog and unpacks a payload unattended. An address the table missed would
still point into the old place, where nothing is mapped.

A file built with a version resource of the user's fields, which grows
the stub's code section behind its code, loads and unpacks the same way,
and its resource tree gives those fields to a PE reader.
"""
import shutil
import struct
import subprocess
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
RT_VERSION = 16
US_ENGLISH = 0x409
OBJDUMP = "i686-w64-mingw32-objdump"
VERSION_FIELDS = {
    "ProductName": "Acme Widget Installer \u00c4\u00f6",
    "FileDescription": "Acme Widget setup",
    "CompanyName": "Acme Corporation",
    "LegalCopyright": "\u00a9 2027 Acme Corporation. All rights reserved.",
}
VERSION_OPTIONS = ["--product-name", VERSION_FIELDS["ProductName"], "--description", VERSION_FIELDS["FileDescription"],
                   "--company", VERSION_FIELDS["CompanyName"], "--copyright", VERSION_FIELDS["LegalCopyright"],
                   "--product-version", "2.5.0.17"]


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

    def test_version_resource_of_the_users_fields_loads_and_unpacks(self):
        folder = self.work_folder("version")
        source = make_payload(folder)
        target = folder / "target"
        program = build_sfx(folder / "test.exe", [source], "--auto", "--folder", windows_path(target),
                            *VERSION_OPTIONS)
        stub_size = len(paths.stub.read_bytes())
        image = pe.read_image(program.read_bytes())
        code = image.sections[0]
        self.assertGreater(code.raw_offset + code.raw_size, stub_size)
        self.assertEqual((code.raw_offset + code.raw_size) % 512, 0)
        block = pe.resources(image)[(RT_VERSION, 1, US_ENGLISH)]
        self.assertEqual(pe.version_strings(block),
                         {**VERSION_FIELDS, "FileVersion": "2.5.0.17", "ProductVersion": "2.5.0.17"})
        if shutil.which(OBJDUMP):
            dump = subprocess.run([OBJDUMP, "-p", str(program)], capture_output=True, text=True)
            self.assertEqual((dump.returncode, dump.stderr), (0, ""))
            self.assertIn("Resource Directory", dump.stdout)
        script = Script().folder(folder).start(program).expect_exit_without_box()
        self.assertRun(self.play(script, folder), [ev.start(), ev.exit(0)])
        self.assertUnpacked(source, target / "payload")
