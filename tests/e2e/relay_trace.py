"""Wine relay traces (WINEDEBUG=+relay): every call a program makes into
Wine's DLLs, one line with its arguments as it is made, e.g.

  0108:Call KERNEL32.CreateFileW(00445060 L"Z:\\\\t\\\\a.txt",c0000000,00000003,00000000,00000002,00000006,00000000) ret=0040439b

Numbers are 8 hex digits without 0x, texts are quoted with an L before
wide ones. The calls are read back in the order they were made, so a case
can check what the program asked the system for where Wine itself would
let a wrong argument pass. A trace is written to the unix standard error
of the traced program, which a program started by the driver shares with
the driver's own output (driver.log).
"""
import re
from dataclasses import dataclass

CALL = re.compile(r"^[0-9a-f]{4}:Call ([A-Za-z0-9_]+)\.([A-Za-z0-9_@]+)\((.*)\) ret=[0-9a-f]+$")
RELAY = "+relay"


@dataclass
class Call:
    module: str      # upper case, as Wine names it: KERNEL32, USER32, ...
    function: str
    arguments: list  # the texts between the commas, e.g. "00000006", 'L"x"'
    line: int        # its place in the trace


def split_arguments(text):
    """The arguments of one call: commas inside quoted texts (with their
    backslash escapes) do not split."""
    arguments, current, quoted, escaped = [], "", False, False
    for character in text:
        if escaped:
            escaped = False
        elif quoted and character == "\\":
            escaped = True
        elif character == '"':
            quoted = not quoted
        elif character == "," and not quoted:
            arguments.append(current)
            current = ""
            continue
        current += character
    if current or arguments:
        arguments.append(current)
    return arguments


def calls(trace, functions=None):
    """The calls of a trace's text, in order; only those named in
    functions when given."""
    found = []
    for number, line in enumerate(trace.splitlines()):
        match = CALL.match(line)
        if match and (functions is None or match.group(2) in functions):
            found.append(Call(match.group(1), match.group(2), split_arguments(match.group(3)),
                              number))
    return found


def number(argument):
    """A numeric argument's value."""
    return int(argument, 16)


def text(argument):
    """A text argument's value: what follows the pointer, without the
    quotes and with the escapes of backslashes and quotes undone."""
    match = re.search(r'L?"((?:[^"\\]|\\.)*)"', argument)
    if match is None:
        return None
    return re.sub(r"\\(.)", r"\1", match.group(1))
