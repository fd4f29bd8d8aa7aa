"""What the data generators share: writing JSON under assets/ and building objects the way scene
and template files describe them. Standard library only."""
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")


def write(rel, doc):
    """Writes `doc` as JSON to assets/<rel>, one-space indented, with a final newline."""
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


def obj(name, components=(), children=(), **kw):
    o = {"name": name}
    o.update(kw)
    if components:
        o["components"] = list(components)
    if children:
        o["children"] = list(children)
    return o


def mesh(shape, size, color, **kw):
    m = {"type": "MeshRenderer", "mesh": shape, "size": size, "color": color}
    m.update(kw)
    return m


def rect(**kw):
    r = {"type": "RectTransform"}
    r.update(kw)
    return r
