#!/usr/bin/env bash
# Walks the level cycle headless from a fresh store, the bot playing every level, and checks that
# it played what the snow, desert and cemetery levels ask of their trips and their dinosaur: the
# balloon up to the beacon and back, a ride that breaks the boulders and digs the fossils, and
# the stations to the graveyard and back, each delivery point complete.
set -uo pipefail
game="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$game" --headless --autoplay-walk --store "$work/settings.db" --seconds 1200 >"$work/out" 2>"$work/err"
rc=$?
grep -E '^autoplay' "$work/out"
cat "$work/err"
fail() { echo "autoplay travel check: $*" >&2; exit 1; }
[ $rc -eq 0 ] || fail "exit status $rc"
# In order, each after the one before.
expected=(
  "scene 4 \(Snow\)"
  "taking 'Sky Balloon'"
  "'Summit Beacon' complete"
  "taking 'Return Balloon'"
  "scene 5 \(Desert\)"
  "getting on 'Dinosaur' to ride into"
  "riding 'Dinosaur' into"
  "getting off 'Dinosaur'"
  "'Fossil Dig' complete"
  "scene 6 \(Cemetery\)"
  "taking 'Chapel Road' to 'Graveyard Gate'"
  "'Crypt Lanterns' complete"
  "taking 'Graveyard Gate' to 'Chapel Road'"
  "the cycle is complete"
)
i=0
while IFS= read -r line; do
  if [ $i -lt ${#expected[@]} ] && grep -Eq "${expected[$i]}" <<<"$line"; then i=$((i + 1)); fi
done < <(grep -E '^autoplay' "$work/out")
[ $i -eq ${#expected[@]} ] || fail "expected a line matching '${expected[$i]}' next"
echo "autoplay travel check: all ${#expected[@]} steps seen in order"
