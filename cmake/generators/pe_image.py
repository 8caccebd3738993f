"""Reads the headers, sections, imports, resources and base relocations of a PE32 image.

The stub's build (fold_sections.py) and its tests look at sfxstub.exe
through this one reader. Only the parts of the format that a 32-bit
executable without exports or debug data uses are read: the file header,
the PE32 optional header with its data directories, the section table, the
import descriptors with their name tables, the resource tree, the nodes of
a version resource and the base relocation blocks.
"""

import struct
from dataclasses import dataclass

PE_OFFSET_FIELD = 0x3C                 # e_lfanew in the DOS header
PE_SIGNATURE = b"PE\0\0"
FILE_HEADER = struct.Struct("<HHIIIHH")   # follows the signature
FILE_SECTION_COUNT = 2                 # NumberOfSections, within the file header
OPTIONAL_MAGIC_PE32 = 0x10B
OPTIONAL_HEADER_SIZE = 224             # PE32, with 16 data directories
SECTION_HEADER = struct.Struct("<8sIIIIIIHHI")

# Offsets within the optional header.
OPT_SIZE_OF_CODE = 4
OPT_SIZE_OF_INITIALIZED_DATA = 8
OPT_SIZE_OF_UNINITIALIZED_DATA = 12
OPT_IMAGE_BASE = 28
OPT_SECTION_ALIGNMENT = 32
OPT_FILE_ALIGNMENT = 36
OPT_SIZE_OF_IMAGE = 56
OPT_SIZE_OF_HEADERS = 60
OPT_CHECKSUM = 64
OPT_SUBSYSTEM = 68
OPT_DLL_CHARACTERISTICS = 70
OPT_DIRECTORIES = 96

# Data directory numbers.
DIR_IMPORT = 1
DIR_RESOURCE = 2
DIR_BASE_RELOCATION = 5
DIR_IMPORT_ADDRESS_TABLE = 12

# Section characteristics.
SCN_CODE = 0x00000020
SCN_INITIALIZED_DATA = 0x00000040
SCN_UNINITIALIZED_DATA = 0x00000080
SCN_EXECUTE = 0x20000000
SCN_READ = 0x40000000
SCN_WRITE = 0x80000000

# Base relocation entry types.
REL_ABSOLUTE = 0                       # padding to a 32-bit boundary
REL_HIGHLOW = 3                        # a 32-bit address
RELOCATION_BLOCK_HEADER = struct.Struct("<II")

IMPORT_DESCRIPTOR = struct.Struct("<IIIII")  # name table, time, chain, DLL name, address table
DESCRIPTOR_DLL_NAME, DESCRIPTOR_ADDRESS_TABLE = 3, 4   # fields of IMPORT_DESCRIPTOR
IMPORT_THUNK = struct.Struct("<I")     # an entry of a name or address table
IMPORT_ORDINAL_FLAG = 0x80000000
IMPORT_HINT_SIZE = 2                   # the hint in front of each imported function's name

RESOURCE_DIRECTORY = struct.Struct("<IIHHHH")
RESOURCE_ENTRY = struct.Struct("<II")
RESOURCE_DATA_ENTRY = struct.Struct("<IIII")
RESOURCE_SUBDIRECTORY_FLAG = 0x80000000
RESOURCE_NAME_FLAG = 0x80000000
# A node of a version resource: its length, its value's length and kind
# (1 text, 0 binary), then its key.
VERSION_NODE = struct.Struct("<HHH")
VERSION_TEXT = 1


class ImageError(Exception):
    pass


@dataclass
class Section:
    name: str
    virtual_size: int
    virtual_address: int
    raw_size: int
    raw_offset: int
    characteristics: int


@dataclass
class Image:
    data: bytearray
    pe_offset: int
    machine: int
    characteristics: int
    optional_offset: int
    sections: list

    def optional(self, fmt, offset):
        return struct.unpack_from(fmt, self.data, self.optional_offset + offset)[0]

    def directory(self, number):
        """(rva, size) of a data directory."""
        return struct.unpack_from("<II", self.data, self.directory_offset(number))

    def directory_offset(self, number):
        return self.optional_offset + OPT_DIRECTORIES + 8 * number

    @property
    def file_header_offset(self):
        return self.pe_offset + len(PE_SIGNATURE)

    @property
    def section_table(self):
        return self.optional_offset + OPTIONAL_HEADER_SIZE

    def section_at(self, rva):
        for section in self.sections:
            extent = section.virtual_size or section.raw_size
            if section.virtual_address <= rva < section.virtual_address + extent:
                return section
        raise ImageError(f"RVA {rva:#x} lies in no section")

    def offset_of(self, rva, size):
        """The file offset of size bytes at an RVA, which must lie in a
        section's file data."""
        section = self.section_at(rva)
        start = rva - section.virtual_address
        if start + size > section.raw_size:
            raise ImageError(f"{size} bytes at RVA {rva:#x} run past the file data of "
                             f"{section.name}")
        return section.raw_offset + start

    def read(self, rva, size):
        offset = self.offset_of(rva, size)
        return bytes(self.data[offset:offset + size])


