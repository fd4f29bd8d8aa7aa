#!/usr/bin/env bash
# The bot plays the whole level cycle headless from a fresh store with --autoplay-cycle: start-up,
# intro, tutorial (whose shop sells the second vacuum, which grass starts with), grass, snow,
# desert, cemetery and back to grass with the vacuum reset. Fails on a non-zero status, on any
# warning or error line, on a scene out of order, on a themed level played in under three game
# minutes, or when the stored keys after the cycle are not those of a player who has finished it
# once.
set -uo pipefail
game="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$game" --headless --autoplay-cycle --store "$work/settings.db" --seconds 4000 >"$work/out" 2>"$work/err"
rc=$?
grep -E '^autoplay-cycle' "$work/out"
grep -v '^\[info\]' "$work/err"

fail() { echo "autoplay-cycle check: $*" >&2; exit 1; }
[ $rc -eq 0 ] || fail "exit status $rc"
grep -Eq '^\[(warning|error)\]' "$work/out" "$work/err" && fail "warning or error lines were logged"
grep -q '^autoplay-cycle: the cycle is complete' "$work/out" || fail "the cycle was not completed"
expected=("scene 0 " "scene 1 " "scene 2 " "scene 3 .* vacuum level 2;" "scene 4 " "scene 5 " "scene 6 "
          "scene 3 .* vacuum level 1;")
i=0
while IFS= read -r line; do
  if [ $i -lt ${#expected[@]} ] && grep -Eq "^autoplay-cycle: ${expected[$i]}" <<<"$line"; then i=$((i + 1)); fi
done < <(grep '^autoplay-cycle: scene' "$work/out")
[ $i -eq ${#expected[@]} ] || fail "expected '${expected[$i]}' next"
# A themed level is more than a walk to its end, also for a bot that arrives with what it bought.
summary=$(grep '^autoplay-cycle: the cycle is complete' "$work/out")
for level in Grass Snow Desert Cemetery; do
  seconds=$(sed -n "s/.* $level \([0-9.]*\) s.*/\1/p" <<<"$summary")
  [ -n "$seconds" ] || fail "no time for $level"
  python3 -c "import sys; sys.exit(float('$seconds') < 180)" || fail "$level took only $seconds game seconds"
done
python3 - "$work/settings.db" <<'PY' || fail "the stored keys after the cycle are wrong"
import sqlite3, sys
want = {"LEVEL_INDEX": 3, "FINISHED_TUTORIAL": 1, "PLAYER_FINISHED_THE_DEMO": 1, "UPGRADE_INDEX": 0}
rows = dict(sqlite3.connect(sys.argv[1]).execute("select key, ival from settings").fetchall())
wrong = {k: rows.get(k) for k, v in want.items() if rows.get(k) != v}
if wrong:
    sys.exit("stored %s, expected %s" % (wrong, {k: want[k] for k in wrong}))
PY
echo "autoplay-cycle check: every scene played, the vacuum reset and the keys stored"
