#!/usr/bin/env python3
"""Generates the level data: the shared templates (the global manager, the player with its vacuum
and animations, the vacuum upgrades, the level systems and the level camera, in
tools/levels/templates.py) and every scene, one file each under tools/levels/scenes/, built from
the pieces in tools/levels/builders.py; each feature under tools/levels/features/ writes its own
templates and hands its pieces to the levels that place them.

Run from the repository root: python3 tools/gen_levels.py
Standard library only; fixed seeds keep the output the same on every run.
"""
from levels import features, scenes, templates


def main():
    templates.write_all()
    features.write_all()
    scenes.write_all()


if __name__ == "__main__":
    main()
