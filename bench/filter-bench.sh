#!/usr/bin/env bash
# The web page's filter on a large index, in headless Chromium: makes an index of KEYWORDS keywords
# (46000 unless told; each with a sub-keyword on every fifth), converts it with --format=html5, then
# types a word into the filter letter by letter and clears it, and prints how long each keystroke took
# up to the page's new layout (input event, the filter's work, style and layout).
#
#   bench/filter-bench.sh HHK2HTML [KEYWORDS]
set -euo pipefail

hhk2html=$(realpath "${1:?usage: bench/filter-bench.sh HHK2HTML [KEYWORDS]}")
keywords=${2:-46000}
chromium=${CHROMIUM:-/usr/bin/chromium}
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-filter.XXXXXX")
trap 'rm -rf "$work"' EXIT

awk -v n="$keywords" 'BEGIN {
  srand(7); split("alpha beta gamma delta config filter window print export import network proxy cache font colour table", w, " ");
  printf "<HTML><HEAD></HEAD><BODY>\r\n<UL>\r\n";
  for (i = 1; i <= n; i++) {
    k = w[int(rand() * 16) + 1] " " w[int(rand() * 16) + 1] " " i;
    printf "<LI> <OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"%s\"><param name=\"Name\" value=\"Topic %d\"><param name=\"Local\" value=\"t%d.htm\"></OBJECT>\r\n", k, i, i;
    if (i % 5 == 0) printf "<UL><LI> <OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"sub %s\"><param name=\"Name\" value=\"S\"><param name=\"Local\" value=\"s%d.htm\"></OBJECT></UL>\r\n", w[int(rand() * 16) + 1], i;
  }
  printf "</UL>\r\n</BODY></HTML>\r\n" }' > "$work/index.hhk"
"$hhk2html" --format=html5 -o "$work/page.html" "$work/index.hhk"
echo "page: $(stat -c %s "$work/page.html") bytes, $(grep -c 'class="k"' "$work/page.html") keywords"

# The page is written into the frame synchronously, and each keystroke is timed up to the style and
# layout it causes, so that the whole run ends before Chromium dumps the result (no virtual time, which
# would stop the clock).
cat > "$work/harness.html" <<'HTML'
<!DOCTYPE html><html><head><meta charset="utf-8"><title>filter bench</title></head><body>
<pre id="out"></pre><iframe id="f" style="width:1000px;height:800px"></iframe>
<script>
const request = new XMLHttpRequest();
request.open('GET', 'page.html', false);
request.send();
const d = document.getElementById('f').contentDocument;
d.open(); d.write(request.responseText); d.close();
const box = d.getElementById('filter'), out = [], times = [];
void d.body.offsetHeight;
for (const value of ['c', 'co', 'con', 'conf', 'confi', 'config', 'config ', 'config f', 'config fi', 'config fil', 'config', '']) {
  const start = performance.now();
  box.value = value;
  box.dispatchEvent(new Event('input'));
  void d.body.offsetHeight;
  const ms = performance.now() - start;
  times.push(ms);
  const shown = [...d.querySelectorAll('li[id] > .k')].filter(k => !k.closest('[hidden]')).length;
  out.push(JSON.stringify(value) + ' ' + ms.toFixed(1) + ' ms, ' + shown + ' keywords shown');
}
const sorted = [...times].sort((a, b) => a - b);
out.push('median ' + sorted[Math.floor(sorted.length / 2)].toFixed(1) + ' ms, slowest ' + sorted[sorted.length - 1].toFixed(1) + ' ms');
document.getElementById('out').textContent = out.join('\n') + '\nEND\n';
</script></body></html>
HTML
"$chromium" --headless --no-sandbox --disable-gpu --disable-quic --no-first-run --disable-background-networking \
  --disable-component-update --disable-sync --allow-file-access-from-files --window-size=1000,800 \
  --user-data-dir="$work/profile" --dump-dom "file://$work/harness.html" 2>/dev/null |
  sed -n '/<pre id="out">/,/END/p' | sed 's/<pre id="out">//; /END/d'
