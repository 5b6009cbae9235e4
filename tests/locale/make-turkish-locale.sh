#!/bin/sh
# Makes the Turkish locale tr_TR.UTF-8 under DIR (for LOCPATH=DIR), without root, from the
# locale sources of the `locales` package. Exits 77 (the test is skipped) when localedef or
# the sources are missing; does nothing when the locale is already there.
set -eu
dir=${1:?usage: make-turkish-locale.sh DIR}
if [ -f "$dir/tr_TR.UTF-8/LC_CTYPE" ]; then exit 0; fi
if ! command -v localedef >/dev/null 2>&1; then
    echo "localedef is missing (install the locales package): the Turkish locale tests are skipped"
    exit 77
fi
mkdir -p "$dir"
# localedef exits 1 when it only warned; the locale is made all the same.
localedef -i tr_TR -f UTF-8 "$dir/tr_TR.UTF-8" || [ -f "$dir/tr_TR.UTF-8/LC_CTYPE" ]
