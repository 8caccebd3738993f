"""Tokens of the readable source files of the stub's data.

startup/messages.txt and startup/dialogs.txt share one small syntax: words
and double-quoted texts separated by blanks, C-style escapes inside the
quotes, and comments from a # outside quotes to the end of the line. This
module splits such a file into (line number, indented, tokens) so that the
generators can read the entries without caring for the lexical details.
"""

ESCAPES = {"n": "\n", '"': '"', "\\": "\\", "t": "\t"}


class SourceError(Exception):
    pass


class Quoted(str):
    """A token that was written between double quotes."""


def split_line(text, where):
    tokens = []
    i = 0
    while i < len(text):
        c = text[i]
        if c in " \t":
            i += 1
        elif c == "#":
            break
        elif c == '"':
            value, i = read_quoted(text, i + 1, where)
            tokens.append(Quoted(value))
        else:
            start = i
            while i < len(text) and text[i] not in ' \t"#':
                i += 1
            tokens.append(text[start:i])
    return tokens


def read_quoted(text, i, where):
    value = []
    while True:
        if i >= len(text):
            raise SourceError(f"{where}: text not closed by a double quote")
        c = text[i]
        if c == '"':
            return "".join(value), i + 1
        if c == "\\":
            if i + 1 >= len(text):
                raise SourceError(f"{where}: back-slash at the end of the line")
            e = text[i + 1]
            if e == "x":
                value.append(chr(int(text[i + 2:i + 4], 16)))
                i += 4
                continue
            if e not in ESCAPES:
                raise SourceError(f"{where}: unknown escape \\{e}")
            value.append(ESCAPES[e])
            i += 2
            continue
        value.append(c)
        i += 1


def read_source(path):
    """Yields (line number, indented, tokens) for every line with tokens."""
    with open(path, encoding="ascii") as source:
        for number, line in enumerate(source, 1):
            line = line.rstrip("\n")
            tokens = split_line(line, f"{path}:{number}")
            if tokens:
                yield number, line[:1] in (" ", "\t"), tokens
