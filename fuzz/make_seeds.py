#!/usr/bin/env python3
"""Writes the seed corpus and the dictionary of every fuzz target, made from the shipped assets.

    make_seeds.py OUT      ->  OUT/seeds/<target>/...  and  OUT/dict/<target>.dict

Seeds are real inputs of each reader: the shipped scenes, templates, data and settings as they
are; stores, stored progress texts, models and sounds built from the shipped content and the
game's own key names. Dictionaries hold the words of each format: every key and type name the
shipped files use, the game's stored keys, and the fixed tags of the binary formats.
"""
import json
import os
import re
import shutil
import sqlite3
import struct
import subprocess
import sys
import wave
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
ASSETS = ROOT / "assets"


def write(folder, name, data):
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data if isinstance(data, bytes) else data.encode())


def dictionary(path, words):
    lines = []
    for word in sorted(set(words)):
        data = word if isinstance(word, bytes) else word.encode()
        if not data or len(data) > 64:
            continue
        lines.append('"' + "".join(c if 0x20 <= b < 0x7F and c not in '"\\' else "\\x%02x" % b
                                   for b, c in ((b, chr(b)) for b in data)) + '"')
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text("\n".join(lines) + "\n")


# ---- data files ---------------------------------------------------------------------------

JSON_WORDS = ["{", "}", "[", "]", ":", ",", '""', "true", "false", "null", "0", "-1", "1e39",
              "0.5", "2147483648", "#", "@", "@data/", "@templates/", "/", ":Type"]


def json_words(files):
    """Every key, type name and reference-like text of the given JSON files."""
    words = set(JSON_WORDS)

    def walk(value):
        if isinstance(value, dict):
            for key, item in value.items():
                words.add('"%s"' % key)
                walk(item)
        elif isinstance(value, list):
            for item in value:
                walk(item)
        elif isinstance(value, str) and len(value) < 60:
            words.add('"%s"' % value)
            if value[:1] in "#@" and ":" in value:
                words.add(":" + value.split(":", 1)[1])

    for f in files:
        walk(json.loads(f.read_text()))
    return words


def json_targets(out):
    scenes = sorted((ASSETS / "scenes").glob("*.json"))
    templates = sorted((ASSETS / "templates").glob("*.json"))
    data = sorted((ASSETS / "data").rglob("*.json"))
    anim = sorted((ASSETS / "data" / "anim").glob("*.json"))
    groups = {
        "scene": scenes + templates,
        "data_asset": data,
        "animation": anim,
        "project_settings": [ASSETS / "project.json"],
    }
    for target, files in groups.items():
        for f in files:
            write(out / "seeds" / target, f.parent.name + "_" + f.name, f.read_bytes())
        words = json_words(files)
        if target in ("scene", "data_asset"):
            words |= json_words(data)
        if target == "scene":
            # The file under test is also read as a template, and may name itself.
            words |= {'"fuzz/scene.json"', '"@fuzz/scene.json"'}
        dictionary(out / "dict" / (target + ".dict"), words)


# ---- the store and stored texts -----------------------------------------------------------

def save_keys():
    text = (ROOT / "game" / "common" / "save_keys.h").read_text()
    return re.findall(r'static inline const std::string \w+ = "([^"]+)"', text)


def delivery_counts():
    """Requirement counts of every consumer and requirements quest in the shipped levels."""
    counts = []

    def walk(value):
        if isinstance(value, dict):
            if value.get("type") in ("ResourceConsumer", "RequirementsQuest", "Area",
                                     "StairsUnlocker", "VacuumUpgradeShop") and \
                    isinstance(value.get("requiredResources"), list):
                counts.append([r.get("amount", 0) for r in value["requiredResources"]])
            for item in value.values():
                walk(item)
        elif isinstance(value, list):
            for item in value:
                walk(item)

    for f in sorted((ASSETS / "scenes").glob("*.json")) + sorted((ASSETS / "templates").glob("*.json")):
        walk(json.loads(f.read_text()))
    return counts


