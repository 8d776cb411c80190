#!/usr/bin/env bash
# Accessibility of the pages Quorvel writes, as axe-core sees them in headless Chromium at 1000 and
# 400 px: the keyword, contents and start pages of a site made from a compiled help file (the lexicon
# fixture unless told), and the keyword page of each index file given. Fails on any serious or
# critical violation. axe-core and playwright-core come from npm into a cache folder outside the tree.
#
#   bench/axe-check.sh HHK2HTML [FILE.chm] [INDEX.hhk...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
hhk2html=$(realpath "${1:?usage: bench/axe-check.sh HHK2HTML [FILE.chm] [INDEX.hhk...]}")
chm=$(realpath "${2:-$here/../tests/fixtures/chm/lexicon.chm}")
shift $(($# < 2 ? $# : 2))
chromium=${CHROMIUM:-/usr/bin/chromium}
modules=${QUORVEL_AXE_MODULES:-${XDG_CACHE_HOME:-$HOME/.cache}/quorvel-axe}

command -v node >/dev/null || { echo "axe-check: Node.js and npm are needed" >&2; exit 1; }
if [[ ! -d $modules/node_modules/axe-core || ! -d $modules/node_modules/playwright-core ]]; then
  mkdir -p "$modules"
  (cd "$modules" && npm install --no-audit --no-fund --silent axe-core@4 playwright-core@1)
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-axe.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$hhk2html" --site "$work/site" "$chm"
pages=()
for page in index.html contents.html keywords.html; do
  [[ -f $work/site/$page ]] && pages+=("$work/site/$page")
done
n=0
for index in "$@"; do
  n=$((n + 1))
  "$hhk2html" --format=html5 -o "$work/index-$n.html" "$index"
  pages+=("$work/index-$n.html")
done
node "$here/axe-check.mjs" "$modules/node_modules" "$chromium" 1000,400 "${pages[@]}"
