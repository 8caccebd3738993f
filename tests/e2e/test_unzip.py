"""Unpacking runs through the main dialog of the real stub: a normal run
with its count (box and status line) and the tree on disk with its times,
a second run after the first, the overwrite question with each answer, and
the run's failures: a damaged member (bad CRC), an unsupported method, an
output file that cannot be created.
"""
import struct
import zipfile
import zlib

import events as ev
from dialog_case import (CLOSE, FOLDER, METER, OVERWRITE_CHECK, PAYLOAD_FILES, STATUS, UNZIP,
                         DialogCase, count_box, make_payload, plain_box)
from rig import windows_path
from sfx_files import build_sfx
from stub_case import main_dialog, stop_box
from stub_texts import (BAD_CRC, CANNOT_CREATE, FILES_UNZIPPED, OVERWRITE, UNSUPPORTED_METHOD)

LOCAL_HEADER_SIZE = 30
METHOD_FIELD = 8           # in the local header
UNSUPPORTED = 12
LAST_MEMBER = "payload/readme.txt"   # members follow in byte order of their names
OLD_BYTES = b"an older file\n"


def member_data_offset(program, name):
    """Where the data of a member starts in the built file."""
    with zipfile.ZipFile(program) as archive:
        info = archive.getinfo(name)
    with open(program, "rb") as file:
        file.seek(info.header_offset)
        header = file.read(LOCAL_HEADER_SIZE)
    name_length, extra_length = struct.unpack_from("<HH", header, 26)
    return info.header_offset, info.header_offset + LOCAL_HEADER_SIZE + name_length + extra_length


class UnzipTest(DialogCase):
    group = "unzip"

    def setup_case(self, case, *options):
        folder = self.work_folder(case)
        source = make_payload(folder)
        program = build_sfx(folder / "test.exe", [source], *options)
        target = folder / "target"
        return folder, source, program, target

    def test_a_normal_run_and_a_second_one(self):
        folder, source, program, target = self.setup_case("normal")
        picture = folder / "after-run.png"
        done = FILES_UNZIPPED.format(PAYLOAD_FILES)
        script = (self.dialog_script(program, folder).type(FOLDER, windows_path(target))
                  .click(UNZIP).expect_box().press("OK")
                  .read(STATUS).read(METER).read(UNZIP).read(CLOSE).default()
                  .click(OVERWRITE_CHECK).click(UNZIP).expect_box().press("OK")
                  .read(STATUS).screenshot(picture).click(CLOSE).expect_exit())
        self.assertRun(self.play(script, folder), [
            ev.start(), main_dialog(),
            ev.typed(FOLDER, windows_path(target)),
            ev.click(UNZIP), count_box(PAYLOAD_FILES), ev.press("OK"),
            ev.control(STATUS, "Static", done),
            ev.control(METER, "Meter", "", visible=False),
            ev.control(UNZIP, "Button", "&Unzip"),
            ev.control(CLOSE, "Button", "&Close", default=True),
            ev.default(CLOSE),
            # Again, replacing what the first run wrote without questions.
            ev.click(OVERWRITE_CHECK), ev.click(UNZIP), count_box(PAYLOAD_FILES),
            ev.press("OK"),
            ev.control(STATUS, "Static", done),
            ev.screenshot(1024, 768),
            ev.click(CLOSE), ev.exit(0)])
        self.assertUnpacked(source, target / "payload")

    def test_the_overwrite_question(self):
        # answer, files counted, the run ends the dialog, bytes of the existing file after
        table = [
            ("Yes", PAYLOAD_FILES, False, None),
            ("No", PAYLOAD_FILES - 1, False, OLD_BYTES),
            ("Cancel", None, True, OLD_BYTES),
        ]
        for answer, counted, aborted, left in table:
            with self.subTest(answer=answer):
                folder, source, program, target = self.setup_case(answer)
                existing = target / LAST_MEMBER
                existing.parent.mkdir(parents=True)
                existing.write_bytes(OLD_BYTES)
                script = (self.dialog_script(program, folder).type(FOLDER, windows_path(target))
                          .click(UNZIP).expect_box().press(answer))
                after = [ev.exit(0)]
                if not aborted:
                    script.expect_box().press("OK").click(CLOSE)
                    after = [count_box(counted), ev.press("OK"), ev.click(CLOSE), ev.exit(0)]
                script.expect_exit()
                self.assertRun(self.play(script, folder), [
                    ev.start(), main_dialog(), ev.typed(FOLDER, windows_path(target)),
                    ev.click(UNZIP),
                    plain_box(OVERWRITE.format(windows_path(existing)), ["Yes", "No", "Cancel"]),
                    ev.press(answer)] + after)
                expected = left if left is not None else (source / "readme.txt").read_bytes()
                self.assertEqual(existing.read_bytes(), expected)
                self.assertEqual((target / "payload/docs/notes.txt").read_bytes(),
                                 (source / "docs/notes.txt").read_bytes())

    def run_to_failure(self, program, folder, target, text):
        script = (self.dialog_script(program, folder).type(FOLDER, windows_path(target))
                  .click(UNZIP).expect_box().press("OK").expect_exit())
        self.assertRun(self.play(script, folder), [
            ev.start(), main_dialog(), ev.typed(FOLDER, windows_path(target)),
            ev.click(UNZIP), stop_box(text), ev.press("OK"), ev.exit(0)])

    def test_a_damaged_member(self):
        folder, source, program, target = self.setup_case("crc", "--level", "0")
        _, data = member_data_offset(program, LAST_MEMBER)
        original = (source / "readme.txt").read_bytes()
        damaged = bytearray(original)
        damaged[5] ^= 0xFF
        with open(program, "r+b") as file:
            file.seek(data + 5)
            file.write(damaged[5:6])
        output = target / LAST_MEMBER
        self.run_to_failure(program, folder, target, BAD_CRC.format(
            windows_path(output), zlib.crc32(bytes(damaged)), zlib.crc32(original)))
        # The whole member stays on disk, with the member's time.
        self.assertEqual(output.read_bytes(), bytes(damaged))
        self.assertLess(abs(output.stat().st_mtime - (source / "readme.txt").stat().st_mtime), 2)

    def test_an_unsupported_method(self):
        folder, source, program, target = self.setup_case("method")
        header, _ = member_data_offset(program, LAST_MEMBER)
        with open(program, "r+b") as file:
            file.seek(header + METHOD_FIELD)
            file.write(struct.pack("<H", UNSUPPORTED))
        self.run_to_failure(program, folder, target, UNSUPPORTED_METHOD)
        self.assertEqual((target / LAST_MEMBER).read_bytes(), b"")

    def test_an_output_file_that_cannot_be_created(self):
        folder, source, program, target = self.setup_case("create", "--overwrite")
        blocking = target / LAST_MEMBER
        blocking.mkdir(parents=True)
        self.run_to_failure(program, folder, target, CANNOT_CREATE.format(windows_path(blocking)))
        self.assertTrue(blocking.is_dir())