def progress_texts():
    """What consumers and quests store for the shipped requirements: none, half, all delivered."""
    texts = set()
    for amounts in delivery_counts():
        for part in (0, 2, 1):
            texts.add(",".join(str(a // part if part else 0) for a in amounts))
    return sorted(texts)


def store_targets(out):
    keys = save_keys()
    texts = progress_texts()
    seeds = out / "seeds" / "store"
    seeds.mkdir(parents=True, exist_ok=True)

    def store(name, rows, schema="key TEXT PRIMARY KEY NOT NULL, ival INTEGER, sval TEXT"):
        path = seeds / name
        if path.exists():
            path.unlink()
        db = sqlite3.connect(path)
        db.execute("PRAGMA page_size=1024")
        db.execute("CREATE TABLE settings (%s)" % schema)
        db.executemany("INSERT INTO settings VALUES (?, ?, ?)", rows)
        db.commit()
        db.close()

    ints = [(k, i % 4, None) for i, k in enumerate(keys) if not k.endswith("_")]
    per_object = [("RESOURCE_CONSUMER_%d" % i, None, t) for i, t in enumerate(texts[:12])]
    per_object += [("QUEST_0", 2, None), ("QUESTVALUE_1", None, "3,1"), ("HAT_STATE_0", 2, None),
                   ("grass_RESOURCE", 40, None), ("GOLD_VCURRENCY", 250, None)]
    store("fresh.db", [])
    store("played.db", ints + per_object)
    # Rows the game does not write itself: other types, out of range, no key.
    store("odd.db", ints[:4] + [("LEVEL_INDEX", None, None), ("CURRENT_LEVEL", 2 ** 40, None),
                                ("MUSIC_STATE", 1, "1"), ("SFX_STATE", 0.5, None), ("BLOB", None, b"\x00\x01")],
          schema="key TEXT, ival, sval")
    dictionary(out / "dict" / "store.dict",
               keys + ["SQLite format 3\x00", "settings", "CREATE TABLE", "key", "ival", "sval",
                       "PRIMARY KEY", "INTEGER", "TEXT", "table", "index", "trigger", "view"] +
               ["RESOURCE_CONSUMER_0", "QUESTVALUE_0"])

    seeds = out / "seeds" / "stored_texts"
    for i, t in enumerate(texts):
        write(seeds, "progress_%03d" % i, t + "\n" + ",".join(t.split(",")[:2]))
    write(seeds, "empty", "")
    dictionary(out / "dict" / "stored_texts.dict",
               [",", "\n", "-", "+", " ", "0", "2147483647", "2147483648", "-2147483648", "00", "1e3"])


# ---- models -------------------------------------------------------------------------------

def box():
    """A unit box: 24 vertices with normals and uvs, 36 indices."""
    positions, normals, uvs, indices = [], [], [], []
    for axis in range(3):
        for sign in (-1, 1):
            n = [0, 0, 0]
            n[axis] = sign
            u, v = [a for a in range(3) if a != axis]
            base = len(positions)
            for du, dv in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
                p = [0.0, 0.0, 0.0]
                p[axis] = 0.5 * sign
                p[u], p[v] = 0.5 * du, 0.5 * dv
                positions.append(p)
                normals.append(n)
                uvs.append([(du + 1) / 2, (dv + 1) / 2])
            quad = [0, 1, 2, 0, 2, 3] if sign > 0 else [0, 2, 1, 0, 3, 2]
            indices += [base + q for q in quad]
    return positions, normals, uvs, indices


def gltf_document(index_type=5123, mode=4, nodes=None, colour=None):
    positions, normals, uvs, indices = box()
    fmt = {5121: "B", 5123: "H", 5125: "I"}[index_type]
    blobs = [struct.pack("<%df" % (3 * len(positions)), *sum(positions, [])),
             struct.pack("<%df" % (3 * len(normals)), *sum(normals, [])),
             struct.pack("<%df" % (2 * len(uvs)), *sum(uvs, [])),
             struct.pack("<%d%s" % (len(indices), fmt), *indices)]
    buffer, views = b"", []
    for blob in blobs:
        views.append({"buffer": 0, "byteOffset": len(buffer), "byteLength": len(blob)})
        buffer += blob + b"\x00" * (-len(blob) % 4)
    doc = {
        "asset": {"version": "2.0"},
        "buffers": [{"byteLength": len(buffer)}],
        "bufferViews": views,
        "accessors": [
            {"bufferView": 0, "componentType": 5126, "count": len(positions), "type": "VEC3",
             "min": [-0.5] * 3, "max": [0.5] * 3},
            {"bufferView": 1, "componentType": 5126, "count": len(normals), "type": "VEC3"},
            {"bufferView": 2, "componentType": 5126, "count": len(uvs), "type": "VEC2"},
            {"bufferView": 3, "componentType": index_type, "count": len(indices), "type": "SCALAR"},
        ],
        "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "NORMAL": 1, "TEXCOORD_0": 2},
                                    "indices": 3, "mode": mode, "material": 0}]}],
        "materials": [{"pbrMetallicRoughness": {"baseColorFactor": colour or [0.4, 0.8, 0.3, 1]}}],
        "nodes": nodes or [{"mesh": 0}],
        "scenes": [{"nodes": [0]}],
        "scene": 0,
    }
    return doc, buffer


