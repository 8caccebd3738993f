"""The stub's icon: one 32 x 32, 16-colour image in a well-formed .ico."""

import os
import struct
import subprocess
import sys
import tempfile
import unittest

import gen_icon

SOURCE_DIR = os.environ.get("FARDEL_SOURCE_DIR",
                            os.path.join(os.path.dirname(__file__), "..", ".."))
GENERATOR = os.path.join(SOURCE_DIR, "cmake", "generators", "gen_icon.py")

ICON_BYTES = 766          # directory 6 + entry 16 + header 40 + palette 64 + 512 + 128
IMAGE_OFFSET = 22
COLOUR_BITS_OFFSET = IMAGE_OFFSET + 40 + 64
MASK_OFFSET = COLOUR_BITS_OFFSET + 512


class IconFile(unittest.TestCase):
    def setUp(self):
        self.icon = gen_icon.icon_file()

    def test_directory_entry_and_header(self):
        self.assertEqual(len(self.icon), ICON_BYTES)
        self.assertEqual(struct.unpack_from("<HHH", self.icon, 0), (0, 1, 1))
        self.assertEqual(struct.unpack_from("<BBBBHHII", self.icon, 6),
                         (32, 32, 16, 0, 1, 4, ICON_BYTES - IMAGE_OFFSET, IMAGE_OFFSET))
        self.assertEqual(struct.unpack_from("<IiiHHIIiiII", self.icon, IMAGE_OFFSET),
                         (40, 32, 64, 1, 4, 0, 640, 0, 0, 0, 0))

    def pixel(self, x, y):
        """Palette index and mask bit of picture pixel (x, y), y from the top."""
        row = 31 - y                                   # stored bottom-up
        byte = self.icon[COLOUR_BITS_OFFSET + row * 16 + x // 2]
        index = byte >> 4 if x % 2 == 0 else byte & 0x0F
        mask = self.icon[MASK_OFFSET + row * 4 + x // 8] >> (7 - x % 8) & 1
        return index, mask

    def test_pixels_and_mask_follow_the_picture(self):
        rows = gen_icon.PICTURE.splitlines()
        cases = [(0, 0), (2, 13), (3, 14), (10, 20), (25, 15), (10, 4), (31, 31)]
        for x, y in cases:
            character = rows[y][x]
            with self.subTest(x=x, y=y, character=character):
                index, mask = self.pixel(x, y)
                self.assertEqual(index, gen_icon.COLOURS[character][0])
                self.assertEqual(mask, 1 if character == "." else 0)

    def test_transparent_pixels_are_black_under_a_set_mask(self):
        index, mask = self.pixel(0, 0)
        self.assertEqual((index, mask), (0, 1))
        palette = self.icon[IMAGE_OFFSET + 40:IMAGE_OFFSET + 40 + 4]
        self.assertEqual(palette, bytes(4))

    def test_resource_script_names_the_icon_as_resource_1(self):
        with tempfile.TemporaryDirectory() as folder:
            icon = os.path.join(folder, "fardel.ico")
            script = os.path.join(folder, "fardel_icon.rc")
            subprocess.run([sys.executable, "-B", GENERATOR, "--icon", icon, "--rc", script],
                           check=True)
            with open(script) as rc:
                lines = [line for line in rc.read().splitlines() if not line.startswith("//")]
            with open(icon, "rb") as written:
                self.assertEqual(written.read(), self.icon)
        self.assertEqual(lines, [f'1 ICON "{icon}"'])


if __name__ == "__main__":
    unittest.main()
