"""Archives made to trick the real stub, run through its main dialog: each
case gives the whole transcript and every file the run leaves below its
target folder.
"""
import struct
import zipfile
import zlib

import events as ev
from dialog_case import CLOSE, FOLDER, UNZIP, DialogCase, count_box
from rig import windows_path
from sfx_files import build_sfx
from stub_case import main_dialog, stop_box
from stub_texts import ZIP64_UNSUPPORTED
from unattended import tree

# ---- Members that reach beyond their records ---------------------------------
# A local header hidden inside another member's data, behind a deflate
# stream that ends early, is never unpacked: the walk goes on at the end
# of each member's compressed size. A ZIP64 member ends the run before its
# file is made.

BOUNDS_INPUT_BLOCK = 2048     # the stub reads member data in blocks of this size
BOUNDS_LOCAL_HEADER = struct.Struct("<IHHHHHIIIHH")
BOUNDS_CENTRAL_HEADER = struct.Struct("<IHHHHHHIIIHHHHHII")
BOUNDS_DOS_TIME, BOUNDS_DOS_DATE = (12 << 11) | (34 << 5) | 28, ((2024 - 1980) << 9) | (3 << 5) | 1
BOUNDS_STORED, BOUNDS_DEFLATED = 0, 8
BOUNDS_SIZE_MARK = 0xFFFFFFFF
BOUNDS_ZIP64_ID = 0x0001
BOUNDS_PLACEHOLDER_ID = 0x9999    # an extra block the builder copies as it is


def bounds_deflate(data):
    encoder = zlib.compressobj(9, zlib.DEFLATED, -15)
    return encoder.compress(data) + encoder.flush()


def bounds_local(name, data, crc, size, method=BOUNDS_STORED):
    name = name.encode()
    return BOUNDS_LOCAL_HEADER.pack(0x04034B50, 20, 0, method, BOUNDS_DOS_TIME, BOUNDS_DOS_DATE, crc,
                                    len(data), size, len(name), 0) + name + data


def bounds_smuggling_zip(real, hidden):
    """real.txt as a short deflate stream, padded to the end of the first
    input block, where the local header of hidden.txt follows inside
    real.txt's compressed size; the central directory lists real.txt."""
    hidden_record = bounds_local("hidden.txt", hidden, zlib.crc32(hidden), len(hidden))
    data = bounds_deflate(real).ljust(BOUNDS_INPUT_BLOCK, b"\0") + hidden_record
    crc = zlib.crc32(real)
    local = bounds_local("real.txt", data, crc, len(real), BOUNDS_DEFLATED)
    name = b"real.txt"
    central = BOUNDS_CENTRAL_HEADER.pack(0x02014B50, 20, 20, 0, BOUNDS_DEFLATED, BOUNDS_DOS_TIME,
                                         BOUNDS_DOS_DATE, crc, len(data), len(real), len(name), 0, 0,
                                         0, 0, 0, 0) + name
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 1, 1, len(central), len(local), 0)
    return local + central + end


def bounds_zip64_member(program, name):
    """Turns member name of a built file into a ZIP64 member: both local
    sizes 0xFFFFFFFF, and its placeholder extra block (of the ZIP64 block's
    length) renamed to the ZIP64 block. The envelope's CRC does not cover
    the ZIP data."""
    with zipfile.ZipFile(program) as archive:
        local = archive.getinfo(name).header_offset
    data = bytearray(program.read_bytes())
    name_length = struct.unpack_from("<H", data, local + 26)[0]
    struct.pack_into("<II", data, local + 18, BOUNDS_SIZE_MARK, BOUNDS_SIZE_MARK)
    extra = local + BOUNDS_LOCAL_HEADER.size + name_length
    assert struct.unpack_from("<H", data, extra)[0] == BOUNDS_PLACEHOLDER_ID
    struct.pack_into("<H", data, extra, BOUNDS_ZIP64_ID)
    program.write_bytes(bytes(data))


class MemberBoundsTest(DialogCase):
    group = "hostile_archives"

    def bounds_run(self, program, folder, target, ending):
        """Unzips into target through the main dialog; ending is the box
        the run ends with."""
        script = (self.dialog_script(program, folder).type(FOLDER, windows_path(target))
                  .click(UNZIP).expect_box().press("OK"))
        events = [ev.start(), main_dialog(), ev.typed(FOLDER, windows_path(target)), ev.click(UNZIP),
                  ending, ev.press("OK")]
        if ending["icon"] == "none":
            script.click(CLOSE)
            events.append(ev.click(CLOSE))
        self.assertRun(self.play(script.expect_exit(), folder), events + [ev.exit(0)])

    def test_a_local_header_inside_a_members_data_is_not_unpacked(self):
        folder = self.work_folder("smuggled member")
        real, hidden = b"the real content\r\n", b"smuggled in\r\n"
        archive = folder / "smuggled.zip"
        archive.write_bytes(bounds_smuggling_zip(real, hidden))
        program = build_sfx(folder / "test.exe", [], "--zip", archive)
        target = folder / "target"
        self.bounds_run(program, folder, target, count_box(1))
        self.assertEqual(tree(target), {"real.txt": real})

    def test_a_zip64_member_is_refused_before_its_file_exists(self):
        folder = self.work_folder("zip64 member")
        archive = folder / "in.zip"
        first, big = b"unpacked before\r\n", b"big " * 200
        with zipfile.ZipFile(archive, "w") as writer:
            writer.writestr("a-first.txt", first)
            info = zipfile.ZipInfo("b-big.bin", (2024, 3, 1, 12, 34, 56))
            info.compress_type = zipfile.ZIP_DEFLATED
            info.extra = struct.pack("<HH", BOUNDS_PLACEHOLDER_ID, 16) + bytes(16)
            writer.writestr(info, big)
        program = build_sfx(folder / "test.exe", [], "--zip", archive)
        bounds_zip64_member(program, "b-big.bin")
        target = folder / "target"
        self.bounds_run(program, folder, target, stop_box(ZIP64_UNSUPPORTED))
        self.assertEqual(tree(target), {"a-first.txt": first})