def glb(doc, buffer):
    text = json.dumps(doc, separators=(",", ":")).encode()
    text += b" " * (-len(text) % 4)
    chunks = struct.pack("<II", len(text), 0x4E4F534A) + text + struct.pack("<II", len(buffer), 0x004E4942) + buffer
    return b"glTF" + struct.pack("<II", 2, 12 + len(chunks)) + chunks


def embedded(doc, buffer):
    import base64
    doc = json.loads(json.dumps(doc))
    doc["buffers"][0]["uri"] = "data:application/octet-stream;base64," + base64.b64encode(buffer).decode()
    return json.dumps(doc, indent=1)


def model_targets(out):
    seeds = out / "seeds" / "model"
    tree = [{"children": [1, 2], "translation": [0, 1, 0], "rotation": [0, 0.38, 0, 0.92]},
            {"mesh": 0, "scale": [1, -1, 1]},
            {"mesh": 0, "matrix": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 0, 0, 1]}]
    variants = {
        "box": gltf_document(),
        "box_uint8": gltf_document(index_type=5121),
        "box_uint32": gltf_document(index_type=5125),
        "box_strip": gltf_document(mode=5),
        "box_fan": gltf_document(mode=6),
        "tree": gltf_document(nodes=tree, colour=[1, 0.5, 0.2, 0.5]),
    }
    for name, (doc, buffer) in variants.items():
        write(seeds, name + ".glb", glb(doc, buffer))
        write(seeds, name + ".gltf", embedded(doc, buffer))
    doc, buffer = variants["box"]
    words = json_words([]) | {"glTF", "JSON", "BIN\x00", "data:application/octet-stream;base64,",
                              "SCALAR", "VEC2", "VEC3", "VEC4", "MAT4", "2.0", "5120", "5121", "5122",
                              "5123", "5125", "5126", "sparse", "normalized", "byteStride", "COLOR_0",
                              "uri", "%20", "../", "indices", "mode"}
    for key in ("asset", "version", "buffers", "byteLength", "bufferViews", "buffer", "byteOffset",
                "accessors", "bufferView", "componentType", "count", "type", "meshes", "primitives",
                "attributes", "POSITION", "NORMAL", "TEXCOORD_0", "materials", "pbrMetallicRoughness",
                "baseColorFactor", "nodes", "children", "mesh", "matrix", "translation", "rotation",
                "scale", "scenes", "scene", "material"):
        words.add('"%s"' % key)
    dictionary(out / "dict" / "model.dict", words)


# ---- sounds -------------------------------------------------------------------------------

