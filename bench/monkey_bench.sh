#!/usr/bin/env bash
# A long random run over every level: `--monkey` for 1,000,000 frames (about 4.6 game hours,
# each level played for 18,000 frames before its end is taken, round the cycle), headless.
# Prints the wall time, the speed against real time and the peak memory; fails with the run.
#   monkey_bench.sh GAME [SEED] [FRAMES]
set -uo pipefail
game="$1"
seed="${2:-20240601}"
frames="${3:-1000000}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
start=$(date +%s.%N)
if [ -x /usr/bin/time ]; then
  /usr/bin/time -f '%M' -o "$work/rss" "$game" --headless --monkey "$seed" --frames "$frames" \
    --store "$work/settings.db" >"$work/out" 2>"$work/err"
else
  "$game" --headless --monkey "$seed" --frames "$frames" --store "$work/settings.db" >"$work/out" 2>"$work/err"
fi
rc=$?
end=$(date +%s.%N)
grep '^monkey: no rule\|^monkey: broke' "$work/out" "$work/err" -h
warnings=$(grep -c '^\[warning\]' "$work/err")
levels=$(grep -c '^monkey: scene [3-6] ' "$work/out")
# The frames the run really played: a run that ends early (the game quit) is no long run.
played=$(sed -n 's/^monkey: no rule broken; .*, \([0-9]*\) frames; .*/\1/p' "$work/out" "$work/err" | tail -1)
[ -z "$played" ] && played=$(sed -n 's/^monkey: broke the rule .* at frame \([0-9]*\):.*/\1/p' "$work/out" "$work/err" | tail -1)
[ -z "$played" ] && played=0
if [ "$rc" -eq 0 ] && [ "$played" -lt "$frames" ]; then
  echo "monkey bench: the run ended after $played of $frames frames" >&2
  rc=1
fi
python3 - "$start" "$end" "$played" "$rc" "$warnings" "$levels" "$work/rss" <<'PY'
import os, sys
start, end, frames, rc, warnings, levels, rss = sys.argv[1:]
wall = float(end) - float(start)
game = int(frames) / 60.0
peak = open(rss).read().split()[-1] if os.path.exists(rss) else "?"
print("monkey bench: %s frames (%.0f game s) in %.1f s wall: %.0fx real time, %.0f frames/s; "
      "%s themed levels entered; %s warning lines; peak memory %s kB; exit status %s"
      % (frames, game, wall, game / wall, int(frames) / wall, levels, warnings, peak, rc))
PY
exit $rc
