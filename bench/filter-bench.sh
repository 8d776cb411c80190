#!/usr/bin/env bash
# The web page's filter on a large index, in headless Chromium: makes an index of KEYWORDS keywords
# (46000 unless told; a sub-keyword on every fifth; every keyword holds "item"), converts it with
# --format=html5, focuses the filter and types into it as a reader does: a first letter, a word, a second
# word, backspaces, clearing the box, a word that matches nothing, pasting, a word that matches every
# keyword. It prints how long each keystroke took up to the next frame (the input event, the filter's
# work, style, layout and paint) and how much of it was the filter's script, the median and the slowest.
#
# An index file given instead of KEYWORDS is converted and typed into as it is.
#
#   bench/filter-bench.sh HHK2HTML [KEYWORDS|INDEX]
set -euo pipefail

hhk2html=$(realpath "${1:?usage: bench/filter-bench.sh HHK2HTML [KEYWORDS|INDEX]}")
keywords=${2:-46000}
chromium=${CHROMIUM:-/usr/bin/chromium}
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-filter.XXXXXX")
trap 'rm -rf "$work"' EXIT

if [[ -f $keywords ]]; then
  cp -- "$keywords" "$work/index.hhk"
else
awk -v n="$keywords" 'BEGIN {
  srand(7); split("alpha beta gamma delta config filter window print export import network proxy cache font colour table", w, " ");
  printf "<HTML><HEAD></HEAD><BODY>\r\n<UL>\r\n";
  for (i = 1; i <= n; i++) {
    k = w[int(rand() * 16) + 1] " " w[int(rand() * 16) + 1] " item " i;
    printf "<LI> <OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"%s\"><param name=\"Name\" value=\"Topic %d\"><param name=\"Local\" value=\"t%d.htm\"></OBJECT>\r\n", k, i, i;
    if (i % 5 == 0) printf "<UL><LI> <OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"sub %s\"><param name=\"Name\" value=\"S\"><param name=\"Local\" value=\"s%d.htm\"></OBJECT></UL>\r\n", w[int(rand() * 16) + 1], i;
  }
  printf "</UL>\r\n</BODY></HTML>\r\n" }' > "$work/index.hhk"
fi
"$hhk2html" --format=html5 -o "$work/page.html" "$work/index.hhk"
echo "page: $(stat -c %s "$work/page.html") bytes, $(grep -c 'class="k"' "$work/page.html") keywords"

# The page is written into a frame; a second frame's document is left open so that Chromium dumps the
# result only when the run is over (no virtual time, which would stop the clock). A keystroke is timed
# up to a task after the next animation frame, that is once that frame's rendering is done.
cat > "$work/harness.html" <<'HTML'
<!DOCTYPE html><html><head><meta charset="utf-8"><title>filter bench</title></head><body>
<pre id="out"></pre><iframe id="f" style="width:1000px;height:800px"></iframe><iframe id="hold"></iframe>
<script>
const hold = document.getElementById('hold').contentDocument;
hold.open();
const request = new XMLHttpRequest();
request.open('GET', 'page.html', false);
request.send();
const d = document.getElementById('f').contentDocument;
const frame = () => new Promise(done => requestAnimationFrame(() => setTimeout(done, 0)));
const steps = [['first letter', 'c'], ['typing', 'co'], ['typing', 'con'], ['typing', 'conf'], ['typing', 'config'],
  ['second word', 'config '], ['second word', 'config f'], ['second word', 'config fi'], ['second word', 'config fil'],
  ['backspace', 'config fi'], ['backspace', 'config f'], ['backspace', 'config'], ['backspace', 'con'],
  ['backspace', 'co'], ['backspace', 'c'], ['backspace', ''], ['no match', 'q'], ['no match', 'qz'],
  ['backspace', 'q'], ['clear', ''], ['paste', 'config fil'], ['match all', 'item'], ['first letter', 'c'],
  ['match all', 'item'], ['no match', 'q'], ['match all', 'item'], ['clear', ''], ['paste', 'item'], ['no match', 'itemz'],
  ['clear', '']];
(async () => {
  const out = [];
  let start = performance.now();
  d.open(); d.write(request.responseText); d.close();
  await frame();
  out.push('page shown in ' + (performance.now() - start).toFixed(0) + ' ms');
  const box = d.getElementById('filter'), times = [];
  start = performance.now();
  box.focus();
  await frame();
  out.push('box focused (the filter reads the keywords) in ' + (performance.now() - start).toFixed(0) + ' ms');
  for (const [what, value] of steps) {
    start = performance.now();
    box.value = value;
    box.dispatchEvent(new Event('input'));
    const script = performance.now() - start;
    await frame();
    const ms = performance.now() - start;
    times.push(ms);
    // Lists out of sight are brought up to date after the frame, while <main> is aria-busy; counted
    // then by what is hidden, as laying out the whole page to count it would change what is timed next.
    for (let wait = 0; d.querySelector('main[aria-busy]') && wait < 1000; wait++) await new Promise(done => setTimeout(done, 10));
    const shown = [...d.querySelectorAll('li[id] > .k')].filter(k => !k.closest('[hidden]')).length;
    out.push((what + ' ' + JSON.stringify(value)).padEnd(24) + ms.toFixed(1).padStart(8) + ' ms (script ' + script.toFixed(1).padStart(5) + ' ms), ' + shown + ' keywords shown');
    await frame();
  }
  const sorted = [...times].sort((a, b) => a - b);
  out.push('median ' + sorted[Math.floor(sorted.length / 2)].toFixed(1) + ' ms, slowest ' + sorted[sorted.length - 1].toFixed(1) + ' ms');
  document.getElementById('out').textContent = out.join('\n') + '\nEND\n';
  hold.close();
})();
</script></body></html>
HTML
"$chromium" --headless --no-sandbox --disable-gpu --disable-quic --no-first-run --disable-background-networking \
  --disable-component-update --disable-sync --allow-file-access-from-files --window-size=1000,800 \
  --user-data-dir="$work/profile" --dump-dom "file://$work/harness.html" 2>/dev/null |
  sed -n '/<pre id="out">/,/END/p' | sed 's/<pre id="out">//; /END/d'
