"""Builds the stub's stored message table and dialog templates.

Reads startup/messages.txt (the numbered texts 0 to 50) and
startup/dialogs.txt (the two dialogs), and writes message_data.h and
message_data.cpp into the generated folder:

  message block         raw deflate of texts 0..50, each with its zero,
                        followed by the main dialog template (entry 51)
                        and the password dialog template

Where each entry starts in the unpacked block is not stored: the texts lie
one after the other, each with its zero, so the program finds the starts
when it unpacks the block; the two templates have fixed sizes, so the
password template lies a fixed distance behind the main one. One stream
for all of it is shorter than a stream of its own for the password
template, which shares most of its words and controls with the main one.
The stub unpacks it with its own inflater, so any real deflate encoder will do: the
zopfli encoder (an exhaustive search for the shortest encoding, about 3%
below zlib's best here) and Python's zlib at every setting are tried, and
the shortest of their encodings is kept. The stub's file
must never hold the header marker or a ZIP signature outside the places
meant for them (the builder and the stub both search for those), so an
encoding that would hold one is passed over for the next shortest.

The layout figures are fixed by the stub's reader and are checked here, so
that an edit that breaks them fails the build instead of the program.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import zlib

from dialog_template import build_template, read_dialogs
from source_lines import Quoted, SourceError, read_source

TEXT_COUNT = 51                 # entries 0..50; entry 51 is the main template
OFFSET_COUNT = TEXT_COUNT + 1
TEXTS_SIZE = 3583               # texts 0..50 with their zeros
MAIN_TEMPLATE_SIZE = 650
PASSWORD_TEMPLATE_SIZE = 414
PASSWORD_TEMPLATE_OFFSET = TEXTS_SIZE + MAIN_TEMPLATE_SIZE
UNPACKED_SIZE = PASSWORD_TEMPLATE_OFFSET + PASSWORD_TEMPLATE_SIZE
SCRATCH_USABLE = 5566           # the reader's block less its two guard bytes
PASSWORD_BUFFER_SIZE = 600      # the password dialog's buffer

FORBIDDEN = {
    "header marker": b"XQT\x01sfx\x02",
    "local header signature": b"PK\x03\x04",
    "central header signature": b"PK\x01\x02",
    "end record signature": b"PK\x05\x06",
    "spanning signature": b"PK\x07\x08",
    "spanning marker": b"PK00",
}

# Every encoder setting tried: (level, memLevel, strategy). Their streams
# are taken shortest first; different settings give different streams, so
# there is room to step around an unlucky byte sequence.
ENCODER_SETTINGS = [
    (level, mem, strategy)
    for strategy in (zlib.Z_DEFAULT_STRATEGY, zlib.Z_FILTERED, zlib.Z_RLE,
                     zlib.Z_HUFFMAN_ONLY, zlib.Z_FIXED)
    for level in range(9, 0, -1)
    for mem in range(9, 0, -1)
]
# The zopfli iteration counts tried, before the zlib settings: more
# iterations search longer; each count gives a stream of its own.
ZOPFLI_ITERATIONS = (1000, 100, 15)


def read_messages(path):
    entries = {}
    current = None
    for number, indented, tokens in read_source(path):
        where = f"{path}:{number}"
        if not indented:
            current = int(tokens[0])
            if current in entries:
                raise SourceError(f"{where}: entry {current} given twice")
            entries[current] = []
            tokens = tokens[1:]
        elif current is None:
            raise SourceError(f"{where}: continuation before the first entry")
        for token in tokens:
            if not isinstance(token, Quoted):
                raise SourceError(f"{where}: expected a quoted text, found {token}")
            entries[current].append(str(token))
    if sorted(entries) != list(range(TEXT_COUNT)):
        raise SourceError(f"{path}: the entries must be numbered 0 to {TEXT_COUNT - 1}, "
                          f"each once; found {len(entries)}")
    texts = ["".join(entries[n]) for n in range(TEXT_COUNT)]
    for n, text in enumerate(texts):
        if "\0" in text or any(ord(c) > 0x7F for c in text):
            raise SourceError(f"{path}: entry {n} must be plain ASCII without zeros")
    return texts


def check(condition, message):
    if not condition:
        raise SourceError(message)


def forbidden_in(data):
    return [name for name, pattern in FORBIDDEN.items() if pattern in data]


def checked(data, stream):
    decoder = zlib.decompressobj(-15)
    check(decoder.decompress(stream) == data and decoder.eof
          and not decoder.unused_data, "deflate round trip failed")
    return stream


def deflate(data, setting):
    level, mem, strategy = setting
    encoder = zlib.compressobj(level, zlib.DEFLATED, -15, mem, strategy)
    return checked(data, encoder.compress(data) + encoder.flush())


def zopfli_deflate(data, iterations):
    """The raw deflate stream of the zopfli program (it reads a file only)."""
    program = shutil.which("zopfli")
    check(program is not None, "the zopfli encoder is missing (scripts/install-deps.sh installs it)")
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "data")
        with open(path, "wb") as file:
            file.write(data)
        result = subprocess.run([program, "--deflate", f"--i{iterations}", "-c", path],
                                capture_output=True, check=False)
    check(result.returncode == 0, f"zopfli failed: {result.stderr.decode(errors='replace')}")
    return checked(data, result.stdout)


def candidate_streams(data):
    """The distinct encodings of data, shortest first (ties in the order
    tried: zopfli's, then zlib's settings)."""
    streams = {}
    for iterations in ZOPFLI_ITERATIONS:
        streams.setdefault(zopfli_deflate(data, iterations), len(streams))
    for setting in ENCODER_SETTINGS:
        stream = deflate(data, setting)
        streams.setdefault(stream, len(streams))
    return sorted(streams, key=lambda stream: (len(stream), streams[stream]))


def encode_clean(data):
    """The shortest encoding free of forbidden bytes."""
    for stream in candidate_streams(data):
        if not forbidden_in(stream):
            return stream
    raise SourceError("no encoder setting avoids the marker and the ZIP signatures")


def c_bytes(data, indent="    "):
    lines = []
    for i in range(0, len(data), 16):
        lines.append(indent + ", ".join(f"0x{b:02X}" for b in data[i:i + 16]) + ",")
    return "\n".join(lines)


HEADER = """\
// Generated by cmake/generators/gen_messages.py from startup/messages.txt
// and startup/dialogs.txt. Do not edit: edit those and rebuild.
//
// The stored message table: one deflated block holding texts 0..50, the
// main dialog template and the password dialog template.
#pragma once

