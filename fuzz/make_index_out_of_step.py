#!/usr/bin/env python3
"""Writes the store input whose key index is out of step with its table.

    make_index_out_of_step.py [OUT]   (default tests/data/fuzz/store/index-out-of-step-with-table.db)

A store of the game's layout, made as the fuzz seeds are, holding LEVEL_INDEX and MUSIC_STATE;
then the two entries of the key index swap the rows they point at. Every page still reads
fine on its own and in order, so only a check of the index against the table finds it: a
flush of LEVEL_INDEX looked up through the index updates MUSIC_STATE's row instead.
"""
import sqlite3
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
PAGE = 1024
# Row ids of one byte each in the index's records, so swapping them keeps every length.
ROWS = [(10, "LEVEL_INDEX", 1), (11, "MUSIC_STATE", 1)]


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else \
        ROOT / "tests" / "data" / "fuzz" / "store" / "index-out-of-step-with-table.db"
    out.parent.mkdir(parents=True, exist_ok=True)
    if out.exists():
        out.unlink()
    db = sqlite3.connect(out)
    db.execute("PRAGMA page_size=%d" % PAGE)
    db.execute("CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, ival INTEGER, sval TEXT)")
    db.executemany("INSERT INTO settings (rowid, key, ival) VALUES (?, ?, ?)", ROWS)
    db.commit()
    (root,) = db.execute("SELECT rootpage FROM sqlite_master WHERE type = 'index'").fetchone()
    db.close()

    data = bytearray(out.read_bytes())
    page = slice((root - 1) * PAGE, root * PAGE)
    index = bytearray(data[page])
    # An index record ends with its key's text and then the row id.
    at = {}
    for rowid, key, _ in ROWS:
        found = index.find(key.encode() + bytes([rowid]))
        if found < 0:
            sys.exit("make_index_out_of_step: no index entry for %s" % key)
        at[key] = found + len(key)
    first, second = (at[key] for _, key, _ in ROWS)
    index[first], index[second] = index[second], index[first]
    data[page] = index
    out.write_bytes(bytes(data))

    db = sqlite3.connect(out)
    quick = db.execute("PRAGMA quick_check").fetchone()[0]
    full = db.execute("PRAGMA integrity_check").fetchone()[0]
    db.close()
    if quick != "ok" or full == "ok":
        sys.exit("make_index_out_of_step: quick check says %r, integrity check %r" % (quick, full))
    print("%s: integrity check says %r" % (out, full))


if __name__ == "__main__":
    main()
