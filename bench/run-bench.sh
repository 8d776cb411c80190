#!/usr/bin/env bash
# The benchmark, in one run:
#   1. times: hhk2html -o with each reader and --format=html5 on a generated classic-layout index
#      (SIZE_MB, 100 unless set), against `wc -l` and `cp` on it, with hyperfine (warm cache);
#   2. memory: peak resident memory (/usr/bin/time -v) of the classic page with each reader and of
#      the web page on the inputs that once made memory or time grow (gen_index --shape, SHAPE_MB MiB
#      each, 256 unless set) and on a far larger usual index (HUGE_MB, 1000 unless set; 0 skips it);
#   3. bench_core's phases on the index.
# With BASELINE=/path/to/an/older/hhk2html, every figure is also taken for that program in the same
# run (the timed commands taking turns), so a change is measured before and after.
#
#   bench/run-bench.sh [BUILD_DIR]     BUILD_DIR defaults to build-bench, configured in Release if needed
#   SIZE_MB=10 SHAPE_MB=16 HUGE_MB=0 RUNS=3 CORE_RUNS=0 bench/run-bench.sh     a quick try
#   TIMEOUT=SECONDS stops each run of the memory table after that long (600 unless set)
#
# Needs hyperfine, jq and GNU time: scripts/ensure-deps bench installs them.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(realpath -m "${1:-$root/build-bench}")
size_mb=${SIZE_MB:-100}
shape_mb=${SHAPE_MB:-256}
huge_mb=${HUGE_MB:-1000}
runs=${RUNS:-10}
baseline=${BASELINE:-}

for tool in hyperfine jq /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "run-bench.sh: $tool is missing" >&2; exit 1; }
done
if [[ -n $baseline && ! -x $baseline ]]; then
  echo "run-bench.sh: BASELINE $baseline is not a program" >&2
  exit 1
fi

if [[ ! -x $build/src/cli/hhk2html || ! -x $build/bench/bench_core || ! -x $build/bench/gen_index ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BUILD_GUI=OFF -DQUORVEL_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build" -j2 --target hhk2html bench_core gen_index >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
index="$work/index.hhk"
page="$work/page.htm"
hhk2html="$build/src/cli/hhk2html"
gen_index="$build/bench/gen_index"

# The programs measured: this build, and the baseline when given.
programs=("$hhk2html")
labels=("")
if [[ -n $baseline ]]; then
  programs+=("$baseline")
  labels+=("BASELINE ")
fi

"$gen_index" $((size_mb * 1000000)) > "$index"
bytes=$(stat -c %s "$index")
echo "index: $bytes bytes, $(wc -l < "$index") lines (gen_index $((size_mb * 1000000)))"
echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
[[ -n $baseline ]] && echo "baseline: $baseline"
echo

# 1. Times. --shell=none keeps the shell's start-up out of them. The default reader is the sitemap one;
# --reader=exact is the window's.
# `cp` is the floor for a program that reads the index and writes a page of about its size.
commands=(--command-name "wc -l INDEX" "wc -l $index" --command-name "cp INDEX OUT" "cp $index $page")
for i in "${!programs[@]}"; do
  program=${programs[$i]} label=${labels[$i]}
  commands+=(
    --command-name "${label}hhk2html -o OUT INDEX" "$program -o $page $index"
    --command-name "${label}hhk2html --reader=exact -o OUT INDEX" "$program --reader=exact -o $page $index"
    --command-name "${label}hhk2html --format=html5 -o OUT INDEX" "$program --format=html5 -o $page $index"
  )
done
# The machine's speed drifts over a run, so the commands take turns: each round runs every command once
# (hyperfine --runs 1), after one round of warming up, and each median is over the rounds.
hyperfine --shell=none --runs 1 --style none "${commands[@]}" >/dev/null
for ((round = 1; round <= runs; ++round)); do
  hyperfine --shell=none --runs 1 --style none --export-json "$work/round-$round.json" "${commands[@]}" >/dev/null
done
jq -s '. as $rounds | {results: [range(0; $rounds[0].results | length) as $i
  | ([$rounds[].results[$i].times[0]] | sort) as $t | ($t | length) as $n
  | {command: $rounds[0].results[$i].command,
     median: (if $n % 2 == 1 then $t[($n - 1) / 2] else ($t[$n / 2 - 1] + $t[$n / 2]) / 2 end)}]}' \
  "$work"/round-*.json > "$work/times.json"
echo

echo "Times (median of $runs rounds, the commands taking turns; ratio to wc -l on the same file)"
jq -r --argjson bytes "$bytes" '
  (.results[0].median) as $wc
  | .results[]
  | [ .command,
      (.median * 1000 | . * 10 | round / 10 | tostring) + " ms",
      ((.median / $wc) * 100 | round / 100 | tostring) + " x wc -l",
      (($bytes / .median / 1e6) | round | tostring) + " MB/s" ]
  | @tsv' "$work/times.json" | column -t -s $'\t'
