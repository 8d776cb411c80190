#!/usr/bin/env bash
# The benchmark: generates a large classic-layout index (100 MB unless SIZE_MB says otherwise), times
# hhk2html against `wc -l` on it with hyperfine (warm cache), measures peak memory with
# /usr/bin/time -v, and runs bench_core for the core's phases.
#
#   bench/run-bench.sh [BUILD_DIR]     BUILD_DIR defaults to build-bench, configured in Release if needed
#
# Needs hyperfine, jq and GNU time: scripts/ensure-deps bench installs them.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(realpath -m "${1:-$root/build-bench}")
size_mb=${SIZE_MB:-100}
runs=${RUNS:-10}

for tool in hyperfine jq /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "run-bench.sh: $tool is missing" >&2; exit 1; }
done

if [[ ! -x $build/src/cli/hhk2html || ! -x $build/bench/bench_core || ! -x $build/bench/gen_index ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BUILD_GUI=OFF -DQUORVEL_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build" -j2 --target hhk2html bench_core gen_index >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
index="$work/index.hhk"
page="$work/page.htm"
hhk2html="$build/src/cli/hhk2html"

"$build/bench/gen_index" $((size_mb * 1000000)) > "$index"
bytes=$(stat -c %s "$index")
echo "index: $bytes bytes, $(wc -l < "$index") lines (gen_index $((size_mb * 1000000)))"
echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
echo

# --shell=none keeps the shell's start-up out of the times; hyperfine sends standard output to
# /dev/null, so the commands without -o are `hhk2html INDEX >/dev/null`. The default reader is the
# sitemap one; --reader=exact gives the window's reading beside it.
hyperfine --shell=none --warmup 3 --runs "$runs" --style basic --export-json "$work/times.json" \
  --command-name "wc -l INDEX" "wc -l $index" \
  --command-name "hhk2html -o OUT INDEX" "$hhk2html -o $page $index" \
  --command-name "hhk2html --reader=exact -o OUT INDEX" "$hhk2html --reader=exact -o $page $index" \
  --command-name "hhk2html INDEX >/dev/null" "$hhk2html $index" \
  --command-name "hhk2html --reader=exact INDEX >/dev/null" "$hhk2html --reader=exact $index" \
  --command-name "hhk2html --format=html5 -o OUT INDEX" "$hhk2html --format=html5 -o $page $index" \
  --command-name "hhk2html --format=html5 --order=index -o OUT INDEX" "$hhk2html --format=html5 --order=index -o $page $index"
echo

peak_kib() {
  /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }'
}
peak_file=$(peak_kib "$hhk2html" -o "$page" "$index")
peak_file_exact=$(peak_kib "$hhk2html" --reader=exact -o "$page" "$index")
peak_stdout=$(peak_kib "$hhk2html" "$index")
peak_stdout_exact=$(peak_kib "$hhk2html" --reader=exact "$index")
peak_wc=$(peak_kib wc -l "$index")
peak_html5=$(peak_kib "$hhk2html" --format=html5 -o "$page" "$index")
peak_html5_index=$(peak_kib "$hhk2html" --format=html5 --order=index -o "$page" "$index")
# Standard input through a pipe, as `cat INDEX | hhk2html - >/dev/null`: spooled, not kept in memory.
peak_stdin=$(peak_kib "$hhk2html" - < <(cat "$index"))

echo "Summary (median of $runs warm runs; ratio to wc -l; peak memory from /usr/bin/time -v)"
jq -r --argjson bytes "$bytes" --argjson peaks "[$peak_wc, $peak_file, $peak_file_exact, $peak_stdout, $peak_stdout_exact, $peak_html5, $peak_html5_index]" '
  (.results[0].median) as $wc
  | .results | to_entries[]
  | [ .value.command,
      (.value.median * 1000 | . * 10 | round / 10 | tostring) + " ms",
      ((.value.median / $wc) * 100 | round / 100 | tostring) + " x wc",
      (($bytes / .value.median / 1e6) | round | tostring) + " MB/s",
      "peak " + (($peaks[.key] * 1024 / 1e6) * 10 | round / 10 | tostring) + " MB = "
        + (($peaks[.key] * 1024 / $bytes) * 100 | round / 100 | tostring) + " x index" ]
  | @tsv' "$work/times.json" | column -t -s $'\t'
echo "cat INDEX | hhk2html - >/dev/null: peak $(awk -v k="$peak_stdin" 'BEGIN { printf "%.1f", k * 1024 / 1e6 }') MB"
echo
echo "Goals: hhk2html -o at most 4 x wc -l; peak memory under 2.5 x the index"
jq -r '(.results[1].median) as $classic | .results[] | select(.command | startswith("hhk2html --format=html5"))
  | "\(.command): \((.median / $classic) * 100 | round / 100) x the classic sitemap page (goal: at most 3 x)"' "$work/times.json"
echo

# The web page sorts in bounded memory: its peak on a far larger index (HUGE_MB, 1000 unless 0 skips it).
huge_mb=${HUGE_MB:-1000}
if (( huge_mb > 0 )); then
  "$build/bench/gen_index" $((huge_mb * 1000000)) > "$work/huge.hhk"
  peak_huge=$(peak_kib "$hhk2html" --format=html5 -o "$page" "$work/huge.hhk")
  echo "hhk2html --format=html5 on $(stat -c %s "$work/huge.hhk") bytes: peak $(awk -v k="$peak_huge" 'BEGIN { printf "%.1f", k * 1024 / 1048576 }') MiB (goal: at most 128 MiB)"
  rm -f "$work/huge.hhk"
  echo
fi

"$build/bench/bench_core" "$index" 5
