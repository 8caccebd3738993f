"""Win32 in-memory dialog templates from startup/dialogs.txt.

The stub has no dialog resources; it hands DialogBoxIndirectParamA
templates that it unpacks from its own data. This module reads the
readable description and lays out the template bytes:

  DLGTEMPLATE      style, extended style, control count, x, y, cx, cy
  menu, class      one 16-bit zero each (no menu, the standard class)
  title            16-bit characters and a 16-bit zero
  font             point size, then the face name as 16-bit characters
  per control, each on a 4-byte boundary of the template:
    DLGITEMTEMPLATE  style, extended style, x, y, cx, cy, id
    class            0xFFFF and a predefined atom, or a name
    text             16-bit characters and a 16-bit zero
    creation data    a 16-bit count, always zero
  8 zero bytes behind the last control.

All values are little-endian; texts are ASCII, so each character becomes
its 16-bit code.
"""

import struct

from source_lines import Quoted, SourceError, read_source

CLASS_ATOMS = {"BUTTON": 0x0080, "EDIT": 0x0081, "STATIC": 0x0082}
ORDINAL_MARK = 0xFFFF
DS_SETFONT = 0x40
TEMPLATE_END_PADDING = 8
CONTROL_ALIGNMENT = 4


def wide_text(text):
    if any(ord(c) > 0x7F for c in text):
        raise SourceError(f"dialog text is not plain ASCII: {text!r}")
    return text.encode("utf-16-le") + b"\0\0"


def read_dialogs(path):
    """Returns {name: dialog}, each dialog a dict with its controls."""
    dialogs = {}
    current = None
    for number, _, tokens in read_source(path):
        where = f"{path}:{number}"
        keyword, args = tokens[0], tokens[1:]
        if keyword == "dialog":
            current = {"style": None, "rect": None, "title": None,
                       "font": None, "controls": []}
            dialogs[args[0]] = current
        elif current is None:
            raise SourceError(f"{where}: {keyword} outside a dialog")
        elif keyword == "style":
            current["style"] = int(args[0], 16)
        elif keyword == "rect":
            current["rect"] = tuple(int(a) for a in args)
        elif keyword == "title":
            current["title"] = expect_quoted(args[0], where)
        elif keyword == "font":
            current["font"] = (int(args[0]), expect_quoted(args[1], where))
        elif keyword == "control":
            if len(args) != 8:
                raise SourceError(f"{where}: a control has 8 fields")
            ident, klass, style = args[0], args[1], args[2]
            if not isinstance(klass, Quoted) and klass not in CLASS_ATOMS:
                raise SourceError(f"{where}: unknown class {klass}")
            current["controls"].append({
                "id": int(ident), "class": klass, "style": int(style, 16),
                "rect": tuple(int(a) for a in args[3:7]),
                "text": expect_quoted(args[7], where)})
        else:
            raise SourceError(f"{where}: unknown keyword {keyword}")
    for name, dialog in dialogs.items():
        for field in ("style", "rect", "title", "font"):
            if dialog[field] is None:
                raise SourceError(f"{path}: dialog {name} has no {field}")
        if not dialog["style"] & DS_SETFONT:
            raise SourceError(f"{path}: dialog {name} has a font but no DS_SETFONT")
    return dialogs


def expect_quoted(token, where):
    if not isinstance(token, Quoted):
        raise SourceError(f"{where}: expected a quoted text, found {token}")
    return str(token)


def class_field(klass):
    if isinstance(klass, Quoted):
        return wide_text(klass)
    return struct.pack("<HH", ORDINAL_MARK, CLASS_ATOMS[klass])


def build_template(dialog):
    x, y, cx, cy = dialog["rect"]
    points, face = dialog["font"]
    out = bytearray(struct.pack("<IIHhhhh", dialog["style"], 0,
                                len(dialog["controls"]), x, y, cx, cy))
    out += b"\0\0"                     # no menu
    out += b"\0\0"                     # the standard dialog class
    out += wide_text(dialog["title"])
    out += struct.pack("<H", points) + wide_text(face)
    for control in dialog["controls"]:
        out += b"\0" * (-len(out) % CONTROL_ALIGNMENT)
        x, y, cx, cy = control["rect"]
        out += struct.pack("<IIhhhhH", control["style"], 0, x, y, cx, cy,
                           control["id"])
        out += class_field(control["class"])
        out += wide_text(control["text"])
        out += b"\0\0"                 # no creation data
    out += b"\0" * TEMPLATE_END_PADDING
    return bytes(out)
