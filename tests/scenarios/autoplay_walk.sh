#!/usr/bin/env bash
# Walks the whole level cycle headless from a fresh store and checks the stored level keys
# after each level: start-up, intro, tutorial, the four themed levels, and back to the first.
set -euo pipefail
game="$1"
store="$(mktemp -d)/settings.db"
out="$("$game" --headless --autoplay-walk --store "$store" --seconds 4000)"
echo "$out"
expected=(
  "scene 0 .* LEVEL_INDEX=-1 CURRENT_LEVEL=-1"
  "scene 1 .* LEVEL_INDEX=-1 CURRENT_LEVEL=-1"
  "scene 2 .* LEVEL_INDEX=-1 CURRENT_LEVEL=-1"
  "scene 3 .* LEVEL_INDEX=-1 CURRENT_LEVEL=-1"
  "scene 4 .* LEVEL_INDEX=4 CURRENT_LEVEL=2"
  "scene 5 .* LEVEL_INDEX=5 CURRENT_LEVEL=3"
  "scene 6 .* LEVEL_INDEX=6 CURRENT_LEVEL=4"
  "scene 3 .* LEVEL_INDEX=3 CURRENT_LEVEL=5"
  "the cycle is complete"
)
lines="$(grep '^autoplay-walk:' <<<"$out")"
i=0
while IFS= read -r line; do
  if [ $i -lt ${#expected[@]} ] && grep -Eq "${expected[$i]}" <<<"$line"; then i=$((i + 1)); fi
done <<<"$lines"
if [ $i -ne ${#expected[@]} ]; then
  echo "autoplay-walk: expected '${expected[$i]}' next" >&2
  exit 1
fi
echo "autoplay-walk: all ${#expected[@]} checkpoints of the cycle seen"
