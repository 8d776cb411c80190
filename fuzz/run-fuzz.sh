#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs them for SECONDS in all (default 60),
# shared between the exact reader's target, the sitemap reader's, the web page's, the compiled help
# files' one and the binary keyword index's.
# Exits non-zero when the fuzzer finds a crash, a sanitizer report or a broken page; the input that
# caused it is left in build-fuzz/artifacts/.
set -euo pipefail

seconds=${1:-60}
if ! [[ $seconds =~ ^[0-9]+$ ]] || (( seconds == 0 )); then
  echo "usage: fuzz/run-fuzz.sh SECONDS" >&2
  exit 2
fi

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build-fuzz"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DQUORVEL_BUILD_FUZZ=ON -DQUORVEL_BUILD_GUI=OFF -DQUORVEL_BUILD_TESTS=OFF -DQUORVEL_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j2 --target fuzz_convert fuzz_sitemap fuzz_chm fuzz_html5 fuzz_binary_index

# New inputs go to the first folder (kept out of git); the seeds in fuzz/corpus stay as they are.
corpus="$root/fuzz/corpus-run"
mkdir -p "$corpus" "$build/artifacts"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# A finding is only useful with function names and lines in its stack trace.
symbolizer=$(command -v llvm-symbolizer || true)
[[ -n $symbolizer ]] || { echo "run-fuzz.sh: llvm-symbolizer is missing (scripts/ensure-deps test installs it)" >&2; exit 1; }
export ASAN_SYMBOLIZER_PATH=$symbolizer UBSAN_SYMBOLIZER_PATH=$symbolizer
for target in fuzz_convert fuzz_sitemap fuzz_html5; do
  "$build/fuzz/$target" -max_total_time=$(( (seconds + 4) / 5 )) -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -dict="$root/fuzz/hhk.dict" -artifact_prefix="$build/artifacts/" "$corpus" "$root/fuzz/corpus"
done
# Compiled help files start from the test fixtures; what the fuzzer finds stays in the build folder.
mkdir -p "$build/corpus-chm"
"$build/fuzz/fuzz_chm" -max_total_time=$(( (seconds + 4) / 5 )) -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$build/artifacts/" "$build/corpus-chm" "$root/tests/fixtures/chm"
# The binary index starts from the one chmcmd wrote for tests/fixtures/chm/lexicon, with its topic table.
mkdir -p "$build/corpus-binary"
"$build/fuzz/fuzz_binary_index" -max_total_time=$(( (seconds + 4) / 5 )) -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$build/artifacts/" "$build/corpus-binary" "$root/fuzz/corpus-binary"