#include <stdint.h>

constexpr int MessageOffsetCount = {offset_count};
constexpr uint32_t MessageTextsSize = {texts_size};            // texts 0..50 with their zeros
constexpr uint32_t MainTemplateSize = {main_size};             // entry 51
constexpr uint32_t PasswordTemplateOffset = {password_offset};  // behind entry 51
constexpr uint32_t PasswordTemplateSize = {password_size};
constexpr uint32_t MessageBlockUnpackedSize = {unpacked_size};
constexpr uint32_t MessageBlockStoredSize = {stored_size};

extern const uint8_t MessageBlockStored[MessageBlockStoredSize];
"""

SOURCE = """\
// Generated by cmake/generators/gen_messages.py from startup/messages.txt
// and startup/dialogs.txt. Do not edit: edit those and rebuild.
#include "message_data.h"

const uint8_t MessageBlockStored[MessageBlockStoredSize] = {{
{block}
}};
"""


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--messages", required=True)
    parser.add_argument("--dialogs", required=True)
    parser.add_argument("--header", required=True)
    parser.add_argument("--source", required=True)
    args = parser.parse_args()

    texts = read_messages(args.messages)
    dialogs = read_dialogs(args.dialogs)
    check(sorted(dialogs) == ["main", "password"],
          f"{args.dialogs}: expected the dialogs main and password")
    main_template = build_template(dialogs["main"])
    password_template = build_template(dialogs["password"])

    offsets = []
    unpacked = bytearray()
    for text in texts:
        offsets.append(len(unpacked))
        unpacked += text.encode("ascii") + b"\0"
    offsets.append(len(unpacked))
    unpacked += main_template
    unpacked += password_template

    check(len(offsets) == OFFSET_COUNT, "offset count")
    check(offsets[-1] == TEXTS_SIZE,
          f"texts 0..50 take {offsets[-1]} bytes; they must take exactly {TEXTS_SIZE}")
    check(len(main_template) == MAIN_TEMPLATE_SIZE,
          f"the main template is {len(main_template)} bytes, not {MAIN_TEMPLATE_SIZE}")
    check(len(password_template) == PASSWORD_TEMPLATE_SIZE,
          f"the password template is {len(password_template)} bytes, not {PASSWORD_TEMPLATE_SIZE}")
    check(len(unpacked) == UNPACKED_SIZE and len(unpacked) <= SCRATCH_USABLE,
          "the unpacked message block does not have its fixed size")
    check(PASSWORD_TEMPLATE_SIZE <= PASSWORD_BUFFER_SIZE, "password template too big")

    block = encode_clean(bytes(unpacked))

    with open(args.header, "w", newline="\n") as out:
        out.write(HEADER.format(
            offset_count=OFFSET_COUNT, texts_size=TEXTS_SIZE,
            main_size=MAIN_TEMPLATE_SIZE, password_offset=PASSWORD_TEMPLATE_OFFSET,
            password_size=PASSWORD_TEMPLATE_SIZE, unpacked_size=UNPACKED_SIZE,
            stored_size=len(block)))
    with open(args.source, "w", newline="\n") as out:
        out.write(SOURCE.format(block=c_bytes(block)))
    print(f"message block {len(unpacked)} -> {len(block)} bytes")


if __name__ == "__main__":
    try:
        main()
    except SourceError as error:
        sys.exit(f"gen_messages: {error}")
