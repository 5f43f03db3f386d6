#!/usr/bin/env bash
# Builds the reader fuzz targets with clang and the sanitizers into build-fuzz/ and runs each for
# SECONDS, its corpus seeded from the test fixtures. Exits non-zero when a target finds anything;
# the inputs that failed are kept in build-fuzz/findings/<target>/.
#   fuzz/run.sh SECONDS
set -u
seconds=${1:-60}
case $seconds in ''|*[!0-9]*) echo "usage: $0 SECONDS" >&2; exit 2 ;; esac

root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-fuzz
cxx=${CXX_FUZZ:-clang++}
command -v "$cxx" >/dev/null || { echo "$0: $cxx not found (the fuzz targets need clang)" >&2; exit 2; }

cmake -S "$root/fuzz" -B "$build" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null &&
  cmake --build "$build" -j"$(nproc)" >/dev/null || { echo "$0: the build failed" >&2; exit 2; }

# Seeds: the fixtures of each kind; the shipped layout templates for the layout reader.
seed() {
  local target=$1; shift
  mkdir -p "$build/corpus/$target"
  for f in "$@"; do [ -f "$f" ] && cp -f "$f" "$build/corpus/$target/seed-$(basename "$f")"; done
}
seed fuzz_settings "$root"/tests/fixtures/settings/*
seed fuzz_layout "$root"/tests/fixtures/layout/* "$root"/resources/Definitions.Ini.*
seed fuzz_card "$root"/tests/fixtures/cards/*

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen

# Inputs found by earlier runs stay in findings/; only this run's count.
stamp=$build/.run-start
touch "$stamp"
status=0
for target in fuzz_settings fuzz_layout fuzz_card; do
  findings=$build/findings/$target
  mkdir -p "$findings"
  log=$build/$target.log
  echo "== $target: ${seconds}s"
  "$build/$target" "$build/corpus/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix="$findings/" >"$log" 2>&1
  rc=$?
  grep -E '^(stat::number_of_executed_units|#[0-9]+ +DONE)' "$log" | tail -2
  if [ $rc -ne 0 ] || [ -n "$(find "$findings" -type f -newer "$stamp")" ]; then
    echo "$target FOUND SOMETHING (exit $rc); inputs in $findings, log in $log" >&2
    grep -m5 -E 'ERROR|runtime error|SUMMARY|round trip|terminate' "$log" >&2
    status=1
  fi
done
exit $status
