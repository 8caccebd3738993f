"""The endings a damaged self-extracting file may have: the program's own
stop messages, each known by a short name and matched as a pattern of its
text (%s any text, %d and %08lx numbers), with the text a path argument
must begin with (the target folder) or be (the program's own file).
"""
import re

from stub_texts import HEADER_CORRUPT, INCOMPLETE, ZIP64_UNSUPPORTED, ZIP_DAMAGED

READ_ERROR = "Error reading %s.  Possible cause: bad disk or file transfer error. <%d>"
READ_ERROR_CODES = {1, 2, 3, 4, 6, 7, 8, 9, 14}
# name, text with conversions, what its first argument is (None, "target", "program")
MESSAGES = [
    ("header corrupt", HEADER_CORRUPT, None),
    ("incomplete stub", INCOMPLETE, None),
    ("not enough memory", "not enough memory", None),
    ("5 no password", "No password specified", None),
    ("6 wrong password", "Incorrect password specified", None),
    ("27 cannot create file", "Can't create output file: %s", "target"),
    ("28 unsupported method", "Unsupported compression method", None),
    ("29 bad CRC", "ZIP damaged: file %s: Bad CRC %08lx (should be %08lx).  Possible cause: "
                   "file transfer error.", "target"),
    # The host tool's form of message 29 for a member whose deflate data the
    # inflater turned down: the stub shows the CRC mismatch above.
    ("29 bad CRC", "ZIP damaged: file %s: invalid deflate data.  Possible cause: file transfer "
                   "error.", "target"),
    ("30 invalid header", "Invalid ZIP header.  Possible cause: file transfer error.", None),
    ("31 cannot create folder", "Could not create \"%s\" - unzip operation cancelled.", "target"),
    ("34 write error", "Error writing to %s.  Possible cause: disk full.", "target"),
    ("35 read error", READ_ERROR, "program"),
    ("36 seek error", "I/O error on file.  Possible cause: file transfer error.", None),
    ("38 archive damaged", ZIP_DAMAGED, None),
    ("39 name not allowed", "File name \"%s\" names a device or holds a character that Windows "
                            "does not allow, unzip operation cancelled.", None),
    ("40 unusable name", "Cannot unzip \"%s\": its name is not valid UTF-8, or has characters "
                         "that the code page of this system lacks.", None),
    ("41 ZIP64 not supported", ZIP64_UNSUPPORTED, None),
    ("44 invalid drive", "Drive %s is not a valid drive, unzip operation cancelled.", None),
    ("49 name too long", "Zip contains filenames longer than are allowed by\nWindows. Fardel "
                         "Self-Extractor cannot process this\nZip file.", None),
]
CONVERSIONS = {"%s": "(.*)", "%d": "([0-9]+)", "%08lx": "[0-9a-f]{8}"}


def literal(part):
    """A piece of a message's wording as a pattern. A line break matches a
    blank too: the host tool prints a message of several lines on one."""
    return "[\n ]".join(re.escape(line) for line in part.split("\n"))


def pattern(text):
    parts = re.split(r"(%s|%d|%08lx)", text)
    return re.compile("".join(CONVERSIONS.get(part, literal(part)) for part in parts),
                      re.DOTALL)


PATTERNS = [(name, pattern(text), argument) for name, text, argument in MESSAGES]


def message_name(text, target=None, program=None):
    """The short name of the program's message that text is, or None. When
    target and program (Windows paths) are given, a path argument must lie
    below target or name program; a read error must carry a known code."""
    for name, compiled, argument in PATTERNS:
        found = compiled.fullmatch(text)
        if not found:
            continue
        if name == "35 read error":
            if int(found.group(2)) not in READ_ERROR_CODES:
                return None
            name += f" <{found.group(2)}>"
        if target is not None and argument == "target":
            if not found.group(1).lower().startswith(target.lower() + "\\"):
                return None
        if program is not None and argument == "program":
            if found.group(1).lower() != program.lower():
                return None
        return name
    return None
