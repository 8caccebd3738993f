#!/usr/bin/env bash
# The stub's size in bytes, for the table (a line "stub BYTES" appended
# to SIZES), and its sections on stdout: each section's raw size is
# rounded up to the file alignment, so the padding column shows what
# every extra section costs.
# Usage: stub_size.sh STUB.exe SIZES
set -euo pipefail
stub=$1 sizes=$2
echo "stub $(stat -c %s "$stub")" >>"$sizes"
python3 - "$stub" <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read()
pe = struct.unpack_from('<I', data, 0x3C)[0]
sections, = struct.unpack_from('<H', data, pe + 6)
optional, = struct.unpack_from('<H', data, pe + 20)
table = pe + 24 + optional
print('%-8s %8s %8s %8s' % ('section', 'used', 'in file', 'padding'))
for i in range(sections):
    name, vsize, _, raw, _ = struct.unpack_from('<8sIIII', data, table + 40 * i)
    used = min(vsize, raw) if raw else 0
    print('%-8s %8d %8d %8d' % (name.rstrip(b'\0').decode(), used, raw, raw - used))
PY
