#!/usr/bin/env python3
"""Editing commands for hand-made scene and template files: tidy the transforms of placed
objects, move them under another object, and scatter their scale and rotation.

Objects are named by id ("#mill") or by name ("Sand Mill"); every object matching is taken.
The file is rewritten in place (one-space indented, as the generators write), unless --dry-run
is given, which prints what would change.

  level_edit.py FILE reset OBJ...                     local position zero, rotation none, scale one
  level_edit.py FILE parent --to TARGET OBJ...        OBJ become children of TARGET
  level_edit.py FILE unparent-children OBJ...         OBJ's children move up to OBJ's parent
  level_edit.py FILE delete-children OBJ...           OBJ's children are deleted
  level_edit.py FILE delete OBJ...                    OBJ (and what is under it) are deleted
  level_edit.py FILE scale --min A --max B OBJ...     a uniform scale drawn from A..B for each
  level_edit.py FILE rotate --min-rot X Y Z --max-rot X Y Z OBJ...   Euler angles per axis
      (--seed N makes scale and rotate repeatable)

Placement is kept as the file states it: parenting keeps the local values (a level designer
re-places the object after), as the scenes' builders do. Generated files under assets/ are
rewritten by their generator; edit those through tools/levels/ instead.
Standard library only."""
import argparse
import json
import random
import sys


class EditError(Exception):
    pass


def load(path):
    try:
        with open(path) as f:
            doc = json.load(f)
    except (OSError, ValueError) as e:
        raise EditError("%s cannot be read as a scene: %s" % (path, e))
    if not isinstance(doc, dict) or not isinstance(doc.get("objects"), list):
        raise EditError("%s has no list of objects" % path)
    return doc


