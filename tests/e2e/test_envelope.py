"""The envelope checks of the real stub at start-up: a changed byte in
the image or the trailer is refused with the header-corrupt box, the
section-table start of the check lets header changes pass, the ZIP data
is not checked at start-up, and a missing end record is reported.
"""
from sfx_files import (HEADER_CRC_OFFSET, PE_CHECKSUM_OFFSET, PE_TIMESTAMP_OFFSET, cut, damage,
                       read_layout)
from stub_case import HEADER_CORRUPT_RUN, DIALOG_RUN, StubCase, refused
from stub_texts import ZIP_DAMAGED

CHECKED_FROM_SECTIONS = ["--crc-from-sections"]
FOLDER = ["--folder", "C:\\Unpacked Here"]
DOS_STUB_TEXT = 0x50  # inside "This program cannot be run in DOS mode"


# Where a byte is changed, given the file's layout.
PLACES = {
    "DOS stub": lambda layout: DOS_STUB_TEXT,
    "PE time stamp": lambda layout: layout.pe_offset + PE_TIMESTAMP_OFFSET,
    "PE checksum": lambda layout: layout.pe_offset + PE_CHECKSUM_OFFSET,
    "section padding": lambda layout: layout.slack_byte(),
    "stored CRC": lambda layout: layout.header_offset + HEADER_CRC_OFFSET,
    "trailer": lambda layout: layout.trailer_start + 3,
    "ZIP data": lambda layout: layout.zip_start + 20,
}


class EnvelopeTest(StubCase):
    group = "envelope"

    def test_a_changed_byte(self):
        # build options, where the byte changes, expected run
        table = [
            ([], "DOS stub", HEADER_CORRUPT_RUN),
            ([], "PE time stamp", HEADER_CORRUPT_RUN),
            ([], "PE checksum", HEADER_CORRUPT_RUN),
            ([], "section padding", HEADER_CORRUPT_RUN),
            ([], "stored CRC", HEADER_CORRUPT_RUN),
            ([], "trailer", HEADER_CORRUPT_RUN),
            ([], "ZIP data", DIALOG_RUN),
            (CHECKED_FROM_SECTIONS, "DOS stub", DIALOG_RUN),
            (CHECKED_FROM_SECTIONS, "PE time stamp", DIALOG_RUN),
            (CHECKED_FROM_SECTIONS, "PE checksum", DIALOG_RUN),
            (CHECKED_FROM_SECTIONS, "section padding", HEADER_CORRUPT_RUN),
            (CHECKED_FROM_SECTIONS, "trailer", HEADER_CORRUPT_RUN),
            (CHECKED_FROM_SECTIONS, "ZIP data", DIALOG_RUN),
            (["--no-crc"], "section padding", DIALOG_RUN),
            (["--no-crc"], "trailer", DIALOG_RUN),
        ]
        for options, place, expected in table:
            with self.subTest(options=options, place=place):
                folder = self.work_folder(" ".join(options + [place]))
                program = self.build(folder, *FOLDER, *options)
                damage(program, PLACES[place](read_layout(program)))
                self.assertRun(self.run_until_end(program, folder, expected), expected)

    def test_the_end_record(self):
        # build options, how the file is spoiled, expected run
        table = [
            ([], "cut inside the end record", lambda p, l: cut(p, l.end_signature + 2),
             refused(ZIP_DAMAGED)),
            ([], "cut inside the ZIP data", lambda p, l: cut(p, l.zip_start + 10),
             refused(ZIP_DAMAGED)),
            ([], "end signature changed", lambda p, l: damage(p, l.end_signature),
             refused(ZIP_DAMAGED)),
            (["--no-end-check"], "cut inside the end record",
             lambda p, l: cut(p, l.end_signature + 2), DIALOG_RUN),
        ]
        for options, name, spoil, expected in table:
            with self.subTest(options=options, spoil=name):
                folder = self.work_folder(" ".join(options + [name]))
                program = self.build(folder, *options)
                spoil(program, read_layout(program))
                self.assertRun(self.run_until_end(program, folder, expected), expected)

    def run_until_end(self, program, folder, expected):
        """Closes the main dialog when that is expected, else answers OK."""
        if expected == DIALOG_RUN:
            return self.run_to_dialog(program, folder)
        return self.run_answering(program, folder, "OK")
