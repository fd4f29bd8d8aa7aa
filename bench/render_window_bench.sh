#!/usr/bin/env bash
# The grass level drawn in a real 1280x720 window (under Xvfb when there is no display) with the
# autoplay bot playing, once for each picture quality: frames a second over 30 s after the level
# has loaded, with the draw calls and triangles of a frame and the CPU time the whole run took a
# frame. Reads the game's own --stats lines, so it measures the shipped binary as a player runs it.
# The game paces itself to 60 frames a second, so 60 is the most it shows. The software renderer
# draws on every core: other work on the machine shows up as lost frames, so measure on a quiet
# machine (or one whose other work is held back, e.g. `chrt -f 5` with LP_NUM_THREADS below the
# core count); the CPU time a frame varies far less with the machine's load than the rate does.
#   render_window_bench.sh GAME [SECONDS] [QUALITIES...]
set -uo pipefail
game="$1"
seconds="${2:-30}"
shift $(($# >= 2 ? 2 : 1))
qualities=("$@")
[ ${#qualities[@]} -eq 0 ] && qualities=(low medium high)
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

run=("$game")
if [ -z "${DISPLAY:-}" ]; then
  command -v xvfb-run >/dev/null || { echo "render window bench: no display and no xvfb-run" >&2; exit 1; }
  run=(xvfb-run -a -s '-screen 0 1280x720x24' "$game")
fi

# A store whose start-up goes straight to the grass level: intro watched, tutorial done.
prepare_store() {
  python3 - "$1" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, ival INTEGER, sval TEXT)")
db.executemany("INSERT OR REPLACE INTO settings VALUES (?, ?, NULL)",
               [("WATCHED_CINEMATIC", 1), ("FINISHED_TUTORIAL", 1), ("LEVEL_INDEX", 3), ("CURRENT_LEVEL", 1)])
db.commit()
PY
}

status=0
for quality in "${qualities[@]}"; do
  store="$work/$quality.db"
  prepare_store "$store"
  # The first stats line covers the load and the first frames; the run lasts one line longer.
  /usr/bin/time -f 'cpu %U %S' -o "$work/time" "${run[@]}" --autoplay --stats --quality "$quality" \
    --seconds $((seconds + 6)) --store "$store" >"$work/out" 2>&1
  python3 - "$quality" "$work/out" "$work/time" "$seconds" <<'PY' || status=1
import re, sys
quality, out, timing, seconds = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4])
text = open(out, errors="replace").read()
line = re.compile(r"Frame stats: ([\d.]+) fps, ([\d.]+) ms a frame \(logic ([\d.]+), physics ([\d.]+), "
                  r"render ([\d.]+), present ([\d.]+) ms\), (\d+) draw calls, ([\d.]+)k triangles")
rows = [tuple(float(g) for g in m.groups()) for m in line.finditer(text)]
ended = re.search(r"Run ended after (\d+) frames", text)
if len(rows) < 2 or not ended:
    print("render window bench (%s): the run gave no frame statistics" % quality)
    sys.stdout.write("".join(l + "\n" for l in text.splitlines()[-10:]))
    sys.exit(1)
rows = rows[1:]  # past the load
# Each line covers the same wall time, so the mean of the rates is the rate over the whole span.
fps = sum(r[0] for r in rows) / len(rows)
worst = min(r[0] for r in rows)
mean = lambda i: sum(r[i] for r in rows) / len(rows)
cpu = sum(float(v) for v in open(timing).read().split()[-2:])
print("render window bench (%s): %.1f fps over %d s (slowest 5 s: %.1f), %.1f ms a frame "
      "(logic %.1f, physics %.1f, render %.1f, present %.1f), %.0f draw calls, %.1fk triangles a frame, "
      "%.1f ms CPU a frame over the run"
      % (quality, fps, 5 * len(rows), worst, mean(1), mean(2), mean(3), mean(4), mean(5), mean(6), mean(7),
         1000.0 * cpu / int(ended.group(1))))
PY
done
exit $status