def wav_bytes(tag, channels, rate, bits, frames, extensible=False, extra=b""):
    block = channels * bits // 8
    if extensible:
        fmt = struct.pack("<HHIIHHHHI", 0xFFFE, channels, rate, rate * block, block, bits, 22, bits, 0)
        fmt += struct.pack("<H", tag) + b"\x00\x00\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71"
    else:
        fmt = struct.pack("<HHIIHH", tag, channels, rate, rate * block, block, bits)
    body = b"fmt " + struct.pack("<I", len(fmt)) + fmt + extra
    body += b"data" + struct.pack("<I", len(frames)) + frames + (b"\x00" if len(frames) % 2 else b"")
    return b"RIFF" + struct.pack("<I", 4 + len(body)) + b"WAVE" + body


def sound_targets(out):
    seeds = out / "seeds" / "sound"
    sources = sorted((ASSETS / "audio" / "sfx").glob("*.wav"))
    for source in sources[:6]:
        with wave.open(str(source)) as w:
            channels, width, rate = w.getnchannels(), w.getsampwidth(), w.getframerate()
            frames = w.readframes(600)
        samples = struct.unpack("<%dh" % (len(frames) // 2), frames) if width == 2 else [0] * 600
        stem = source.stem
        write(seeds, stem + ".wav", wav_bytes(1, channels, rate, 16, frames))
        mono = samples[::channels]
        write(seeds, stem + "_8bit.wav", wav_bytes(1, 1, rate, 8, bytes((s >> 8) + 128 for s in mono)))
        write(seeds, stem + "_24bit.wav", wav_bytes(1, 1, rate, 24, b"".join(struct.pack("<i", s << 8)[:3] for s in mono)))
        write(seeds, stem + "_32bit.wav", wav_bytes(1, 1, rate, 32, b"".join(struct.pack("<i", s << 16) for s in mono)))
        write(seeds, stem + "_float.wav", wav_bytes(3, 1, rate, 32, b"".join(struct.pack("<f", s / 32768) for s in mono),
                                                    extensible=True, extra=b"LIST\x04\x00\x00\x00INFO"))
        if shutil.which("oggenc"):
            scratch = out / "scratch.wav"
            scratch.write_bytes(wav_bytes(1, channels, rate, 16, frames))
            for quality in ("-1", "4"):
                ogg = out / "scratch.ogg"
                subprocess.run(["oggenc", "-Q", "-q", quality, "-o", str(ogg), str(scratch)], check=True)
                write(seeds, "%s_q%s.ogg" % (stem, quality.strip("-")), ogg.read_bytes())
                ogg.unlink()
            scratch.unlink()
    dictionary(out / "dict" / "sound.dict",
               ["RIFF", "WAVE", "fmt ", "data", "LIST", "fact", "\x01\x00", "\x03\x00", "\xfe\xff",
                "\x02\x00", "\x10\x00", "\x18\x00", "\x20\x00", "\x44\xac\x00\x00", "\x80\xbb\x00\x00",
                "\xff\xff\xff\xff", "OggS", "\x01vorbis", "\x03vorbis", "\x05vorbis", "BCV"])


# ---- fonts --------------------------------------------------------------------------------

def font_targets(out):
    seeds = out / "seeds" / "font"
    for f in sorted((ASSETS / "fonts").glob("*.ttf")):
        write(seeds, f.name, f.read_bytes())
    write(seeds, "small.ttf", small_font())
    dictionary(out / "dict" / "font.dict",
               ["\x00\x01\x00\x00", "OTTO", "true", "ttcf", "cmap", "glyf", "head", "hhea", "hmtx",
                "loca", "maxp", "kern", "GPOS", "CFF ", "name", "post", "OS/2", "\x00\x03\x00\x01",
                "\x00\x04", "\x00\x0c", "\xff\xff", "\x00\x00", "\x7f\xff", "\x80\x00", "\x5f\x0f\x3c\xf5"])


def small_font():
    """A complete TrueType font of a few square glyphs: the smallest seed that bakes."""
    upm = 1000
    glyph_codes = [None, 32] + list(range(48, 58)) + list(range(65, 91))  # .notdef, space, 0-9, A-Z

    def square(inset):
        xs = [inset, inset, 600 - inset, 600 - inset]
        ys = [0, 700, 700, 0]
        flags = bytes([1] * 4)
        data = struct.pack(">hhhhh", 1, inset, 0, 600 - inset, 700) + struct.pack(">H", 3) + struct.pack(">H", 0) + flags
        prev = 0
        for x in xs:
            data += struct.pack(">h", x - prev)
            prev = x
        prev = 0
        for y in ys:
            data += struct.pack(">h", y - prev)
            prev = y
        return data + b"\x00" * (-len(data) % 4)

    glyphs = [square(50)] + [b""] + [square(40 + 3 * i) for i in range(len(glyph_codes) - 2)]
    glyf, loca = b"", []
    for g in glyphs:
        loca.append(len(glyf))
        glyf += g
    loca.append(len(glyf))
    n = len(glyphs)
    head = struct.pack(">IIIIHHqqhhhhHHhhh", 0x00010000, 0x00010000, 0, 0x5F0F3CF5, 0, upm, 0, 0,
                       0, 0, 600, 700, 0, 8, 2, 1, 0)
    hhea = struct.pack(">IhhhHhhhhhhhhhhhH", 0x00010000, 800, -200, 90, 600, 0, 0, 600, 1, 0, 0,
                       0, 0, 0, 0, 0, n)
    maxp = struct.pack(">IHHHHHHHHHHHHHH", 0x00010000, n, 4, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0)
    hmtx = b"".join(struct.pack(">Hh", 600 if i != 1 else 300, 50) for i in range(n))
    # cmap format 4: one segment per run of consecutive codes, then the closing 0xFFFF one.
    runs = [(32, 32, 1), (48, 57, 2), (65, 90, 12)]
    seg = len(runs) + 1
    ends = [r[1] for r in runs] + [0xFFFF]
    starts = [r[0] for r in runs] + [0xFFFF]
    deltas = [(r[2] - r[0]) & 0xFFFF for r in runs] + [1]
    search = 1 << (seg.bit_length() - 1)
    sub = struct.pack(">HHHHHHH", 4, 0, 0, seg * 2, 2 * search, search.bit_length() - 1, 2 * (seg - search))
    sub += struct.pack(">%dH" % seg, *ends) + b"\x00\x00" + struct.pack(">%dH" % seg, *starts)
    sub += struct.pack(">%dH" % seg, *deltas) + struct.pack(">%dH" % seg, *([0] * seg))
    sub = sub[:2] + struct.pack(">H", len(sub)) + sub[4:]
    cmap = struct.pack(">HHHHI", 0, 1, 3, 1, 12) + sub
    # One horizontal pair, A then V, drawn closer.
    kern = struct.pack(">" + "H" * 11 + "h", 0, 1, 0, 20, 1, 1, 6, 0, 0, 12, 12 + 21, -80)
    post = struct.pack(">IIhhIIIII", 0x00030000, 0, -100, 50, 0, 0, 0, 0, 0)
    tables = {"cmap": cmap, "glyf": glyf, "head": head, "hhea": hhea, "hmtx": hmtx, "kern": kern,
              "loca": b"".join(struct.pack(">I", o) for o in loca), "maxp": maxp, "post": post}
    tags = sorted(tables)
    out = struct.pack(">IHHHH", 0x00010000, len(tags), 128, 3, len(tags) * 16 - 128)
    offset = 12 + 16 * len(tags)
    body = b""
    for tag in tags:
        data = tables[tag]
        out += tag.encode() + struct.pack(">III", zlib.crc32(data) & 0xFFFFFFFF, offset + len(body), len(data))
        body += data + b"\x00" * (-len(data) % 4)
    return out + body


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = Path(sys.argv[1])
    for sub in ("seeds", "dict"):
        shutil.rmtree(out / sub, ignore_errors=True)
    json_targets(out)
    store_targets(out)
    model_targets(out)
    sound_targets(out)
    font_targets(out)


if __name__ == "__main__":
    main()
