#!/usr/bin/env bash
# The bot plays one themed level headless with --autoplay from a store that starts there with the
# first vacuum, as a returning player whose store lost its vacuum would: the level must be
# completed, with no warning or error line, and take the bot at least three game minutes, since a
# level is more than a walk to its end.
#   autoplay_level.sh GAME LEVEL
set -uo pipefail
game="$1"
level="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "autoplay level check: $*" >&2; exit 1; }

"$game" --headless --frames 2 --store "$work/settings.db" >/dev/null 2>&1 || fail "the store was not made"
python3 - "$work/settings.db" "$level" <<'PY' || fail "the store could not be prepared"
import sqlite3, sys
con = sqlite3.connect(sys.argv[1])
level = int(sys.argv[2])
for key, value in (("WATCHED_CINEMATIC", 1), ("FINISHED_TUTORIAL", 1), ("LEVEL_INDEX", level),
                   ("CURRENT_LEVEL", level - 2)):
    con.execute("insert or replace into settings (key, ival, sval) values (?, ?, NULL)", (key, value))
con.commit()
PY
"$game" --headless --autoplay --store "$work/settings.db" --seconds 1500 >"$work/out" 2>"$work/err"
rc=$?
grep -v '^\[info\]' "$work/out" | tail -25
grep -v '^\[info\]' "$work/err"
[ $rc -eq 0 ] || fail "exit status $rc"
grep -Eq '^\[(warning|error)\]' "$work/out" "$work/err" && fail "warning or error lines were logged"
grep -q "^autoplay: .* scene $level " "$work/out" || fail "the run did not start in scene $level"
seconds=$(sed -n "s/^autoplay: level $level complete after \([0-9.]*\) s of play$/\1/p" "$work/out")
[ -n "$seconds" ] || fail "level $level was not completed"
python3 -c "import sys; sys.exit(float('$seconds') < 180)" || fail "level $level took only $seconds game seconds"
echo "autoplay level check: level $level complete after $seconds game seconds"
