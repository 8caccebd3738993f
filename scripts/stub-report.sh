#!/usr/bin/env bash
# Checks the shape of the built stub and prints its size beside the size
# it should not exceed: a PE32 i386 GUI image importing only system DLLs,
# holding the header marker exactly once and none of the five ZIP
# signatures.
set -euo pipefail
stub=$1
GOAL=20480

python3 - "$stub" <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read()
marker = b'XQT\x01sfx\x02'
assert data.count(marker) == 1, 'the marker must occur exactly once'
for sig in (b'PK\x03\x04', b'PK\x01\x02', b'PK\x05\x06', b'PK\x07\x08', b'PK00'):
    assert sig not in data, 'ZIP signature %r in the stub' % sig
pe = struct.unpack_from('<I', data, 0x3C)[0]
assert data[pe:pe + 4] == b'PE\0\0'
machine, = struct.unpack_from('<H', data, pe + 4)
magic, = struct.unpack_from('<H', data, pe + 24)
subsystem, = struct.unpack_from('<H', data, pe + 24 + 68)
assert machine == 0x14C and magic == 0x10B and subsystem == 2, 'not a PE32 i386 GUI image'
PY

allowed='^(KERNEL32|USER32|GDI32|ADVAPI32)\.dll$'
imports=$(i686-w64-mingw32-objdump -p "$stub" | awk '/DLL Name:/ {print $3}')
for dll in $imports; do
  if ! echo "$dll" | grep -qiE "$allowed"; then
    echo "stub imports $dll, which is not a system DLL of the allowed four" >&2
    exit 1
  fi
done
size=$(stat -c %s "$stub")
echo "stub imports: $(echo $imports | tr '\n' ' ')"
python3 -c 'import sys; print("sfxstub.exe: size {:,} bytes, goal {:,}".format(*map(int, sys.argv[1:])))' \
  "$size" "$GOAL"
