#!/bin/sh
# Sets the checksum field of a PE file's optional header to 0 ("not computed"). The linker
# fills it in; a flasher is the template with its package region rewritten, so a checksum of
# the template would be wrong in every flasher, while 0 is right in both.
set -eu
file=$1
lfanew=$(od -An -tu4 -j60 -N4 "$file" | tr -d ' ')
signature=$(od -An -c -j"$lfanew" -N2 "$file" | tr -d ' ')
[ "$signature" = "PE" ] || { echo "$file: not a PE file" >&2; exit 1; }
# The checksum follows the signature (4 bytes), the file header (20) and 64 bytes of the
# optional header, in 32-bit and 64-bit programs alike.
printf '\000\000\000\000' | dd of="$file" bs=1 seek=$((lfanew + 88)) conv=notrunc status=none
