#!/usr/bin/env bash
# Takes a window screenshot of every scene into docs/gallery/ under Xvfb: the cinematic intro and
# the tutorial as a new player sees them, the grass level at its start, and the snow, desert and
# cemetery levels with their chain of islands open, seen from the checkpoint on the second island.
# Each shot starts from a store of its own made to lead into its scene.
#   tools/gallery.sh [GAME] [OUT_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
game="${1:-$root/build/release/vacuum-valley}"
out="${2:-$root/docs/gallery}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

# store SCENE_FILE INDEX: a store whose start-up leads to build index INDEX; in a themed level
# with a chain of islands, the islands are fed and the player starts at the second one's
# checkpoint.
store() {
  local db="$work/$2.db"
  rm -f "$db"
  "$game" --headless --frames 2 --store "$db" >/dev/null 2>&1
  python3 - "$db" "$root/assets/$1" "$2" <<'PY'
import json, sqlite3, sys
db, scene, index = sys.argv[1], sys.argv[2], int(sys.argv[3])
keys = {}
if index >= 2:
    keys["WATCHED_CINEMATIC"] = 1
if index >= 3:
    keys["FINISHED_TUTORIAL"] = 1
    keys["LEVEL_INDEX"] = index
    keys["CURRENT_LEVEL"] = index - 2
    keys["PLAYER_RATED_THE_GAME"] = 1  # no rating popup over the picture
texts = {}
objects = {o.get("id"): o for o in json.load(open(scene))["objects"] if o.get("id")}
for o in objects.values():
    for c in o.get("components", []):
        if c["type"] != "ResourceConsumersManager":
            continue
        for i, ref in enumerate(c["ResourceConsumers"]):
            oid, _, type_ = ref[1:].partition(":")
            if type_ not in ("Area", "StairsUnlocker") or not oid.startswith("ar"):
                continue
            for k in objects[oid]["components"]:
                if k["type"] == type_:
                    texts["RESOURCE_CONSUMER_%d" % i] = ",".join("9999" for _ in k.get("requiredResources", []))
                    keys["CHECKPOINT_INDEX"] = 3
con = sqlite3.connect(db)
for k, v in keys.items():
    con.execute("insert or replace into settings (key, ival, sval) values (?, ?, NULL)", (k, v))
for k, v in texts.items():
    con.execute("insert or replace into settings (key, ival, sval) values (?, NULL, ?)", (k, v))
con.commit()
PY
  echo "$db"
}

shot() {  # shot NAME SCENE_FILE INDEX FRAME
  local db
  db="$(store "$2" "$3")"
  xvfb-run -a -s '-screen 0 1280x720x24' "$game" --store "$db" --screenshot "$out/$1.png" \
    --screenshot-frame "$4" --frames $(($4 + 2)) >"$work/$1.log" 2>&1 || { cat "$work/$1.log" >&2; exit 1; }
  [ -s "$out/$1.png" ] || { echo "gallery: no picture of $1" >&2; exit 1; }
  echo "gallery: $out/$1.png"
}

shot intro scenes/cinematic_intro.json 1 60
shot tutorial scenes/tutorial.json 2 240
shot grass scenes/grass.json 3 240
shot snow scenes/snow.json 4 240
shot desert scenes/desert.json 5 240
shot cemetery scenes/cemetery.json 6 240
