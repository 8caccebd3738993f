"""Authenticode signing of built files for the e2e cases: a self-signed
code-signing certificate made with openssl in a case's work folder, the
signature added by osslsigncode, and the PE fields that signing changes
(the checksum and the certificate table entry of the optional header).
"""
import shutil
import struct
import subprocess
from pathlib import Path

from sfx_files import PE_CHECKSUM_OFFSET, PE_SIGNATURE_OFFSET_FIELD

SIGNER = "/CN=Fardel Test Signer"
CERTIFICATE_DAYS = "2"
# The certificate table is entry 4 of the PE32 data directories, which
# start 96 bytes into the optional header (24 bytes after the signature).
CERTIFICATE_ENTRY_OFFSET = 24 + 96 + 4 * 8
CERTIFICATE_ENTRY = struct.Struct("<II")  # file offset, size
# The signature block starts on an 8-byte boundary behind the file.
CERTIFICATE_ALIGNMENT = 8
SIGNING_TOOLS = ("openssl", "osslsigncode")


class SigningFailed(Exception):
    pass


def missing_tools():
    return [tool for tool in SIGNING_TOOLS if shutil.which(tool) is None]


def _run(*command):
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if done.returncode != 0:
        raise SigningFailed(f"{' '.join(map(str, command))}\n{done.stdout}")
    return done.stdout


def make_certificate(folder):
    """A self-signed code-signing certificate and its key; returns both paths."""
    certificate, key = Path(folder) / "signer.pem", Path(folder) / "signer.key"
    _run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key,
         "-out", certificate, "-days", CERTIFICATE_DAYS, "-subj", SIGNER,
         "-addext", "extendedKeyUsage=codeSigning", "-addext", "keyUsage=digitalSignature")
    return certificate, key


def sign(program, signed, certificate, key):
    """Writes signed, a copy of program with an Authenticode signature."""
    _run("osslsigncode", "sign", "-certs", certificate, "-key", key, "-n", "Fardel test",
         "-h", "sha256", "-in", program, "-out", signed)
    return Path(signed)


def verify(signed, certificate):
    """osslsigncode's verdict on the signature, checked against certificate."""
    return _run("osslsigncode", "verify", "-in", signed, "-CAfile", certificate)


def pe_offset(data):
    return struct.unpack_from("<I", data, PE_SIGNATURE_OFFSET_FIELD)[0]


def checksum_field(data):
    """The file offset of the PE checksum."""
    return pe_offset(data) + PE_CHECKSUM_OFFSET


def certificate_entry_field(data):
    """The file offset of the certificate table entry."""
    return pe_offset(data) + CERTIFICATE_ENTRY_OFFSET


def certificate_entry(data):
    """(offset, size) of the certificate table as the optional header says."""
    return CERTIFICATE_ENTRY.unpack_from(data, certificate_entry_field(data))


def aligned(size):
    return -(-size // CERTIFICATE_ALIGNMENT) * CERTIFICATE_ALIGNMENT
