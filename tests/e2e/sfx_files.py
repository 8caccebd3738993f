"""Self-extracting files for the e2e cases: building them with the host
tool, finding their regions (PE headers, sections, the embedded header,
trailer, ZIP data), and damaging them on purpose.
"""
import struct
import subprocess
from dataclasses import dataclass
from pathlib import Path

from rig import paths

HEADER_MARKER = b"XQT\x01sfx\x02"
# The leading fields of the embedded header record.
HEADER_FIELDS = struct.Struct("<8sIIIIIII")  # marker, crc, zip, trailer, end, total, flags
HEADER_CRC_OFFSET = 8
END_SIGNATURE = b"PK\x05\x06"
PE_SIGNATURE_OFFSET_FIELD = 0x3C
PE32_HEADERS_SIZE = 248  # signature, file header, optional header
PE_TIMESTAMP_OFFSET = 8  # from the PE signature
PE_CHECKSUM_OFFSET = 24 + 64
SECTION_ENTRY = struct.Struct("<8sIIII")  # name, virtual size, address, raw size, raw offset


class ToolFailed(Exception):
    pass


def build_sfx(output, inputs, *options, stub=None):
    """Runs `fardel-sfx build`; returns the output path."""
    command = [str(paths.tool), "build", "-q", "-o", str(output),
               "--stub", str(stub or paths.stub), *map(str, options), *map(str, inputs)]
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if done.returncode != 0:
        raise ToolFailed(f"{' '.join(command)}\n{done.stdout}")
    return Path(output)


def sample_inputs(folder):
    """A small folder of members to pack; returns the paths to pass."""
    source = Path(folder) / "payload"
    (source / "docs").mkdir(parents=True, exist_ok=True)
    (source / "readme.txt").write_text("A small file to unpack.\n" * 20)
    (source / "docs" / "notes.txt").write_text("Notes.\n")
    return [source / "readme.txt", source / "docs"]


@dataclass
class Section:
    name: str
    virtual_size: int
    raw_size: int
    raw_offset: int


@dataclass
class Layout:
    pe_offset: int
    section_table: int
    sections: list
    header_offset: int
    zip_start: int
    trailer_start: int
    end_record: int      # as the header says; 0 when not checked
    end_signature: int   # where the end record really is

    def slack_byte(self):
        """A byte in a section's file padding: loaded, never used."""
        for section in self.sections:
            if section.virtual_size < section.raw_size:
                return section.raw_offset + section.raw_size - 1
        raise AssertionError("no section has padding")


def read_layout(path):
    data = Path(path).read_bytes()
    pe_offset = struct.unpack_from("<I", data, PE_SIGNATURE_OFFSET_FIELD)[0]
    section_count = struct.unpack_from("<H", data, pe_offset + 6)[0]
    table = pe_offset + PE32_HEADERS_SIZE
    sections = []
    for index in range(section_count):
        name, vsize, _, rsize, roffset = SECTION_ENTRY.unpack_from(data, table + 40 * index)
        sections.append(Section(name.rstrip(b"\0").decode(), vsize, rsize, roffset))
    header = data.find(HEADER_MARKER)
    if header < 0:
        raise AssertionError(f"{path} holds no header marker")
    _, _, zip_start, trailer, end, _, _, _ = HEADER_FIELDS.unpack_from(data, header)
    return Layout(pe_offset, table, sections, header, zip_start, trailer, end,
                  data.rfind(END_SIGNATURE))


def damage(path, offset):
    """Inverts every bit of the byte at offset."""
    with open(path, "r+b") as file:
        file.seek(offset)
        value = file.read(1)[0]
        file.seek(offset)
        file.write(bytes([value ^ 0xFF]))


def cut(path, size):
    """Shortens the file to size bytes."""
    with open(path, "r+b") as file:
        file.truncate(size)
