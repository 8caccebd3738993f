#!/usr/bin/env python3
"""Counts the Win32 calls a program's own code made in one Wine run.

Reads the debug output of a run with WINEDEBUG=+pid,+loaddll,+relay: the
program's process is the one that loaded PROGRAM.exe, and a call is the
program's own when its return address lies inside the program's image
(the relay channel also shows the calls Wine's modules make of each
other, and other processes of the prefix). Prints "MODULE.FUNCTION COUNT"
lines, most frequent first.

Usage: wine_calls.py RELAY_LOG PROGRAM.exe
"""
import collections
import re
import struct
import sys

LOADED = re.compile(r'^([0-9a-f]+):[0-9a-f]+:trace:loaddll:\w+ Loaded L"(.*)" at ([0-9A-Fa-f]+): native')
CALL = re.compile(r'^([0-9a-f]+):[0-9a-f]+:Call ([\w.]+)\(.* ret=([0-9a-f]+)$')


def image_size(path):
    with open(path, 'rb') as program:
        data = program.read(4096)
    pe = struct.unpack_from('<I', data, 0x3C)[0]
    return struct.unpack_from('<I', data, pe + 24 + 56)[0]   # SizeOfImage


def main():
    log, program = sys.argv[1], sys.argv[2]
    name = program.replace('\\', '/').rsplit('/', 1)[-1].lower()
    size = image_size(program)
    pid = base = None
    counts = collections.Counter()
    with open(log, encoding='utf-8', errors='replace') as lines:
        for line in lines:
            if pid is None:
                loaded = LOADED.match(line)
                if loaded and loaded.group(2).replace('\\\\', '/').rsplit('/', 1)[-1].lower() == name:
                    pid, base = loaded.group(1), int(loaded.group(3), 16)
                continue
            call = CALL.match(line.rstrip('\n'))
            if call and call.group(1) == pid and base <= int(call.group(3), 16) < base + size:
                counts[call.group(2)] += 1
    if pid is None:
        sys.exit('wine_calls: %s was not loaded in %s' % (name, log))
    for function, count in counts.most_common():
        print(function, count)


if __name__ == '__main__':
    main()
