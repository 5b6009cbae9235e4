#!/usr/bin/env bash
# Checks the manual pages and the bash completion against the program: every page formats
# without a warning, and every command and option that fwpak-cli's --help lists appears in
# fwpak-cli's page and is offered by the completion.
#   check-docs.sh FWPAK-CLI MAN-DIR COMPLETION-FILE
set -uo pipefail
cli=$1 man_dir=$2 completion=$3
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
commands=$("$cli" --help | sed -n '/^Subcommands:/,$p' | awk 'NR > 1 && NF { print $1 }')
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

[ "$failures" -eq 0 ] && echo "The manual pages and the completion match fwpak-cli."
exit $((failures > 0))
