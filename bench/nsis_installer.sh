#!/usr/bin/env bash
# The peer of the stub under Wine: an NSIS installer (makensis, zlib
# compressor, each file compressed on its own as in a ZIP file) of the
# same folder, silent, that unpacks FOLDER's files into INSTALL_DIR\NAME
# when run as "OUT.exe /S /D=INSTALL_DIR" (NAME: the folder's base name,
# the layout the self-extractor's ZIP file has). Made again only when the
# folder has changed since.
# Usage: nsis_installer.sh FOLDER OUT.exe
set -euo pipefail
folder=$(cd "$1" && pwd) out=$2
script="${out%.exe}.nsi"
if [ -f "$out" ] && [ -z "$(find "$folder" -newer "$out" | head -n 1)" ]; then
  exit 0
fi
# "File /r DIR/*" takes DIR's contents; "File /r DIR" would take every
# folder of that name anywhere below DIR's parent.
cat >"$script" <<EOF
Unicode true
SetCompressor zlib
Name "Benchmark payload"
OutFile "$out"
InstallDir "\$TEMP\\fardel-bench"
RequestExecutionLevel user
SilentInstall silent
Section
  SetOutPath "\$INSTDIR\\$(basename "$folder")"
  File /r "$folder/*"
SectionEnd
EOF
rm -f "$out"
makensis -V1 "$script"
