#!/usr/bin/env python3
"""Synthesises the cannon games' sound effects with the same building blocks as gen_sounds.py:
the shot, a ball's impact in earth and in snow, a board's wooden knock, bones scattering, a wall
blasting and the lost round's sigh, each with its SFXClip data file.

Regenerate with:  python3 tools/gen_cannon_sounds.py            (from the repository root)
Seeded, so a rerun writes byte-identical files; commit the output with any change here.
Standard library only."""
import math
import random

from gen_common import write
from gen_sounds import (bandpass, envelope, fade_edges, frames, glide_tone, lowpass, mix_into, noise, silence,
                        sweep_tone, times, write_wav)


def boom(rng):
    """A cannon's shot: a falling thump under a burst of dark noise."""
    thump = sweep_tone(0.5, 110.0, 34.0, curve=12.0, harmonics=((1, 1.0), (2, 0.35)))
    thump = times(thump, envelope(len(thump), 0.002, 9.0))
    blast = lowpass(noise(rng, 0.45), lambda t: 2400.0 * math.exp(-t * 10.0) + 180.0)
    blast = times(blast, envelope(len(blast), 0.001, 11.0))
    out = silence(0.6)
    mix_into(out, thump, gain=1.0)
    mix_into(out, blast, gain=2.2)
    return fade_edges(out, 0.001, 0.08)


def thud(rng, bright):
    """A ball landing: a short knock, brighter in snow."""
    knock = sweep_tone(0.16, 180.0, 60.0, curve=30.0)
    knock = times(knock, envelope(len(knock), 0.001, 28.0))
    grit = bandpass(noise(rng, 0.14), 900.0 * bright, q=1.1)
    grit = times(grit, envelope(len(grit), 0.002, 30.0))
    out = silence(0.2)
    mix_into(out, knock, gain=0.9)
    mix_into(out, grit, gain=1.3 * bright)
    return fade_edges(out, 0.001, 0.03)


def knock(rng, pitch):
    """A board flipping against its stop: a hollow wooden clack."""
    body = bandpass(noise(rng, 0.08), 1100.0 * pitch, q=6.0)
    tone = sweep_tone(0.08, 520.0 * pitch, 430.0 * pitch, curve=20.0, harmonics=((1, 1.0), (2.76, 0.4)))
    out = [b * 1.2 + 0.5 * t for b, t in zip(body, tone)]
    return fade_edges(times(out, envelope(len(out), 0.001, 48.0)), 0.001, 0.02)


def rattle(rng):
    """Bones scattering: a burst of dry clicks that thins out."""
    out = silence(0.55)
    at = 0.0
    while at < 0.45:
        click = bandpass(noise(rng, 0.025), rng.uniform(1800, 3400), q=5.0)
        click = times(click, envelope(len(click), 0.0005, 160.0))
        mix_into(out, click, at, gain=rng.uniform(0.6, 1.2))
        at += rng.uniform(0.012, 0.05) * (1 + 4 * at)
    return fade_edges(out, 0.001, 0.04)


def crumble(rng):
    """A wall's stones blown apart: a blast and falling rubble."""
    out = boom(rng)
    rubble = lowpass(noise(rng, 0.8), 1300.0)
    rubble = times(rubble, [0.5 * e for e in envelope(len(rubble), 0.05, 4.0)])
    out += silence(0.4)
    mix_into(out, rubble, 0.12, gain=1.4)
    return fade_edges(out, 0.001, 0.1)


def sigh():
    """The lost round: two falling notes."""
    out = silence(0.7)
    for k, (f0, f1) in enumerate(((392.0, 370.0), (330.0, 262.0))):
        note = glide_tone(0.3 + 0.1 * k, f0, f1)
        note = times(note, envelope(len(note), 0.01, 5.0))
        mix_into(out, note, 0.28 * k, gain=0.5)
    return fade_edges(out, 0.005, 0.06)


def clip(name, files, volume, pitch):
    write("data/sfx/%s.json" % name, {"type": "SFXClip", "clips": ["audio/sfx/%s" % f for f in files],
                                      "volume": volume, "pitch": pitch, "audioMixer": "Effects"})


def main():
    rng = random.Random(1310)
    write_wav("sfx/cannon_boom.wav", boom(rng), peak=0.85)
    write_wav("sfx/ball_thud_1.wav", thud(rng, 1.0), peak=0.6)
    write_wav("sfx/ball_thud_2.wav", thud(rng, 1.3), peak=0.6)
    write_wav("sfx/snow_puff.wav", thud(rng, 2.6), peak=0.5)
    write_wav("sfx/board_knock_1.wav", knock(rng, 1.0), peak=0.6)
    write_wav("sfx/board_knock_2.wav", knock(rng, 0.85), peak=0.6)
    write_wav("sfx/bones_rattle.wav", rattle(rng), peak=0.6)
    write_wav("sfx/wall_crumble.wav", crumble(rng), peak=0.85)
    write_wav("sfx/round_lost.wav", sigh(), peak=0.6)
    clip("cannon_boom", ["cannon_boom.wav"], [0.75, 0.9], [0.92, 1.08])
    clip("ball_thud", ["ball_thud_1.wav", "ball_thud_2.wav"], [0.5, 0.7], [0.9, 1.1])
    clip("snow_puff", ["snow_puff.wav"], [0.45, 0.6], [0.9, 1.15])
    clip("board_knock", ["board_knock_1.wav", "board_knock_2.wav"], [0.55, 0.7], [0.95, 1.1])
    clip("bones_rattle", ["bones_rattle.wav"], [0.6, 0.75], [0.9, 1.1])
    clip("wall_crumble", ["wall_crumble.wav"], [0.8, 0.9], [0.95, 1.05])
    clip("round_lost", ["round_lost.wav"], [0.6, 0.7], [1.0, 1.0])


if __name__ == "__main__":
    main()
