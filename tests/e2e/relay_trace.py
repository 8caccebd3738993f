"""Wine relay traces (WINEDEBUG=+relay): every call a program makes into
Wine's DLLs, one line with its arguments as it is made and one with the
result as it returns, e.g.

  0108:Call KERNEL32.CreateFileW(00445060 L"Z:\\\\t\\\\a.txt",c0000000,00000003,00000000,00000002,00000006,00000000) ret=0040439b
  0108:Ret  KERNEL32.CreateFileW() retval=00000038 ret=0040439b

Numbers are 8 hex digits without 0x, texts are quoted with an L before
wide ones; the first field is the thread. A case reads the calls back in
the order they were made, to check what the program asked the system for
where Wine itself lets a wrong argument pass.

A trace goes to the unix standard error of the traced program, which a
program started by the driver shares with the driver's own output
(driver.log). Wine's desktop process, started on the way, inherits the
variable and traces too: `program_calls` keeps the calls of the thread
that started at the program's entry point. `only_functions` writes Wine's
RelayInclude setting (HKCU\\Software\\Wine\\Debug), so that the trace holds
only the calls a group looks at; it is read when a traced process starts
and changes nothing for untraced ones.
"""
import re
import struct
from dataclasses import dataclass
from pathlib import Path

from rig import run_in_rig

RELAY = "+relay"
CALL = re.compile(r"^([0-9a-f]{4}):Call ([A-Za-z0-9_.]+)\.([A-Za-z0-9_@]+)\((.*)\) ret=([0-9a-f]+)$")
RETURN = re.compile(r"^([0-9a-f]{4}):Ret  ([A-Za-z0-9_.]+)\.([A-Za-z0-9_@]+)\(\) retval=([0-9a-f]+) "
                    r"ret=([0-9a-f]+)$")
THREAD_START = re.compile(r"^([0-9a-f]{4}):Starting thread proc ([0-9A-F]{8})")
DEBUG_KEY = r"HKCU\Software\Wine\Debug"
INCLUDE_VALUE = "RelayInclude"
REG_SECONDS = 60
PE_SIGNATURE_OFFSET_FIELD = 0x3C
ENTRY_POINT_FIELD = 24 + 16      # from the PE signature: AddressOfEntryPoint
IMAGE_SIZE_FIELD = 24 + 56       # SizeOfImage
ALLOCATION_GRANULARITY = 0x10000  # where the loader may place an image


@dataclass
class Call:
    thread: str
    module: str      # as Wine names it: KERNEL32, ole32, ...
    function: str
    arguments: list  # the texts between the commas, e.g. "00000006", 'L"x"'
    caller: int      # the return address
    line: int        # its place in the trace
    result: int = None  # the value returned, once read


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
    """The calls of a trace's text, in order, each with its result where
    the trace shows it; only those named in functions when given."""
    found, open_calls = [], {}
    for number, line in enumerate(trace.splitlines()):
        match = CALL.match(line)
        if match:
            thread, module, function, arguments, caller = match.groups()
            if functions is None or function in functions:
                call = Call(thread, module, function, split_arguments(arguments),
                            int(caller, 16), number)
                found.append(call)
                open_calls.setdefault((thread, module, function, call.caller), []).append(call)
            continue
        match = RETURN.match(line)
        if match:
            thread, module, function, result, caller = match.groups()
            waiting = open_calls.get((thread, module, function, int(caller, 16)))
            if waiting:
                waiting.pop().result = int(result, 16)
    return found


def _header_field(image, offset):
    data = Path(image).read_bytes()
    pe = struct.unpack_from("<I", data, PE_SIGNATURE_OFFSET_FIELD)[0]
    return struct.unpack_from("<I", data, pe + offset)[0]


def program_thread(trace, image):
    """(thread, load address) of the thread that started at the program's
    entry point: the first whose start address lies at the entry point's
    place in an image on the loader's granularity. (None, None) when there
    is none."""
    entry = _header_field(image, ENTRY_POINT_FIELD)
    for line in trace.splitlines():
        match = THREAD_START.match(line)
        if match and (int(match.group(2), 16) - entry) % ALLOCATION_GRANULARITY == 0:
            return match.group(1), int(match.group(2), 16) - entry
    return None, None


def program_calls(trace, image, functions=None, own=False):
    """The calls of the program's main thread (see program_thread); with
    own, only those made from the program's image itself, not by a DLL on
    its behalf."""
    thread, base = program_thread(trace, image)
    end = base + _header_field(image, IMAGE_SIZE_FIELD) if base is not None else None
    return [call for call in calls(trace, functions) if call.thread == thread and
            (not own or base <= call.caller < end)]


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


def only_functions(functions, log):
    """Limits the relay traces of the rig to these functions (by name, in
    any module); returns the function that lifts the limit again."""
    listed = ";".join(sorted(functions))
    code = run_in_rig("wine", "reg", "add", DEBUG_KEY, "/v", INCLUDE_VALUE, "/d", listed, "/f",
                      timeout=REG_SECONDS, log=log)
    assert code == 0, Path(log).read_text(errors="replace")

    def lift():
        run_in_rig("wine", "reg", "delete", DEBUG_KEY, "/v", INCLUDE_VALUE, "/f",
                   timeout=REG_SECONDS, log=log)
    return lift
