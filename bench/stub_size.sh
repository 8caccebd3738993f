#!/usr/bin/env bash
# The stub's size in bytes against its budget, with its sections: each
# section's raw size is rounded up to the file alignment, so the padding
# column shows what every extra section costs.
# Usage: stub_size.sh STUB.exe
set -euo pipefail
stub=$1
BUDGET=20480
size=$(stat -c %s "$stub")
python3 - "$stub" <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read()
pe = struct.unpack_from('<I', data, 0x3C)[0]
sections, = struct.unpack_from('<H', data, pe + 6)
optional, = struct.unpack_from('<H', data, pe + 20)
table = pe + 24 + optional
print('  %-8s %8s %8s %8s' % ('section', 'used', 'in file', 'padding'))
for i in range(sections):
    name, vsize, _, raw, _ = struct.unpack_from('<8sIIII', data, table + 40 * i)
    used = min(vsize, raw) if raw else 0
    print('  %-8s %8d %8d %8d' % (name.rstrip(b'\0').decode(), used, raw, raw - used))
PY
awk -v s="$size" -v b="$BUDGET" 'BEGIN {
  printf "  sfxstub.exe: %d bytes, budget %d: %.2fx of the budget, goal <=1.00: %s\n", s, b, s / b, s <= b ? "met" : "missed" }'
