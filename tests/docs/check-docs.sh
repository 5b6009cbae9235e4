#!/usr/bin/env bash
# Checks the manual pages, the bash completion and README against the program: every page
# formats without a warning, every command and option that fwpak-cli's --help lists appears in
# fwpak-cli's page and is offered by the completion, and the exit code table is the same in
# --help, the page, README and the program's own list of codes (cli/ExitCode.h beside README),
# and the page names every field of the JSON schemas (docs/schema/) as stable.
#   check-docs.sh FWPAK-CLI MAN-DIR COMPLETION-FILE README
set -uo pipefail
cli=$1 man_dir=$2 completion=$3 readme=$4
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

for page in "$man_dir"/*.[18]; do
  warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1)
  [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
  grep -q '^\.SH NAME' "$page" || fail "$(basename "$page"): no NAME section"
done
for program in fwpak-cli Fwpak Fwpak2 Fwpak-sim fwpak-demo; do
  [ -f "$man_dir/$program.1" ] || fail "no page for $program"
done

# fwpak-cli's page lists each option once, and its machine description example keeps its
# quotes when formatted (a request line would take them as its arguments' delimiters).
# (Option entries only: the command names head one entry in each of several sections.)
twice=$(grep -A1 '^\.TP' "$man_dir/fwpak-cli.1" | grep -E '^\.BR? \\-' | sort | uniq -d)
[ -z "$twice" ] || fail "fwpak-cli.1 lists twice: $twice"
groff -man -Tutf8 -P-cbou -rLL=200n "$man_dir/fwpak-cli.1" 2>/dev/null |
  grep -qF '{"drives": [{"vendor": "NORDA", "product": "CDW-4816", "revision": "A150"}]}' ||
  fail "fwpak-cli.1: the MACHINE.json example lost its quotes"

# The completion's answer for a command line whose last word is being completed.
source "$completion"
complete_words() {
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _fwpak_cli
  printf '%s\n' "${COMPREPLY[@]}"
}
# The long options a --help text lists (CLI11: "  -h,--help  ..." or "  --sim MACHINE.json ...").
options_of() { grep -oE '^ +(-[A-Za-z],)?--[a-z][a-z-]*' | sed -E 's/.*(--[a-z-]+)$/\1/'; }

page=$man_dir/fwpak-cli.1
commands=$("$cli" --help | sed -n '/^Subcommands:/,/^$/p' | awk 'NR > 1 && NF { print $1 }')
[ -n "$commands" ] || fail "no commands in fwpak-cli --help"
offered=$(complete_words fwpak-cli "")
for command in $commands; do
  grep -q "^\.B fwpak-cli $command" "$page" || fail "fwpak-cli.1: no synopsis of $command"
  grep -qx "\.B $command" "$page" || fail "fwpak-cli.1: $command not described"
  grep -qx "$command" <<<"$offered" || fail "completion: command $command not offered"
  command_offers=$(complete_words fwpak-cli "$command" --)
  for option in $("$cli" "$command" --help | options_of); do
    roff=${option//-/\\-}
    grep -qF -- "$roff" "$page" || fail "fwpak-cli.1: $command $option missing"
    grep -qx -- "$option" <<<"$command_offers" || fail "completion: $command $option not offered"
  done
done
for option in $("$cli" --help | sed '/^Subcommands:/,$d' | options_of); do
  grep -qF -- "${option//-/\\-}" "$page" || fail "fwpak-cli.1: $option missing"
  grep -qx -- "$option" <<<"$(complete_words fwpak-cli --)" || fail "completion: $option not offered"
done

# Values and file names: the edition's values, directories for --keep.
[ "$(complete_words fwpak-cli flash x.EXE --edition "" | tr '\n' ' ')" = "1 2 " ] ||
  fail "completion: --edition does not offer 1 2"

# The exit code table, as "CODE MEANING" lines, from each place that shows it.
help_codes=$("$cli" --help | sed -n '/^Exit codes:/,/^$/p' | sed -nE 's/^ +([0-9]+) +(.*)$/\1 \2/p')
# The page: ".B CODE" after ".TP", then the meaning up to the next request.
man_codes=$(awk '/^\.SH/ { on = ($0 == ".SH EXIT STATUS") }
  on && /^\.B [0-9]+$/ { if (code != "") print code " " text; code = $2; text = ""; next }
  on && code != "" && /^\./ { print code " " text; code = ""; next }
  on && code != "" { text = text (text == "" ? "" : " ") $0 }
  END { if (code != "") print code " " text }' "$page" | sed 's/\\-/-/g')
# README: the rows "| CODE | MEANING |" of the section "## Exit codes".
readme_codes=$(awk '/^## / { on = ($0 == "## Exit codes") } on' "$readme" |
  sed -nE 's/^\| *([0-9]+) *\| *(.*[^ ]) *\|$/\1 \2/p')
source_codes=$(grep -oE 'kExit[A-Za-z]+ = [0-9]+' "$(dirname "$readme")/cli/ExitCode.h" |
  awk '{ print $3 }')
[ -n "$help_codes" ] || fail "no exit codes in fwpak-cli --help"
[ "$man_codes" = "$help_codes" ] ||
  fail "fwpak-cli.1: the exit codes differ from --help:"$'\n'"$(diff <(echo "$help_codes") <(echo "$man_codes"))"
[ "$readme_codes" = "$help_codes" ] ||
  fail "README: the exit codes differ from --help:"$'\n'"$(diff <(echo "$help_codes") <(echo "$readme_codes"))"
[ "$(awk '{ print $1 }' <<<"$help_codes")" = "$source_codes" ] ||
  fail "--help does not list the exit codes of cli/ExitCode.h ($(echo $source_codes))"

# The JSON outputs: each schema allows no field it does not list, and the page's JSON OUTPUT
# section names every field of every schema as stable.
json_section=$(awk '/^\.SH/ { on = ($0 == ".SH JSON OUTPUT") } on' "$page")
for schema in "$(dirname "$readme")"/docs/schema/*.schema.json; do
  name=$(basename "$schema")
  open=$(jq '[.. | objects | select(.type == "object" and .additionalProperties != false)] | length' "$schema")
  [ "$open" = 0 ] || fail "$name: $open objects allow fields the schema does not list"
  for field in $(jq -r '[.. | objects | .properties? // empty | keys[]] | unique[]' "$schema"); do
    grep -qE "^\.BR? $field( |$)" <<<"$json_section" || fail "fwpak-cli.1: JSON OUTPUT does not name $field ($name)"
  done
done

[ "$failures" -eq 0 ] && echo "The manual pages, the completion and README match fwpak-cli."
exit $((failures > 0))
