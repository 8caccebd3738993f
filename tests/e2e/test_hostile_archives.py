"""Archives made to hurt the program that unpacks them, run through the
real stub under Wine; each section below is one kind of attack, with its
own files and cases.
"""
import struct
import zlib

import events as ev
from dialog_case import CLOSE, FOLDER, METER, UNZIP, DialogCase, count_box
from rig import windows_path
from sfx_files import build_sfx
from stub_case import main_dialog
from stub_texts import ABORT_QUESTION, DEFAULT_TITLE


# ---- Deflate streams without output -------------------------------------
#
# A member whose deflate stream is hundreds of thousands of empty blocks
# (10 bits each in the fixed code, 5 bytes each stored) makes no output
# until its last block. It must unpack at the inflater's usual speed, and
# the window must stay responsive meanwhile: the cancellation check, which
# otherwise runs after each write, also runs as the input arrives.

EMPTY_FIXED_BLOCKS = 2_000_000    # 2.5 MB of input; tens of seconds when each block cost a table
EMPTY_STORED_BLOCKS = 500_000     # 2.5 MB of input
LONG_EMPTY_BLOCKS = 40_000_000    # 50 MB: seconds under Wine, time to click
LAST_BLOCK_TEXT = b"The data after the empty blocks.\r\n" * 40
AFTER_TEXT = b"A member after the long one.\r\n"
ABORT_BOX = ev.box(DEFAULT_TITLE, ABORT_QUESTION, "question", ["Yes", "No"], default="No")
LONG_WAIT_MS = 120000
DEFLATED = 8
ZIP_VERSION = 20
DOS_TIME, DOS_DATE = 0x6000, 0x5821    # 2024-01-01 12:00


class DeflateBits:
    """Deflate's bit order: values least significant bit first."""

    def __init__(self):
        self.out = bytearray()
        self.value = 0
        self.count = 0

    def put(self, value, bits):
        self.value |= value << self.count
        self.count += bits
        while self.count >= 8:
            self.out.append(self.value & 0xFF)
            self.value >>= 8
            self.count -= 8

    def align(self):
        if self.count:
            self.put(0, 8 - self.count)

    def raw(self, data):
        self.align()
        self.out += data


def empty_blocks_stream(kind, count):
    """count empty blocks of kind ("fixed" or "stored"), then a final
    stored block of LAST_BLOCK_TEXT."""
    bits = DeflateBits()
    if kind == "fixed":
        # BFINAL 0, BTYPE 1, end of block (the 7-bit code 0): 10 bits,
        # so four blocks fill exactly five bytes.
        whole = count - count % 4
        bits.out += b"\x02\x08\x20\x80\x00" * (whole // 4)
        for _ in range(count % 4):
            bits.put(0b010, 3)
            bits.put(0, 7)
    else:
        bits.out += b"\x00\x00\x00\xff\xff" * count
    bits.put(0b001, 3)
    bits.align()
    bits.put(len(LAST_BLOCK_TEXT), 16)
    bits.put(len(LAST_BLOCK_TEXT) ^ 0xFFFF, 16)
    bits.raw(LAST_BLOCK_TEXT)
    return bytes(bits.out)


def write_deflate_zip(path, members):
    """A ZIP archive of (name, raw deflate stream, unpacked data) members."""
    local_part, central_part = bytearray(), bytearray()
    for name, stream, data in members:
        encoded = name.encode("ascii")
        fields = (DEFLATED, DOS_TIME, DOS_DATE, zlib.crc32(data), len(stream), len(data),
                  len(encoded), 0)
        central_part += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, ZIP_VERSION, ZIP_VERSION,
                                    0, *fields, 0, 0, 0, 0, len(local_part)) + encoded
        local_part += struct.pack("<IHHHHHIIIHH", 0x04034B50, ZIP_VERSION, 0, *fields)
        local_part += encoded + stream
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(members), len(members),
                      len(central_part), len(local_part), 0)
    path.write_bytes(bytes(local_part + central_part + end))
    return path


def check_stream(stream):
    """The stream is what zlib, as an oracle, decodes to LAST_BLOCK_TEXT."""
    inflater = zlib.decompressobj(-15)
    return inflater.decompress(stream) == LAST_BLOCK_TEXT and inflater.eof


class OutputLessStreamTest(DialogCase):
    group = "hostile_archives"

    def empty_blocks_program(self, case, kind, count):
        folder = self.work_folder(case)
        stream = empty_blocks_stream(kind, count)
        self.assertTrue(check_stream(stream))
        archive = write_deflate_zip(folder / "empty.zip", [
            ("empty-blocks.txt", stream, LAST_BLOCK_TEXT),
            ("after.txt", zlib.compress(AFTER_TEXT)[2:-4], AFTER_TEXT)])
        program = build_sfx(folder / "test.exe", [], "--zip", archive)
        return folder, program, folder / "target"

    def started_run(self, program, folder, target, wait_ms=None):
        script = (self.dialog_script(program, folder, wait_ms=wait_ms)
                  .type(FOLDER, windows_path(target)).post_click(UNZIP))
        return script, [ev.start(), main_dialog(), ev.typed(FOLDER, windows_path(target)),
                        ev.click(UNZIP)]

    def test_a_member_of_empty_blocks_unpacks(self):
        # Within the driver's usual wait for the closing box.
        table = [("fixed", EMPTY_FIXED_BLOCKS), ("stored", EMPTY_STORED_BLOCKS)]
        for kind, count in table:
            with self.subTest(kind=kind):
                folder, program, target = self.empty_blocks_program(kind, kind, count)
                script, events = self.started_run(program, folder, target)
                script.expect_box().press("OK").click(CLOSE).expect_exit()
                self.assertRun(self.play(script, folder), events + [
                    count_box(2), ev.press("OK"), ev.click(CLOSE), ev.exit(0)])
                self.assertEqual((target / "empty-blocks.txt").read_bytes(), LAST_BLOCK_TEXT)
                self.assertEqual((target / "after.txt").read_bytes(), AFTER_TEXT)

    def test_the_abort_question_during_empty_blocks(self):
        # answer; Yes stops before the stream has made any output
        for answer in ("Yes", "No"):
            with self.subTest(answer=answer):
                folder, program, target = self.empty_blocks_program(
                    "long " + answer, "fixed", LONG_EMPTY_BLOCKS)
                script, events = self.started_run(program, folder, target, LONG_WAIT_MS)
                script.wait_visible(METER).mouse_click(CLOSE).expect_box().press(answer)
                events += [ev.control(METER, "Meter", ""), ev.mouse_click(CLOSE), ABORT_BOX,
                           ev.press(answer)]
                if answer == "No":
                    script.expect_box().press("OK").click(CLOSE)
                    events += [count_box(2), ev.press("OK"), ev.click(CLOSE)]
                script.expect_exit()
                self.assertRun(self.play(script, folder), events + [ev.exit(0)])
                written = (target / "empty-blocks.txt").read_bytes()
                self.assertEqual(written, b"" if answer == "Yes" else LAST_BLOCK_TEXT)
                self.assertEqual((target / "after.txt").exists(), answer == "No")