def read_image(data):
    data = bytearray(data)
    pe = struct.unpack_from("<I", data, PE_OFFSET_FIELD)[0]
    if data[pe:pe + 4] != PE_SIGNATURE:
        raise ImageError("no PE signature")
    file_header = pe + len(PE_SIGNATURE)
    machine, count, _, _, _, optional_size, characteristics = FILE_HEADER.unpack_from(data, file_header)
    optional = file_header + FILE_HEADER.size
    magic = struct.unpack_from("<H", data, optional)[0]
    if magic != OPTIONAL_MAGIC_PE32 or optional_size != OPTIONAL_HEADER_SIZE:
        raise ImageError("not a PE32 image with 16 data directories")
    sections = []
    for index in range(count):
        fields = SECTION_HEADER.unpack_from(data, optional + optional_size + SECTION_HEADER.size * index)
        name, vsize, vaddr, rsize, roffset = fields[:5]
        sections.append(Section(name.rstrip(b"\0").decode("ascii"), vsize, vaddr, rsize, roffset,
                                fields[9]))
    return Image(data, pe, machine, characteristics, optional, sections)


def relocations(image):
    """The base relocation table as a list of (page RVA, [(type, offset)])."""
    rva, size = image.directory(DIR_BASE_RELOCATION)
    table = image.read(rva, size)
    blocks = []
    position = 0
    while position < size:
        page, block_size = RELOCATION_BLOCK_HEADER.unpack_from(table, position)
        if block_size < RELOCATION_BLOCK_HEADER.size or position + block_size > size:
            raise ImageError(f"relocation block at {position} has size {block_size}")
        count = (block_size - RELOCATION_BLOCK_HEADER.size) // 2
        entries = struct.unpack_from(f"<{count}H", table, position + RELOCATION_BLOCK_HEADER.size)
        blocks.append((page, [(entry >> 12, entry & 0xFFF) for entry in entries]))
        position += block_size
    return blocks


def text_at(image, rva):
    section = image.section_at(rva)
    offset = image.offset_of(rva, 1)
    end = image.data.index(b"\0", offset, section.raw_offset + section.raw_size)
    return image.data[offset:end].decode("ascii")


def imports(image):
    """Every import as a list of (DLL name, function name, name table RVA),
    read as the loader reads them before binding: through the name table,
    or through the address table where a descriptor has none."""
    rva, _ = image.directory(DIR_IMPORT)
    found = []
    while True:
        names, _, _, dll, addresses = IMPORT_DESCRIPTOR.unpack(image.read(rva, IMPORT_DESCRIPTOR.size))
        if dll == 0:
            return found
        thunks = names or addresses
        while True:
            thunk = IMPORT_THUNK.unpack(image.read(thunks, IMPORT_THUNK.size))[0]
            if thunk == 0:
                break
            if thunk & IMPORT_ORDINAL_FLAG:
                raise ImageError(f"{text_at(image, dll)} is imported by ordinal")
            found.append((text_at(image, dll), text_at(image, thunk + IMPORT_HINT_SIZE), names))
            thunks += IMPORT_THUNK.size
        rva += IMPORT_DESCRIPTOR.size


def resources(image):
    """Every resource as {(type, name, language): bytes}; ids are numbers."""
    rva, size = image.directory(DIR_RESOURCE)
    tree = image.read(rva, size)
    found = {}

    def entries(offset):
        named, numbered = RESOURCE_DIRECTORY.unpack_from(tree, offset)[4:]
        first = offset + RESOURCE_DIRECTORY.size
        for index in range(named + numbered):
            yield RESOURCE_ENTRY.unpack_from(tree, first + RESOURCE_ENTRY.size * index)

    def walk(offset, path):
        for name, target in entries(offset):
            if name & RESOURCE_NAME_FLAG:
                raise ImageError(f"resource {path} has a named entry")
            if target & RESOURCE_SUBDIRECTORY_FLAG:
                walk(target & ~RESOURCE_SUBDIRECTORY_FLAG, path + (name,))
            else:
                data_rva, data_size, _, _ = RESOURCE_DATA_ENTRY.unpack_from(tree, target)
                found[path + (name,)] = image.read(data_rva, data_size)

    walk(0, ())
    return found


def version_node(block, offset=0):
    """The node of a version resource at offset, as (key, kind, value,
    children), with the offset past it. A text value's length counts
    UTF-16 units, a binary one's bytes; every part starts on 32 bits."""
    length, value_length, kind = VERSION_NODE.unpack_from(block, offset)
    end = offset + length
    key_end = offset + VERSION_NODE.size
    while block[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = block[offset + VERSION_NODE.size:key_end].decode("utf-16-le")
    value_start = align(key_end + 2, 4)
    value_end = value_start + value_length * (2 if kind == VERSION_TEXT else 1)
    children = []
    at = align(value_end, 4)
    while at < end:
        child, at = version_node(block, at)
        children.append(child)
        at = align(at, 4)
    if at > align(end, 4):
        raise ImageError(f"version resource node {key} ends inside its last child")
    return (key, kind, block[value_start:value_end], children), end


def version_strings(block):
    """The first string table of a version resource as {key: text}."""
    root, _ = version_node(block)
    for key, _, _, children in root[3]:
        if key == "StringFileInfo":
            return {name: value.decode("utf-16-le").rstrip("\0") for name, _, value, _ in children[0][3]}
    return {}


def align(value, alignment):
    return (value + alignment - 1) // alignment * alignment
