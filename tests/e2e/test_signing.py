"""Authenticode-signed self-extractors: signing rewrites the PE checksum and
the certificate table entry and appends the signature behind the ZIP data.
A file built with --crc-from-sections still starts and unpacks under Wine
after signing, and `fardel-sfx info` passes it; without the flag the check
covers those header fields, and the signed file is refused.
"""
import subprocess
import zipfile
import zlib

from code_signing import (aligned, certificate_entry, certificate_entry_field, checksum_field,
                          make_certificate, missing_tools, sign, verify)
from rig import paths
from sfx_files import HEADER_CRC_OFFSET, HEADER_FIELDS, HEADER_MARKER, read_layout
from stub_case import HEADER_CORRUPT_RUN, StubCase
from unattended import UNATTENDED_RUN, tree, unattended_options, unattended_script

SECTIONS = ["--crc-from-sections"]
SIGNATURE_VERIFIED = "Signature verification: ok"
INFO_PASSES, INFO_FAILS = 0, 1
# The optional header fields signing rewrites: (where, length).
REWRITTEN_FIELDS = [(checksum_field, 4), (certificate_entry_field, 8)]


class SigningTest(StubCase):
    group = "signing"

    def setUp(self):
        super().setUp()
        missing = missing_tools()
        if missing:
            self.fail("missing tools (scripts/install-deps.sh installs them): "
                      + ", ".join(missing))

    def signed_file(self, case, *options):
        """A built file of the sample payload and its signed copy."""
        folder = self.work_folder(case)
        target = folder / "unpacked"
        program = self.build(folder, *unattended_options(target), *options, name="plain.exe")
        certificate, key = make_certificate(folder)
        signed = sign(program, folder / "test.exe", certificate, key)
        return folder, program, signed, certificate, target

    def test_signing_rewrites_two_fields_and_appends_the_signature(self):
        for options in ([], SECTIONS):
            with self.subTest(options=options):
                _, program, signed, certificate, _ = self.signed_file(
                    "appends " + " ".join(options), *options)
                before, after = program.read_bytes(), bytearray(signed.read_bytes())
                self.assertIn(SIGNATURE_VERIFIED, verify(signed, certificate))
                table_offset, table_size = certificate_entry(after)
                self.assertEqual((table_offset, table_size),
                                 (aligned(len(before)), len(after) - aligned(len(before))))
                self.assertNotEqual(after[checksum_field(after):][:4],
                                    before[checksum_field(before):][:4])
                for where, length in REWRITTEN_FIELDS:
                    at = where(before)
                    after[at:at + length] = before[at:at + length]
                self.assertEqual(bytes(after[:len(before)]), before)
                self.assertEqual(bytes(after[len(before):table_offset]),
                                 bytes(table_offset - len(before)))
                # The end record stays where the header says; ZIP readers
                # take the signature behind it as trailing data.
                self.assertEqual(read_layout(signed).end_record, read_layout(program).end_record)
                with zipfile.ZipFile(signed) as signed_zip, zipfile.ZipFile(program) as plain:
                    self.assertEqual(signed_zip.namelist(), plain.namelist())
                    self.assertIsNone(signed_zip.testzip())

    def test_a_signed_file_under_wine(self):
        # build options, whether it unpacks (else the header-corrupt box)
        table = [(SECTIONS, True), ([], False)]
        for options, unpacks in table:
            with self.subTest(options=options):
                folder, _, signed, _, target = self.signed_file(
                    "wine " + " ".join(options), *options)
                if unpacks:
                    run = self.play(unattended_script(signed, folder), folder)
                    self.assertRun(run, UNATTENDED_RUN)
                    self.assertEqual(tree(target), tree(folder / "payload"))
                else:
                    run = self.run_answering(signed, folder, "OK")
                    self.assertRun(run, HEADER_CORRUPT_RUN)
                    self.assertFalse(target.exists())

    def test_info_on_a_signed_file(self):
        for options in (SECTIONS, []):
            with self.subTest(options=options):
                _, _, signed, _, _ = self.signed_file("info " + " ".join(options), *options)
                done = subprocess.run([str(paths.tool), "info", str(signed)],
                                      stdout=subprocess.PIPE, text=True)
                code, lines = expected_info(signed.read_bytes(), bool(options))
                for line in lines:
                    self.assertIn(line, done.stdout.splitlines(), done.stdout)
                self.assertEqual(done.returncode, code, done.stdout)


def expected_info(data, from_sections):
    """The exit code and the verdict lines `info` gives the signed file."""
    header = data.find(HEADER_MARKER)
    _, stored, zip_start, _, end, _, _, _ = HEADER_FIELDS.unpack_from(data, header)
    walk = f"walk             ends at the end record at offset {end}"
    if from_sections:
        return INFO_PASSES, [f"EnvelopeCrc      0x{stored:08x} (matches)", walk,
                             "start-up         passes"]
    covered = bytearray(data[:zip_start])
    covered[header + HEADER_CRC_OFFSET:header + HEADER_CRC_OFFSET + 4] = bytes(4)
    actual = zlib.crc32(covered)
    return INFO_FAILS, [
        f"EnvelopeCrc      0x{stored:08x} (does not match)", walk,
        f"problem          EnvelopeCrc 0x{stored:08x} differs from the CRC-32 "
        f"0x{actual:08x} of bytes 0 to {zip_start - 1}",
        "problem          the file was signed after a build without --crc-from-sections: the signature rewrote "
        "the PE checksum and certificate table entry, which the start-up check covers; build with "
        "--crc-from-sections, then sign",
        "start-up         fails"]
