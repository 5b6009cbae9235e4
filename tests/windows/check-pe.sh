#!/usr/bin/env bash
# Static checks of the Windows programs of a build, and of a flasher built from one of them:
#   - each program imports only DLLs of the system (the runtime is linked in);
#   - the key-word occurs exactly once in each program;
#   - the package region is in initialised data of the file, no base relocation points into it,
#     the checksum field is 0 and the file carries no signature (a patched copy would break
#     either);
#   - `fwpak-cli build` writes, from the Windows template, a flasher that differs from the
#     template only inside the region, and `fwpak-cli info` reads both.
#
#   check-pe.sh BUILD-DIR FWPAK-CLI [PROGRAM-NAMES...]
# FWPAK-CLI is any build of fwpak-cli with the same key-word (a Linux one, or the .exe run
# through a wrapper such as the build's wine-run.sh: "wine-run.sh path/fwpak-cli.exe").
set -euo pipefail

build=$1
cli=$2
shift 2
programs=("$@")
[ ${#programs[@]} -gt 0 ] || programs=(Fwpak Fwpak2 Fwpak-sim fwpak-cli)

keyword=$(sed -n 's/^#define FWPAK_KEYWORD_TEXT "\(.*\)"$/\1/p' "$build/generated/package_keyword.h")
[ ${#keyword} -eq 14 ] || { echo "no key-word in $build/generated/package_keyword.h" >&2; exit 1; }
objdump=x86_64-w64-mingw32-objdump  # reads 32-bit and 64-bit programs
region_size=524440
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

program_path() {
  find "$build" -name "$1.exe" -path "*/$2/*" -print -quit
}

# Offsets (from 0) of the key-word and its NUL in a file.
keyword_offsets() {
  grep -obaF -- "$keyword" "$1" | cut -d: -f1
}

# DLLs of the system the programs may import (the C run time msvcrt.dll ships with Windows).
system_dll() {
  case "${1,,}" in
    kernel32.dll | user32.dll | gdi32.dll | advapi32.dll | msvcrt.dll | comctl32.dll | \
      shell32.dll | ole32.dll | oleaut32.dll | comdlg32.dll | shlwapi.dll | uxtheme.dll | \
      version.dll | winmm.dll | ws2_32.dll | wintrust.dll | crypt32.dll) return 0 ;;
  esac
  return 1
}

# Field of the PE optional header / data directories as objdump prints it.
pe_field() {
  "$objdump" -p "$1" | awk -v name="$2" '$0 ~ name && !done {print $2; done = 1}'
}

check_program() {
  local exe=$1 name
  name=$(basename "$exe")
  local dlls
  dlls=$("$objdump" -p "$exe" | sed -n "s/^[[:space:]]*DLL Name: //p" | sort -u)
  echo "$name imports: $(echo $dlls)"
  for dll in $dlls; do
    system_dll "$dll" || fail "$name imports $dll, not a DLL of the system"
  done

  local offsets count
  offsets=$(keyword_offsets "$exe")
  count=$(echo "$offsets" | grep -c . || true)
  [ "$count" -eq 1 ] || fail "$name: the key-word occurs $count times"
  local offset=${offsets%%$'\n'*}

  # The region lies in a section's initialised bytes (file offset inside the section's raw
  # data), and no base relocation falls into it.
  "$objdump" -h "$exe" | awk -v off="$offset" -v size="$region_size" '
    function hex(s,  i, n) { n = 0; s = tolower(s)
      for (i = 1; i <= length(s); i++) n = n * 16 + index("0123456789abcdef", substr(s, i, 1)) - 1
      return n }
    /^ *[0-9]+ / {
      len = hex($3); vma = hex($4); filepos = hex($6); sect = $2
      if (off >= filepos && off + size <= filepos + len) { found = 1; print sect, $4, $6 }
    }
    END { if (!found) exit 1 }' >"$build/.region-section" ||
    fail "$name: the region is not inside one section's initialised data"
  local section vma filepos image_base
  read -r section vma filepos <"$build/.region-section" || true
  rm -f "$build/.region-section"
  image_base=$((16#$(pe_field "$exe" ImageBase)))
  if [ -n "${section:-}" ]; then
    echo "$name: region at file offset $offset in $section"
    local region_va=$((offset + 16#$vma - 16#$filepos))
    # Relocated addresses in the region would change the bytes the program reads at start.
    "$objdump" -p "$exe" | awk -v lo="$region_va" -v hi="$((region_va + region_size))" \
      -v base="$image_base" '
      function hex(s,  i, n) { n = 0; s = tolower(s)
      for (i = 1; i <= length(s); i++) n = n * 16 + index("0123456789abcdef", substr(s, i, 1)) - 1
      return n }
    /^Virtual Address:/ { page = hex($3) }
      /^[ \t]+reloc/ { va = base + page + hex($4)
                   if ($6 != "ABSOLUTE" && va >= lo && va < hi) bad++ }
      END { exit bad ? 1 : 0 }' || fail "$name: base relocations point into the region"
  fi
  # A checksum of the template would be wrong in every flasher: the build clears it.
  [ "$((16#$(pe_field "$exe" CheckSum)))" = 0 ] || fail "$name: the PE checksum is set"
  local security
  security=$("$objdump" -p "$exe" | awk '/Security Directory/ && !done {print $(NF-2) + 0; done = 1}')
  [ "${security:-0}" = 0 ] || fail "$name: carries a signature (security directory)"
}

arch_dirs=()
for program in "${programs[@]}"; do
  exe=$(find "$build" -name "$program.exe" -not -path "*/wine-prefix*" -print -quit)
  if [ -z "$exe" ]; then
    fail "$program.exe not found in $build"
    continue
  fi
  check_program "$exe"
done

# A flasher from the Windows template, by fwpak-cli build.
template=$(find "$build/programs" -name "Fwpak.exe" -print -quit)
sample=$(find "$build" -type d -name sample -print -quit)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ -n "$template" ] && [ -n "$sample" ]; then
  cp "$template" "$work/Fwpak.exe"
  cp "$sample/Fwpak.INI" "$sample/A1B3.BIN" "$work/"
  (cd "$work" && $cli build --db Fwpak.INI --model 0 --image A1B3.BIN --template Fwpak.exe \
    --out-dir . >build.log 2>&1) || { cat "$work/build.log" >&2; fail "fwpak-cli build failed"; }
  flasher=$(find "$work" -iname "*.exe" ! -name Fwpak.exe -print -quit)
  if [ -n "$flasher" ]; then
    echo "flasher: $(basename "$flasher") from $(basename "$template")"
    offset=$(keyword_offsets "$template")
    # Every differing byte lies behind the key-word and inside the region, but for the PE
    # checksum, which the builder writes for the flasher's own bytes.
    lfanew=$(od -An -tu4 -j60 -N4 "$flasher" | tr -d ' ')
    checksum=$((lfanew + 88))
    { cmp -l "$template" "$flasher" || true; } | awk -v lo="$((offset + 15))" -v hi="$((offset + region_size))" -v sum="$checksum" '
      { o = $1 - 1; if (o >= sum && o < sum + 4) next; if (o < lo || o >= hi) bad++; n++ }
      END { printf "flasher differs from the template in %d bytes, %d outside the region\n", n, bad
            exit ((n > 0 && !bad) ? 0 : 1) }' || fail "the flasher differs outside the region"
    # The checksum it carries is the one an independent reader computes.
    if /usr/bin/python3 -c "import pefile" 2>/dev/null; then
      /usr/bin/python3 - "$flasher" <<'PY' || fail "the flasher's PE checksum is not its own"
import sys, pefile
pe = pefile.PE(sys.argv[1], fast_load=True)
stored, computed = pe.OPTIONAL_HEADER.CheckSum, pe.generate_checksum()
print(f"flasher PE checksum {stored:08X}, computed {computed:08X}")
sys.exit(0 if stored == computed and stored != 0 else 1)
PY
    fi
    [ "$(stat -c %s "$template")" = "$(stat -c %s "$flasher")" ] || fail "the flasher's size differs"
    (cd "$work" && $cli info Fwpak.exe | grep -q "kind: template") ||
      fail "fwpak-cli info does not read the Windows template as a template"
    (cd "$work" && $cli info "$(basename "$flasher")" >info.log) && grep -q "kind: flasher" "$work/info.log" ||
      fail "fwpak-cli info does not read the flasher as a flasher"
    grep -q "CDW-4816" "$work/info.log" || fail "the flasher does not carry the chosen model"
  else
    fail "fwpak-cli build wrote no flasher"
  fi
else
  fail "no template (programs/Fwpak.exe) or sample data in $build"
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures PE check(s) failed" >&2
  exit 1
fi
echo "PE checks passed"
