#!/usr/bin/env bash
# Runs every fuzz target (or those named with --targets) for a number of seconds each, several
# at once. A crash, a sanitizer report, a leak, an input taking over one second or a run over
# 512 MB fails the run and names the input that did it, kept under build/fuzz/artifacts/.
# The corpus each target grows is kept under build/fuzz/corpus/ for the next run.
#
#   fuzz/run.sh [--seconds N] [--jobs J] [--targets "scene font ..."] [--build DIR]
set -uo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
seconds=60
jobs=4
build="$root/build/fuzz"
targets=""
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    --targets) targets="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    *) echo "fuzz: unknown option $1" >&2; exit 2 ;;
  esac
done
if [ -z "$targets" ]; then
  targets="$(cd "$build/fuzz" 2>/dev/null && ls fuzz_* 2>/dev/null | sed 's/^fuzz_//' | tr '\n' ' ')"
fi
if [ -z "$targets" ]; then
  echo "fuzz: no targets under $build/fuzz; build them with the fuzz preset first" >&2
  exit 2
fi

python3 "$root/fuzz/make_seeds.py" "$build" || exit 2
# The sanitizer keeps freed memory aside to catch late uses; a smaller store of it leaves the
# 512 MB limit to the code under test.
export ASAN_OPTIONS="quarantine_size_mb=64${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
logs="$build/logs"
mkdir -p "$logs"

run_one() {
  local target="$1"
  local corpus="$build/corpus/$target" artifacts="$build/artifacts/$target/"
  mkdir -p "$corpus" "$artifacts"
  "$build/fuzz/fuzz_$target" "$corpus" "$build/seeds/$target" \
    -dict="$build/dict/$target.dict" -max_total_time="$seconds" -timeout=1 \
    -rss_limit_mb=512 -malloc_limit_mb=512 -detect_leaks=1 -print_final_stats=1 \
    -artifact_prefix="$artifacts" >"$logs/$target.log" 2>&1
  echo $? >"$logs/$target.rc"
}

touch "$logs/.start"
started=$(date +%s)
running=0
for target in $targets; do
  rm -f "$logs/$target.rc" "$logs/$target.log"
  run_one "$target" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait
elapsed=$(( $(date +%s) - started ))

failed=0
total=0
printf '%-18s %14s %10s  %s\n' target executions exec/s result
for target in $targets; do
  log="$logs/$target.log"
  rc="$(cat "$logs/$target.rc" 2>/dev/null || echo 1)"
  runs="$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$')"
  if [ -z "$runs" ]; then
    # A failed run prints no final stats; its last status line has the count.
    runs="$(grep -o '^#[0-9]*' "$log" | tail -1 | tr -d '#')"
  fi
  runs="${runs:-0}"
  total=$((total + runs))
  result="ok"
  if [ "$rc" != 0 ]; then
    failed=1
    input="$(grep -o "Test unit written to [^ ]*" "$log" | tail -1 | sed 's/Test unit written to //')"
    kind="$(grep -m1 -oE 'ERROR: (AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer|libFuzzer): [a-zA-Z-]+|runtime error: .*|fuzz: broken promise: .*' "$log" | head -1)"
    result="FAILED (${kind:-exit $rc}) input ${input:-unknown}; log $log"
  fi
  printf '%-18s %14s %10s  %s\n' "$target" "$runs" "$((runs / (seconds > 0 ? seconds : 1)))" "$result"
done
printf '%-18s %14s  in %ss\n' total "$total" "$elapsed"
exit $failed
