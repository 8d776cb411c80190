#!/usr/bin/env bash
# Checks the pages of a site made with --site with axe-core in headless Chromium, at 1000 and 400 px:
# prints each violation (impact, rule, how many elements, the first one's markup) per page and width,
# and exits 1 when one is serious or critical. The pages' Content-Security-Policy allows their own
# style and script only, so each page is checked as a copy beside it with the policy taken out and
# axe-core put in.
#
#   bench/axe-site.sh AXE_MIN_JS SITE_DIR [PAGE...]   (pages default to every .html Quorvel wrote)
#
# axe-core comes from npm (npm install axe-core in a scratch folder; AXE_MIN_JS is its axe.min.js).
set -euo pipefail

axe=$(realpath "${1:?usage: bench/axe-site.sh AXE_MIN_JS SITE_DIR [PAGE...]}")
site=$(realpath "${2:?usage: bench/axe-site.sh AXE_MIN_JS SITE_DIR [PAGE...]}")
shift 2
chromium=${CHROMIUM:-/usr/bin/chromium}
pages=("$@")
if [[ ${#pages[@]} -eq 0 ]]; then
  # Quorvel's pages are the ones with the frame's site links.
  mapfile -t pages < <(cd "$site" && grep -l 'nav class="site"' -- *.html || true)
fi
profile=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-axe.XXXXXX")
trap 'rm -rf "$profile"; rm -f "$site"/.axe-*.html' EXIT

serious=0
for page in "${pages[@]}"; do
  copy="$site/.axe-$page"
  sed -e '/http-equiv="Content-Security-Policy"/d' "$site/$page" >"$copy"
  cat >>"$copy" <<HTML
<script src="file://$axe"></script>
<script>
axe.run(document, {resultTypes: ['violations']}).then(results => {
  const lines = results.violations.map(v => 'VIOLATION ' + (v.impact || 'none') + ' ' + v.id + ' ' +
      v.nodes.length + ' ' + JSON.stringify(v.nodes[0].html.slice(0, 160)));
  const out = document.createElement('pre');
  out.id = 'axe-out';
  out.textContent = lines.concat(['CHECKED ' + results.passes.length + ' passes']).join('\n');
  document.body.appendChild(out);
});
</script>
HTML
  for width in 1000 400; do
    dom=$("$chromium" --headless --no-sandbox --disable-gpu --no-first-run --disable-background-networking \
      --disable-component-update --disable-sync --allow-file-access-from-files --window-size=$width,900 \
      --virtual-time-budget=15000 --user-data-dir="$profile" --dump-dom "file://$copy" 2>/dev/null)
    report=$(sed -n '/<pre id="axe-out">/,/<\/pre>/p' <<<"$dom" | sed -e 's/<[^>]*>//g' -e 's/&quot;/"/g' \
      -e 's/&lt;/</g' -e 's/&gt;/>/g' -e 's/&amp;/\&/g')
    [[ -n $report ]] || report="NOT CHECKED (axe-core did not finish)"
    while IFS= read -r line; do
      echo "$page $width px: $line"
      [[ $line == "VIOLATION serious "* || $line == "VIOLATION critical "* || $line == NOT* ]] &&
        serious=$((serious + 1))
    done <<<"$report"
  done
done
[[ $serious -eq 0 ]]