echo
jq -r '(.results | map({(.command): .median}) | add) as $m
  | "cp: \(($m["cp INDEX OUT"] / $m["wc -l INDEX"]) * 100 | round / 100) x wc -l, reading the index and writing as many bytes"' \
  "$work/times.json"
for label in "${labels[@]}"; do
  jq -r --arg who "$label" '
    def ratio(a; b): (a / b) * 100 | round / 100;
    (.results | map({(.command): .median}) | add) as $m
    | $m["wc -l INDEX"] as $wc
    | $m[$who + "hhk2html -o OUT INDEX"] as $classic
    | "\($who)-o: sitemap reader \(ratio($classic; $wc)) x wc -l, exact reader \(ratio($m[$who + "hhk2html --reader=exact -o OUT INDEX"]; $wc)) x wc -l (goal: at most 3 x each); --format=html5 \(ratio($m[$who + "hhk2html --format=html5 -o OUT INDEX"]; $classic)) x the classic sitemap page (goal: at most 3 x)"' \
    "$work/times.json"
done
echo

# 2. Memory: peak resident memory and wall time of one run each. A run is stopped after TIMEOUT
# seconds (600 unless set); its peak so far is shown as a lower bound.
timeout_s=${TIMEOUT:-600}
measure() {  # measure COMMAND... -> "PEAK_MIB SECONDS STOPPED"
  local report
  report=$(/usr/bin/time -v timeout "$timeout_s" "$@" 2>&1 >/dev/null) || true
  awk -F': ' '/Maximum resident set size/ { kib = $2 }
    /Elapsed \(wall clock\)/ { n = split($2, t, ":"); s = 0; for (i = 1; i <= n; ++i) s = s * 60 + t[i] }
    /Exit status: 124/ { stopped = 1 }
    /Exit status: [1-9]/ && !/124/ { failed = 1 }
    END { printf "%.1f %.1f %s", kib / 1024, s, stopped ? "stopped" : failed ? "failed" : "done" }' <<< "$report"
}
cell() {  # cell "PEAK SECONDS STATE" -> "PEAK MiB (SECONDS s)"
  local peak seconds state
  read -r peak seconds state <<< "$1"
  case $state in
    stopped) echo ">= $peak MiB (stopped at $seconds s)" ;;
    failed) echo "failed ($peak MiB, $seconds s)" ;;
    *) echo "$peak MiB ($seconds s)" ;;
  esac
}
modes=("-o" "--reader=exact -o" "--format=html5 -o")
row() {  # row INPUT DESCRIPTION
  local input=$1 description=$2 line i mode
  for i in "${!programs[@]}"; do
    line="${labels[$i]}$description"
    for mode in "${modes[@]}"; do
      # shellcheck disable=SC2086  # the mode is words
      line+=$'\t'$(cell "$(measure "${programs[$i]}" $mode "$page" "$input")")
    done
    echo "$line" | tee -a "$work/memory.tsv"
  done
}
echo "Peak memory, one run each, as each row is done:"
echo $'input\tsitemap -o\texact -o\thtml5 -o' > "$work/memory.tsv"
{
  shape_bytes=$((shape_mb * 1048576))
  for shape in value open-quote line param-name see-also see-also-value merge-value comment comments \
      local-value deep many-topics many-see-also; do
    "$gen_index" --shape=$shape $shape_bytes > "$work/shape.hhk"
    row "$work/shape.hhk" "$shape ($shape_mb MiB)"
  done
  rm -f "$work/shape.hhk"
  row "$index" "index ($size_mb MB)"
  # Standard input through a pipe: the exact reader reads it once, as it comes.
  for i in "${!programs[@]}"; do
    line="${labels[$i]}index ($size_mb MB) from a pipe"
    for mode in "${modes[@]}"; do
      # shellcheck disable=SC2086
      line+=$'\t'$(cell "$(measure "${programs[$i]}" $mode "$page" - < <(cat "$index"))")
    done
    echo "$line" | tee -a "$work/memory.tsv"
  done
  if (( huge_mb > 0 )); then
    "$gen_index" $((huge_mb * 1000000)) > "$work/huge.hhk"
    row "$work/huge.hhk" "index ($huge_mb MB)"
    rm -f "$work/huge.hhk"
  fi
}
echo
echo "Peak memory and wall time, one run each (goals: classic pages at most 16 MiB, html5 at most 128 MiB)"
column -t -s $'\t' "$work/memory.tsv"
echo

# 3. The core's phases (CORE_RUNS runs each, 5 unless set; 0 skips them).
core_runs=${CORE_RUNS:-5}
if (( core_runs > 0 )); then
  "$build/bench/bench_core" "$index" "$core_runs"
fi
