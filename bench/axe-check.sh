#!/usr/bin/env bash
# axe-core's accessibility rules on pages Quorvel writes, in headless Chromium at 1000 and 400 px wide:
# each page as it opens and again with its filter holding a word no keyword holds. Prints each
# violation (impact, rule, how many elements, the first of them) and a count of the serious and
# critical ones; exits 1 when there is one.
#
# axe-core comes from npm (npm install axe-core in a folder of your choosing). It is injected into a
# copy of each page without its Content-Security-Policy, which would refuse any script but the page's own.
#
#   bench/axe-check.sh AXE_MIN_JS PAGE.html...
set -euo pipefail

axe=$(realpath "${1:?usage: bench/axe-check.sh AXE_MIN_JS PAGE.html...}")
shift
chromium=${CHROMIUM:-/usr/bin/chromium}
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-axe.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp -- "$axe" "$work/axe.min.js"

pages=""
n=0
for page in "$@"; do
  # The pages sit beside each other as the site writes them; the copy keeps the name for the report.
  sed 's/<meta http-equiv="Content-Security-Policy"[^>]*>//' "$page" > "$work/page$n.html"
  pages+="['page$n.html', $(printf '%s' "$page" | python3 -c 'import json,sys; print(json.dumps(sys.stdin.read()))')],"
  n=$((n + 1))
done

cat > "$work/harness.html" <<HTML
<!DOCTYPE html><html><head><meta charset="utf-8"><title>axe</title></head><body>
<pre id="out"></pre><iframe id="hold" hidden></iframe>
<script>
const hold = document.getElementById('hold').contentDocument;
hold.open();
const pages = [$pages];
(async () => {
  const out = [];
  let serious = 0;
  for (const width of [1000, 400]) for (const [src, name] of pages) for (const state of ['opened', 'filtered']) {
    const frame = document.createElement('iframe');
    frame.style.width = width + 'px'; frame.style.height = '800px';
    await new Promise(done => { frame.onload = done; frame.src = src; document.body.appendChild(frame); });
    const d = frame.contentDocument, w = frame.contentWindow;
    const box = d.getElementById('filter');
    if (state === 'filtered') {
      if (!box) { frame.remove(); continue; }
      box.value = 'zzqqxx'; box.dispatchEvent(new Event('input'));
    }
    await new Promise(done => setTimeout(done, 300));
    await new Promise(done => { const s = d.createElement('script'); s.src = 'axe.min.js'; s.onload = done; d.head.appendChild(s); });
    const result = await w.axe.run(d, {resultTypes: ['violations']});
    for (const v of result.violations) {
      if (v.impact === 'serious' || v.impact === 'critical') serious++;
      out.push(width + ' px ' + name + ' (' + state + '): ' + v.impact + ' ' + v.id + ' x' + v.nodes.length + ' ' + v.nodes[0].target.join(' '));
    }
    out.push(width + ' px ' + name + ' (' + state + '): ' + result.violations.length + ' rules violated, ' + result.passes.length + ' passed');
    frame.remove();
  }
  out.push('serious or critical: ' + serious);
  document.getElementById('out').textContent = out.join('\n') + '\nEND\n';
  hold.close();
})();
</script></body></html>
HTML
report=$(timeout 300 "$chromium" --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
  --disable-background-networking --disable-component-update --disable-sync --allow-file-access-from-files \
  --window-size=1200,900 --user-data-dir="$work/profile" --dump-dom "file://$work/harness.html" 2>/dev/null |
  sed -n '/<pre id="out">/,/END/p' | sed 's/<pre id="out">//; /END/d')
printf '%s\n' "$report"
grep -q '^serious or critical: 0$' <<<"$report"
