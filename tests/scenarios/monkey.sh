#!/usr/bin/env bash
# Plays one themed level headless with --monkey from a store that lands in it, for a minute of
# game time, then through the level's end into the next level (unless its random walk found the end
# first); twice, to see that the same seed
# plays the same game.
#   monkey.sh GAME LEVEL
# Fails on a broken rule, on any warning or error line, or when the level's end does not lead on.
set -uo pipefail
game="$1"
level="$2"
seed=$((100 + level))
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

fail() { echo "monkey check: $*" >&2; exit 1; }

# After the level's end its map plays for some six seconds before the next level loads.
for run in 1 2; do
  "$game" --headless --monkey "$seed" --monkey-start "$level" --monkey-level-frames 3600 --frames 4300 \
    --store "$work/settings$run.db" >"$work/out$run" 2>"$work/err$run"
  rc=$?
  grep -v '^\[info\]' "$work/out$run"
  grep -v '^\[info\]' "$work/err$run"
  [ $rc -eq 0 ] || fail "exit status $rc"
  grep -Eq '^\[(warning|error)\]' "$work/err$run" && fail "warning or error lines were logged"
  grep -q "^monkey: scene $level at frame" "$work/out$run" || fail "the run did not start in scene $level"
  next=$(( level == 6 ? 3 : level + 1 ))
  grep -q "^monkey: scene $next at frame" "$work/out$run" || fail "the level's end did not lead to scene $next"
  grep -q "^monkey: no rule broken" "$work/out$run" || fail "no summary"
done
trace1=$(grep -o 'trace [0-9a-f]*' "$work/out1")
trace2=$(grep -o 'trace [0-9a-f]*' "$work/out2")
[ "$trace1" = "$trace2" ] || fail "the same seed played two games: $trace1, $trace2"
echo "monkey check: scene $level played with no rule broken"
