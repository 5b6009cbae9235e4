#!/bin/bash
# Checks README's Layout section against the repository: every folder to the second level is
# listed there (a top folder as "name/" at the line's start, a folder inside it as "  name/"),
# and every folder listed there exists. Folders come from git when the tree is a clone, else
# from the file system (build trees and hidden folders left out).
#   check-layout.sh SOURCE-DIR
set -euo pipefail
root=${1:?usage: check-layout.sh SOURCE-DIR}

if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  actual=$(git -C "$root" ls-files | awk -F/ 'NF > 1 { print $1 } NF > 2 { print $1 "/" $2 }')
else
  actual=$(cd "$root" && find . -mindepth 1 -maxdepth 2 -type d -not -path './build*' \
             -not -path './.*' | sed 's|^\./||')
fi
actual=$(grep -v '^\.' <<<"$actual" | sort -u)

# The fenced block that follows "## Layout".
listed=$(awk '
  /^## / { inside = ($0 == "## Layout") ; next }
  inside && /^```/ { if (fence) exit; fence = 1; next }
  inside && fence && match($0, /^[^ ]+\//) { top = substr($0, 1, RLENGTH - 1); print top; next }
  inside && fence && match($0, /^  [^ ]+\//) { print top "/" substr($0, 3, RLENGTH - 3) }
' "$root/README.md" | sort -u)

if [ "$listed" != "$actual" ]; then
  echo "README's Layout section differs from the repository's folders (< README, > repository):"
  diff <(echo "$listed") <(echo "$actual") | grep '^[<>]'
  exit 1
fi
echo "README's Layout section lists every folder."
