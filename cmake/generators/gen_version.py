"""Builds the stub's version resource and the resource script that carries it.

Windows shows a program's name and version in its Properties dialog, and
security tools log them, from resource 1 of type RT_VERSION (16): one
VS_VERSIONINFO block. Each node of the block is a header of three 16-bit
words (its whole length, its value's length, 1 for text and 0 for binary
values), a zero-terminated UTF-16 key, padding to 32 bits, the value,
and its children, each starting on 32 bits. The stub's block holds:

  - the fixed file information: the project's version as the file's and
    the product's version, a Win32 application;
  - one string table, US English in UTF-16 (040904B0), with the file
    description "Self-extractor" only: every byte travels in every file,
    and the table holds what names the program;
  - the translation list that names that table. The layout allows a block
    without it, but a reader finds the string table through this list
    (\\VarFileInfo\\Translation is how the documentation has readers look up
    the table's language and code page), so it stays.

The builder writes a block of this layout with the user's fields in place
of this one (fardel-sfx build --description ...); the tool's encoder and
this one must agree byte for byte, which its tests check on the shipped
stub.
"""

import struct

from resource_script import write_resource

VERSION_RESOURCE_ID = 1
RT_VERSION = 16
TEXT, BINARY = 1, 0

FIXED_SIGNATURE = 0xFEEF04BD
FIXED_STRUCTURE_VERSION = 0x00010000
FIXED_FLAGS_MASK = 0x3F
OS_NT_WINDOWS32 = 0x00040004
FILE_TYPE_APP = 1
LANGUAGE_US_ENGLISH, CODE_PAGE_UTF16 = 0x0409, 0x04B0
STRING_TABLE_KEY = f"{LANGUAGE_US_ENGLISH:04X}{CODE_PAGE_UTF16:04X}"
FILE_DESCRIPTION = "Self-extractor"


def pad4(data):
    return data + b"\0" * (-len(data) % 4)


def node(key, value, kind, children=(), value_length=None):
    """One node; value_length is in bytes for binary values and in UTF-16
    units for text, as the format counts them."""
    body = pad4(struct.pack("<HHH", 0, 0, kind) + (key + "\0").encode("utf-16-le")) + value
    for child in children:
        body = pad4(body) + child
    if value_length is None:
        value_length = len(value) // 2 if kind == TEXT else len(value)
    return struct.pack("<HHH", len(body), value_length, kind) + body[6:]


def fixed_info(version):
    high, low = (version[0] << 16) | version[1], (version[2] << 16) | version[3]
    return struct.pack("<13I", FIXED_SIGNATURE, FIXED_STRUCTURE_VERSION, high, low, high, low,
                       FIXED_FLAGS_MASK, 0, OS_NT_WINDOWS32, FILE_TYPE_APP, 0, 0, 0)


def version_info(version, strings):
    """version: four numbers; strings: (key, text) pairs of the table."""
    table = [node(key, (text + "\0").encode("utf-16-le"), TEXT) for key, text in strings]
    translation = struct.pack("<HH", LANGUAGE_US_ENGLISH, CODE_PAGE_UTF16)
    return node("VS_VERSION_INFO", fixed_info(version), BINARY, [
        node("StringFileInfo", b"", TEXT, [node(STRING_TABLE_KEY, b"", TEXT, table)]),
        node("VarFileInfo", b"", TEXT, [node("Translation", translation, BINARY)]),
    ])


def version_numbers(text):
    """The project's version, "1.0.0" or "1.0.0.0", as four numbers."""
    parts = [int(part) for part in text.split(".")]
    return tuple(parts + [0] * (4 - len(parts)))


def shipped_block(project_version):
    return version_info(version_numbers(project_version), [("FileDescription", FILE_DESCRIPTION)])


def main():
    write_resource(__file__, "version", lambda args: shipped_block(args.project_version),
                   f"{VERSION_RESOURCE_ID} {RT_VERSION}", ["--project-version"])


if __name__ == "__main__":
    main()
