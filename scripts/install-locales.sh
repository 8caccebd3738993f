#!/usr/bin/env bash
# Compiles the Unix locales that the e2e rig's code page settings start
# Wine in (see RIG_CODE_PAGE in wine-env.sh); Wine takes its ANSI and OEM
# code pages from the locale of LC_CTYPE, which must exist for the C
# library, or Wine falls back to code page 1252 and to ASCII host file
# names. Run as root on Debian 12 (package locales); safe to run again:
# a locale that is there already is left as it is.
# Usage: install-locales.sh
set -euo pipefail

# Locale name, source definition.
LOCALES=(
  "en_US.UTF-8 en_US"
  "ja_JP.UTF-8 ja_JP"
  "zh_CN.UTF-8 zh_CN"
  "hi_IN.UTF-8 hi_IN"
)

present() {   # name -> true when the C library knows the locale
  local wanted
  wanted=$(echo "${1%%.*}.utf8" | tr '[:upper:]' '[:lower:]')
  locale -a 2>/dev/null | tr '[:upper:]' '[:lower:]' | grep -qx "$wanted"
}

missing=()
for entry in "${LOCALES[@]}"; do
  read -r name source <<<"$entry"
  present "$name" || missing+=("$name:$source")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "install-locales: missing locales: ${missing[*]%%:*}" >&2
  echo "install-locales: run as root to compile them" >&2
  exit 1
fi
command -v localedef >/dev/null || { echo "install-locales: no localedef (package locales)" >&2; exit 1; }
for entry in "${missing[@]}"; do
  name=${entry%%:*}
  source=${entry#*:}
  # -c: write the locale despite warnings in the definition (localedef
  # then ends with 1; the locale is there all the same).
  localedef -c -i "$source" -f UTF-8 "$name" || present "$name" || {
    echo "install-locales: localedef could not compile $name" >&2
    exit 1
  }
done
