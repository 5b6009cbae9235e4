#!/usr/bin/env bash
# Builds the Debian package and checks it as a user would meet it: its control data and
# contents, lintian (when installed), then the package unpacked into a throw-away root and run
# from there: fwpak-cli --version and demo, the man page, the launchers, the desktop entry.
#   bash scripts/package-check.sh        (from anywhere; builds build/package)
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset package >/dev/null
cmake --build --preset package
cpack --preset package
deb=$(ls build/package/deb/fwpak_*.deb)

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

echo "== dpkg-deb --info"
dpkg-deb --info "$deb"
echo "== dpkg-deb --contents"
dpkg-deb --contents "$deb"
# (the listing is read whole first: grep -q would end the pipe before dpkg-deb has written it)
contents=$(dpkg-deb --contents "$deb")
grep -q " \./etc/fwpak/trusted/$" <<<"$contents" || fail "no /etc/fwpak/trusted/"

# lintian, informational tags included (hardening, sections, spelling): the package's own
# overrides say why each one it carries does not apply.
if command -v lintian >/dev/null; then
  echo "== lintian"
  lintian --info --fail-on error,warning,info "$deb" || fail "lintian"
else
  echo "== lintian: not installed, skipped"
fi

root=$(mktemp -d)
home=$(mktemp -d)
trap 'rm -rf "$root" "$home"' EXIT
dpkg -x "$deb" "$root"
usr=$root/usr

echo "== bin/: executables only, programs stripped"
for file in "$usr"/bin/*; do
  name=${file#"$root"}
  [ -f "$file" ] && [ -x "$file" ] || fail "$name is not an executable file"
  case $(head -c 4 "$file" | od -An -c | tr -d ' ') in
    177ELF) ;;
    '#!/b'*) continue ;;
    *) fail "$name is neither a program nor a script" ;;
  esac
done
for file in "$usr"/bin/* "$usr"/lib/fwpak/* "$usr"/libexec/*; do
  [ -f "$file" ] && [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = 177ELF ] || continue
  if readelf -S "$file" | grep -qE '\.(symtab|debug_info)'; then fail "${file#"$root"} is not stripped"; fi
done

echo "== the installed fwpak-cli"
version=$("$usr/bin/fwpak-cli" --version)
[ "$version" = "fwpak-cli $(dpkg-deb -f "$deb" Version)" ] || fail "--version says '$version'"
echo "$version"
(cd "$home" && "$usr/bin/fwpak-cli" demo --keep kept) >"$home/demo.txt" || fail "fwpak-cli demo"
grep -qF "Template: $usr/bin/Fwpak" "$home/demo.txt" || fail "demo did not use the installed Fwpak"
grep -qF "it now reports firmware A1B3." "$home/demo.txt" || fail "demo did not flash"
tail -4 "$home/demo.txt"
# The machine descriptions and schemas that --help and the page point to are where they say.
help=$("$usr/bin/fwpak-cli" --help)
grep -qF "/usr/share/fwpak/examples/" <<<"$help" || fail "--help does not point to the examples"
drives=$("$usr/bin/fwpak-cli" drives --sim "$usr/share/fwpak/examples/machine.json") &&
  grep -q CDW-4816 <<<"$drives" || fail "share/fwpak/examples/machine.json"
for schema in drives info models build flash; do
  jq -e . "$usr/share/fwpak/schema/$schema.schema.json" >/dev/null || fail "no schema $schema"
done

echo "== man pages"
for program in "$usr"/bin/*; do
  [ -f "$usr/share/man/man1/$(basename "$program").1.gz" ] || fail "no man page for $(basename "$program")"
done
page=$(MANWIDTH=80 man -l "$usr/share/man/man1/fwpak-cli.1.gz" 2>&1)
grep -q "^NAME" <<<"$page" && grep -q "fwpak-cli demo \[--keep DIR\]" <<<"$page" ||
  fail "man -l fwpak-cli.1.gz: $page"
head -5 <<<"$page"

echo "== Fwpak-sim beside its database, and the launchers"
"$usr/bin/fwpak-cli" info "$usr/lib/fwpak/Fwpak-sim" | grep -qx "kind: template" || fail "lib/fwpak/Fwpak-sim"
"$usr/bin/fwpak-cli" models "$usr/lib/fwpak/Fwpak-sim.INI" | grep -q CDW-4816 || fail "lib/fwpak/Fwpak-sim.INI"
# fwpak-demo copies the samples into ~/Fwpak-demo and starts the window, which stays open.
status=0
HOME=$home QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$home timeout 5 "$usr/bin/fwpak-demo" \
  >/dev/null 2>&1 || status=$?
[ "$status" = 124 ] || fail "fwpak-demo ended with $status instead of showing its window"
[ -f "$home/Fwpak-demo/A1B3.BIN" ] || fail "fwpak-demo did not copy the sample images"

echo "== the drive helper and its polkit action"
helper=$usr/libexec/fwpak-drive-helper
[ -x "$helper" ] || fail "no usr/libexec/fwpak-drive-helper"
[ -f "$usr/share/man/man8/fwpak-drive-helper.8.gz" ] || fail "no man page for fwpak-drive-helper"
policy=$usr/share/polkit-1/actions/org.fwpak.drive-helper.policy
# pkexec starts the helper only at the path the action names; the programs start it there.
grep -qF '<annotate key="org.freedesktop.policykit.exec.path">/usr/libexec/fwpak-drive-helper</annotate>' \
  "$policy" || fail "the polkit action does not name /usr/libexec/fwpak-drive-helper"
for program in "$usr/bin/Fwpak" "$usr/bin/fwpak-cli"; do
  grep -qaF /usr/libexec/fwpak-drive-helper "$program" || fail "${program#"$root"} looks elsewhere for the helper"
done

echo "== desktop entry"
entry=$usr/share/applications/fwpak-demo.desktop
desktop-file-validate "$entry" || fail "desktop-file-validate"
grep -qx "Exec=/usr/bin/fwpak-demo" "$entry" || fail "Exec is $(grep ^Exec= "$entry")"
icon=$(sed -n 's/^Icon=//p' "$entry")
for size in scalable/apps/$icon.svg 48x48/apps/$icon.png 256x256/apps/$icon.png; do
  [ -f "$usr/share/icons/hicolor/$size" ] || fail "no icon hicolor/$size"
done

echo "package check of $deb: $failures failure(s)"
exit $((failures > 0))
