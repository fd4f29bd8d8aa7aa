#!/usr/bin/env python3
"""The level-edit commands on a small scene of flat and nested objects."""
import json
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import level_edit  # noqa: E402

SCENE = {"objects": [
    {"id": "house", "name": "House", "position": [4, 0, 2], "rotation": [0, 30, 0], "scale": [2, 2, 2],
     "children": [{"name": "Roof", "position": [0, 3, 0]}, {"name": "Door"}]},
    {"id": "yard", "name": "Yard", "parent": "house", "position": [1, 0, 1]},
    {"id": "bush", "name": "Bush", "parent": "yard"},
    {"id": "tree", "name": "Tree"}, {"id": "rock", "name": "Rock"},
]}


class LevelEditTest(unittest.TestCase):
    def run_edit(self, *args, expect=0):
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "scene.json")
            with open(path, "w") as f:
                json.dump(SCENE, f)
            self.assertEqual(level_edit.main([path] + list(args)), expect)
            with open(path) as f:
                return json.load(f)

    @staticmethod
    def named(doc, name):
        found = []

        def visit(items):
            for o in items:
                if o.get("name") == name:
                    found.append(o)
                visit(o.get("children", []))
        visit(doc["objects"])
        return found[0] if found else None

    def test_reset_zeroes_position_and_rotation_and_scales_to_one(self):
        doc = self.run_edit("reset", "#house", "Roof")
        for name in ("House", "Roof"):
            o = self.named(doc, name)
            self.assertEqual((o["position"], o["rotation"], o["scale"]), ([0, 0, 0], [0, 0, 0], [1, 1, 1]))

    def test_parenting_moves_objects_under_the_target_and_refuses_a_loop(self):
        doc = self.run_edit("parent", "--to", "#tree", "#rock", "Door")
        self.assertEqual(self.named(doc, "Rock")["parent"], "tree")
        self.assertEqual(self.named(doc, "Door")["parent"], "tree")
        self.assertEqual([c["name"] for c in self.named(doc, "House")["children"]], ["Roof"])
        self.run_edit("parent", "--to", "#bush", "#house", expect=1)

    def test_unparenting_lifts_flat_and_nested_children_to_the_grandparent(self):
        doc = self.run_edit("unparent-children", "#yard")
        self.assertEqual(self.named(doc, "Bush")["parent"], "house")  # the yard's child, up one
        doc = self.run_edit("unparent-children", "#house")
        self.assertNotIn("parent", self.named(doc, "Yard"))
        self.assertNotIn("children", self.named(doc, "House"))
        self.assertIn(self.named(doc, "Roof"), doc["objects"])

    def test_deleting_children_or_objects_takes_whatever_is_under_them(self):
        doc = self.run_edit("delete-children", "#house")
        self.assertIsNotNone(self.named(doc, "House"))
        for name in ("Roof", "Yard", "Bush"):
            self.assertIsNone(self.named(doc, name), name)
        doc = self.run_edit("delete", "#yard", "Tree")
        for name in ("Yard", "Bush", "Tree"):
            self.assertIsNone(self.named(doc, name), name)
        self.assertIsNotNone(self.named(doc, "House"))

    def test_scale_and_rotate_draw_within_their_ranges_and_repeat_with_a_seed(self):
        a = self.run_edit("scale", "--min", "0.5", "--max", "1.5", "--seed", "7", "#tree", "#rock")
        b = self.run_edit("scale", "--min", "0.5", "--max", "1.5", "--seed", "7", "#tree", "#rock")
        for name in ("Tree", "Rock"):
            s = self.named(a, name)["scale"]
            self.assertTrue(0.5 <= s[0] <= 1.5 and s[0] == s[1] == s[2])
            self.assertEqual(s, self.named(b, name)["scale"])
        doc = self.run_edit("rotate", "--min-rot", "0", "0", "-10", "--max-rot", "0", "360", "10", "#rock")
        x, y, z = self.named(doc, "Rock")["rotation"]
        self.assertTrue(x == 0 and 0 <= y <= 360 and -10 <= z <= 10)
        self.run_edit("scale", "--min", "2", "--max", "1", "#rock", expect=1)

    def test_an_unknown_object_or_a_broken_file_is_one_clear_error(self):
        self.run_edit("reset", "#nothing", expect=1)
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "bad.json")
            with open(path, "w") as f:
                f.write("{ not json")
            self.assertEqual(level_edit.main([path, "reset", "#x"]), 1)
            with open(path) as f:
                self.assertEqual(f.read(), "{ not json")


if __name__ == "__main__":
    unittest.main()
