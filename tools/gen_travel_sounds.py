#!/usr/bin/env python3
"""Synthesises the sounds of travel and mounts: the dinosaur's footstep loop and its roar, the
balloon's burner loop and the mine cart's rumble loop, into assets/audio/sfx/ (16-bit mono
22050 Hz), built from the pieces of gen_sounds.py.

Regenerate with:  python3 tools/gen_travel_sounds.py   (from the repository root)
Seeded, so a rerun writes byte-identical files. Standard library only.
"""
import math
import random

from gen_sounds import (RATE, TAU, bandpass, envelope, fade_edges, frames, lowpass, mix_into, noise, silence,
                        sweep_tone, times, write_wav)


def loop_join(samples, overlap=0.05):
    """Folds the tail over the head so that the loop joins without a click."""
    n = frames(overlap)
    body = samples[:-n]
    for i in range(n):
        w = i / n
        body[i] = body[i] * w + samples[len(samples) - n + i] * (1 - w)
    return body


def stomp(rng, pitch):
    thud = sweep_tone(0.22, 95.0 * pitch, 38.0 * pitch, curve=18.0, harmonics=((1, 1.0), (2, 0.25)))
    thud = times(thud, envelope(len(thud), 0.004, 16.0))
    dirt = lowpass(noise(rng, 0.16), 700)
    dirt = times(dirt, envelope(len(dirt), 0.003, 28.0))
    out = silence(0.225)
    mix_into(out, thud, gain=1.0)
    mix_into(out, dirt, 0.005, gain=1.4)
    return out


def dino_steps(rng):
    """Two heavy footfalls per 0.45 s, the run cycle of the dinosaur."""
    out = silence(0.5)
    mix_into(out, stomp(rng, 1.0), 0.0)
    mix_into(out, stomp(rng, 0.9), 0.225)
    return loop_join(out)


def dino_roar(rng):
    seconds = 0.9
    n = frames(seconds)
    growl = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        f = 70 + 55 * math.sin(math.pi * t / seconds) + 6 * math.sin(TAU * 23 * t)
        phase += TAU * f / RATE
        growl.append(sum(a * math.sin(k * phase) for k, a in ((1, 1.0), (2, 0.6), (3, 0.4), (5, 0.2))))
    breath = bandpass(noise(rng, seconds), lambda t: 500 + 700 * math.sin(math.pi * t / seconds), q=1.5)
    env = [math.sin(math.pi * min(1.0, i / n * 1.15)) ** 0.7 for i in range(n)]
    out = [(g * 0.7 + b * 1.2) * e for g, b, e in zip(growl, breath, env)]
    return fade_edges(out, 0.01, 0.08)


def burner(rng):
    roar = lowpass(noise(rng, 1.6), 900)
    hiss = bandpass(noise(rng, 1.6), 2400, q=0.8)
    out = [r * 1.6 + h * 0.35 * (0.8 + 0.2 * math.sin(TAU * 3 * i / RATE)) for i, (r, h) in enumerate(zip(roar, hiss))]
    return loop_join(out, 0.1)


def rumble(rng):
    base = lowpass(noise(rng, 1.3), 220)
    clack = silence(1.3)
    for k in range(4):
        c = bandpass(noise(rng, 0.05), 1800, q=2.0)
        mix_into(clack, times(c, envelope(len(c), 0.002, 60.0)), 0.3 * k + 0.05, gain=0.6)
    out = [b * 2.0 + c for b, c in zip(base, clack)]
    return loop_join(out, 0.1)


def main():
    rng = random.Random(20260315)
    write_wav("sfx/dino_step.wav", dino_steps(rng), peak=0.75)
    write_wav("sfx/dino_roar.wav", dino_roar(rng), peak=0.8)
    write_wav("sfx/balloon_burner.wav", burner(rng), peak=0.5)
    write_wav("sfx/cart_rumble.wav", rumble(rng), peak=0.6)


if __name__ == "__main__":
    main()
