#!/bin/sh
# Makes the Unix locales en_US.UTF-8 and zh_TW.UTF-8 under DIR (for LOCPATH=DIR), without root,
# from the locale sources of the `locales` package. Wine takes a program's ANSI code page from
# the locale's name (en_US: 1252, zh_TW: 950) and the file names' Unix encoding from the locale
# itself: without the locale on the machine it falls back to ASCII and cannot make a file whose
# name has any other letter.
set -eu
dir=${1:?usage: make-code-page-locales.sh DIR}
if ! command -v localedef >/dev/null 2>&1 || [ ! -f /usr/share/i18n/locales/zh_TW ]; then
    echo "localedef or the locale sources are missing: install the locales package" >&2
    exit 1
fi
mkdir -p "$dir"
for locale in en_US zh_TW; do
    if [ -f "$dir/$locale.UTF-8/LC_CTYPE" ]; then continue; fi
    # localedef exits 1 when it only warned; the locale is made all the same.
    localedef -i "$locale" -f UTF-8 "$dir/$locale.UTF-8" || [ -f "$dir/$locale.UTF-8/LC_CTYPE" ]
done