def save(path, doc):
    with open(path, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


class Scene:
    """The file's objects, flat ("parent": id) and nested ("children": [...]) alike."""

    def __init__(self, doc):
        self.doc = doc

    def walk(self):
        """(object, the list holding it, its parent object or None) for every object."""
        out = []

        def visit(items, parent):
            for o in items:
                out.append((o, items, parent))
                visit(o.get("children", []), o)
        visit(self.doc["objects"], None)
        return out

    def find(self, ref):
        key = ref[1:] if ref.startswith("#") else None
        hits = [w for w in self.walk() if (key is not None and w[0].get("id") == key) or
                (key is None and w[0].get("name") == ref)]
        if not hits:
            raise EditError("no object %s in the file" % ref)
        return hits

    def parent_of(self, entry):
        o, _, nested = entry
        if nested is not None:
            return nested
        pid = o.get("parent")
        if pid is None:
            return None
        return self.find("#" + pid)[0][0]

    def children_of(self, o):
        nested = list(o.get("children", []))
        flat = [w[0] for w in self.walk() if o.get("id") is not None and w[0].get("parent") == o.get("id")]
        return nested, flat

    def detach(self, entry):
        o, holder, _ = entry
        holder.remove(o)

    def attach(self, o, parent):
        """`o` under `parent` (None: at the root), by id when the parent has one."""
        o.pop("parent", None)
        if parent is None:
            self.doc["objects"].append(o)
        elif parent.get("id") is not None:
            o["parent"] = parent["id"]
            self.doc["objects"].append(o)
        else:
            parent.setdefault("children", []).append(o)

    def ancestors(self, o):
        out = []
        for entry in self.walk():
            if entry[0] is o:
                p = self.parent_of(entry)
                while p is not None:
                    out.append(p)
                    p = self.parent_of([w for w in self.walk() if w[0] is p][0])
        return out


def objects(scene, refs):
    seen, out = set(), []
    for ref in refs:
        for entry in scene.find(ref):
            if id(entry[0]) not in seen:
                seen.add(id(entry[0]))
                out.append(entry)
    return out


def reset(scene, refs, _):
    entries = objects(scene, refs)
    for o, _, _ in entries:
        o["position"] = [0, 0, 0]
        o["rotation"] = [0, 0, 0]
        o["scale"] = [1, 1, 1]
    return "reset %d transforms" % len(entries)


def parent(scene, refs, args):
    target = scene.find(args.to)
    if len(target) != 1:
        raise EditError("%s names %d objects; a parent must be one" % (args.to, len(target)))
    target = target[0][0]
    moved = 0
    for entry in objects(scene, refs):
        o = entry[0]
        if o is target or o in scene.ancestors(target):
            raise EditError("%s cannot go under itself or its own child" % (o.get("name")))
        scene.detach(entry)
        scene.attach(o, target)
        moved += 1
    return "parented %d objects to %s" % (moved, args.to)


def unparent_children(scene, refs, _):
    moved = 0
    for entry in objects(scene, refs):
        o = entry[0]
        up = scene.parent_of(entry)
        nested, flat = scene.children_of(o)
        for child in nested:
            o["children"].remove(child)
            scene.attach(child, up)
            moved += 1
        for child in flat:
            scene.detach([w for w in scene.walk() if w[0] is child][0])
            scene.attach(child, up)
            moved += 1
        if "children" in o and not o["children"]:
            del o["children"]
    return "moved %d children up" % moved


def remove_tree(scene, o):
    nested, flat = scene.children_of(o)
    for child in flat:
        remove_tree(scene, child)
    entry = [w for w in scene.walk() if w[0] is o]
    if entry:
        scene.detach(entry[0])


def delete_children(scene, refs, _):
    gone = 0
    for o, _, _ in objects(scene, refs):
        nested, flat = scene.children_of(o)
        for child in flat:
            remove_tree(scene, child)
        gone += len(nested) + len(flat)
        o.pop("children", None)
    return "deleted %d children" % gone


def delete(scene, refs, _):
    entries = objects(scene, refs)
    for o, _, _ in entries:
        remove_tree(scene, o)
    return "deleted %d objects" % len(entries)


def scale(scene, refs, args):
    if args.min is None or args.max is None or args.min > args.max or args.min <= 0:
        raise EditError("scale needs --min and --max with 0 < min <= max")
    rng = random.Random(args.seed)
    entries = objects(scene, refs)
    for o, _, _ in entries:
        s = round(rng.uniform(args.min, args.max), 4)
        o["scale"] = [s, s, s]
    return "scaled %d objects" % len(entries)


def rotate(scene, refs, args):
    lo, hi = args.min_rot, args.max_rot
    if lo is None or hi is None or any(a > b for a, b in zip(lo, hi)):
        raise EditError("rotate needs --min X Y Z and --max X Y Z with each min <= max")
    rng = random.Random(args.seed)
    entries = objects(scene, refs)
    for o, _, _ in entries:
        o["rotation"] = [round(rng.uniform(a, b), 3) for a, b in zip(lo, hi)]
    return "rotated %d objects" % len(entries)


COMMANDS = {"reset": reset, "parent": parent, "unparent-children": unparent_children,
            "delete-children": delete_children, "delete": delete, "scale": scale, "rotate": rotate}


def parse(argv):
    p = argparse.ArgumentParser(prog="level_edit.py", description=__doc__.split("\n")[0])
    p.add_argument("file")
    p.add_argument("command", choices=sorted(COMMANDS))
    p.add_argument("objects", nargs="+", help="#id or name of each object to edit")
    p.add_argument("--to", help="the new parent (parent)")
    p.add_argument("--min", type=float, help="smallest scale (scale)")
    p.add_argument("--max", type=float, help="largest scale (scale)")
    p.add_argument("--min-rot", type=float, nargs=3, metavar=("X", "Y", "Z"), help="smallest angles (rotate)")
    p.add_argument("--max-rot", type=float, nargs=3, metavar=("X", "Y", "Z"), help="largest angles (rotate)")
    p.add_argument("--seed", type=int)
    p.add_argument("--dry-run", action="store_true")
    args = p.parse_args(argv)
    if args.command == "parent" and not args.to:
        p.error("parent needs --to TARGET")
    return args


def main(argv=None):
    args = parse(sys.argv[1:] if argv is None else argv)
    try:
        doc = load(args.file)
        scene = Scene(doc)
        said = COMMANDS[args.command](scene, args.objects, args)
    except EditError as e:
        print("level_edit: %s" % e, file=sys.stderr)
        return 1
    if args.dry_run:
        json.dump(doc, sys.stdout, indent=1)
        print()
    else:
        save(args.file, doc)
    print("level_edit: %s" % said, file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
