#!/usr/bin/env bash
# Plays headless with --autoplay from a fresh store: start-up, intro, tutorial, then the first
# themed level until it is complete.
#   autoplay.sh GAME                 the game's own first themed level
#   autoplay.sh GAME chain|starved|devices   a small level of tests/scenarios/autoplay_levels.py in its place
# chain must be completed through every kind of delivery point; starved must give up with the
# reason once nothing has moved for 120 game seconds.
set -uo pipefail
game="$1"
level="${2:-}"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
args=(--headless --autoplay --store "$work/settings.db" --seconds 1500)
if [ -n "$level" ]; then
  python3 "$here/autoplay_levels.py" "$here/../../assets" "$work/assets" "$level" || exit 1
  args+=(--assets "$work/assets")
fi
"$game" "${args[@]}" >"$work/out" 2>"$work/err"
rc=$?
grep -v '^\[info\]' "$work/out"
cat "$work/err"

fail() { echo "autoplay check: $*" >&2; exit 1; }
expect() { grep -Eq "$1" "$work/out" || fail "expected a line matching '$1'"; }

if [ "$level" = starved ]; then
  [ $rc -ne 0 ] || fail "a level that cannot be fed ended with status 0"
  grep -Eq "^autoplay failed: no progress for 120 s in scene 3 .*'Timber Area' needs 5 Wood" "$work/err" ||
    fail "no reason given for giving up"
  echo "autoplay check: gave up with the reason"
  exit 0
fi
[ $rc -eq 0 ] || fail "exit status $rc"
expect "^autoplay: .* scene 1 "
expect "^autoplay: .* scene 2 "
expect "^autoplay: .* scene 3 "
if [ -z "$level" ]; then
  # The way in: the intro watched, the tutorial left by boat, the first level reached by boat.
  expect "^autoplay: .* watching the intro$"
  expect "^autoplay: .* the character walks itself onto the boat$"
  expect "^autoplay: .* the boat sails for the first level$"
  expect "^autoplay: .* riding the boat to the shore$"
  expect "^autoplay: .* ashore: the boat ride is over$"
fi
expect "^autoplay: level 3 complete after"
if [ "$level" = chain ]; then
  expect "paid 'Sand Mill' 5 Grass$"
  expect "'Old Farmer' complete"
  expect "'Meadow Area' complete"
  expect "vacuum level 2"
  expect "'Quarry Area' complete"
  # The stones need the second vacuum: it is bought before the quarry is fed.
  bought=$(grep -n "vacuum level 2" "$work/out" | head -1 | cut -d: -f1)
  quarry=$(grep -n "'Quarry Area' complete" "$work/out" | head -1 | cut -d: -f1)
  [ "$bought" -lt "$quarry" ] || fail "the quarry was fed before the second vacuum was bought"
fi
if [ "$level" = devices ]; then
  expect "turned 'Capstan': it dropped Sand$"
  expect "riding 'Lift' to another floor"
  expect "'Old Farmer' complete"
  expect "'Bell Puzzle' solved"
  # Up the lift to deliver, down again to the bells, which open the way to the level end.
  delivered=$(grep -n "'Old Farmer' complete" "$work/out" | head -1 | cut -d: -f1)
  solved=$(grep -n "'Bell Puzzle' solved" "$work/out" | head -1 | cut -d: -f1)
  [ "$delivered" -lt "$solved" ] || fail "the bells were rung before the quest up the lift was done"
  [ "$(grep -c "riding 'Lift'" "$work/out")" -ge 2 ] || fail "the lift was not ridden both ways"
fi
echo "autoplay check: level complete"
