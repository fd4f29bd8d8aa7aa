#!/usr/bin/env python3
"""Synthesises Vacuum Valley's sound effects and music loops.

Regenerate with:  python3 tools/gen_sounds.py            (from the repository root)
Output goes to assets/audio/sfx/*.wav and assets/audio/music/*.wav as 16-bit mono 22050 Hz.
Everything is seeded, so a rerun writes byte-identical files; commit the output with any change
here. Standard library only.

Music loops are rendered into a buffer of exactly eight bars and every note, echo and tail wraps
around its end, so the loops join without a seam. "desert" is the moodier loop; the cemetery
level shares it.
"""

import math
import os
import random
import struct
import wave

RATE = 22050
NYQUIST = RATE / 2
TAU = 2.0 * math.pi
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "audio")


# ---- basics -------------------------------------------------------------------------------------

def frames(seconds):
    return int(round(seconds * RATE))


def silence(seconds):
    return [0.0] * frames(seconds)


def midi_hz(note):
    return 440.0 * 2.0 ** ((note - 69) / 12.0)


def mix_into(dest, src, at_seconds=0.0, gain=1.0, wrap=False):
    start = frames(at_seconds)
    n = len(dest)
    for i, s in enumerate(src):
        j = start + i
        if wrap:
            j %= n
        elif j >= n:
            break
        dest[j] += s * gain


def fade_edges(samples, fade_in=0.002, fade_out=0.01):
    a, b = frames(fade_in), frames(fade_out)
    n = len(samples)
    for i in range(min(a, n)):
        samples[i] *= i / a
    for i in range(min(b, n)):
        samples[n - 1 - i] *= i / b
    return samples


def normalise(samples, peak):
    top = max(abs(s) for s in samples) or 1.0
    return [s * peak / top for s in samples]


def write_wav(relative, samples, peak=0.8):
    path = os.path.join(ROOT, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    data = normalise(samples, peak)
    pcm = struct.pack("<%dh" % len(data),
                      *(max(-32767, min(32767, int(round(s * 32767)))) for s in data))
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(pcm)
    print("%-28s %6.2f s" % (relative, len(data) / RATE))


# ---- sources and filters ------------------------------------------------------------------------

def noise(rng, seconds):
    return [rng.uniform(-1.0, 1.0) for _ in range(frames(seconds))]


def lowpass(samples, cutoff):
    """One-pole low-pass; cutoff may be a number or a function of time in seconds."""
    out, y = [], 0.0
    for i, x in enumerate(samples):
        fc = cutoff(i / RATE) if callable(cutoff) else cutoff
        a = 1.0 - math.exp(-TAU * min(fc, NYQUIST * 0.95) / RATE)
        y += a * (x - y)
        out.append(y)
    return out


def highpass(samples, cutoff):
    low = lowpass(samples, cutoff)
    return [x - l for x, l in zip(samples, low)]


def bandpass(samples, centre, q=2.0):
    """State-variable band-pass; centre may be a function of time in seconds."""
    out, low, band = [], 0.0, 0.0
    damp = 1.0 / q
    for i, x in enumerate(samples):
        fc = centre(i / RATE) if callable(centre) else centre
        f = 2.0 * math.sin(math.pi * min(fc, RATE / 6.5) / RATE)
        high = x - low - damp * band
        band += f * high
        low += f * band
        out.append(band)
    return out


def envelope(n, attack, decay_rate, hold=0.0):
    """Linear attack, optional hold, then exponential decay (rate in 1/s)."""
    a, h = max(1, frames(attack)), frames(hold)
    env = []
    for i in range(n):
        if i < a:
            env.append(i / a)
        elif i < a + h:
            env.append(1.0)
        else:
            env.append(math.exp(-(i - a - h) / RATE * decay_rate))
    return env


def sweep_tone(seconds, f0, f1, curve=6.0, harmonics=((1, 1.0),)):
    """Sine (plus harmonics) gliding exponentially from f0 towards f1."""
    out, phase = [], 0.0
    for i in range(frames(seconds)):
        t = i / RATE
        f = f1 + (f0 - f1) * math.exp(-t * curve)
        phase += TAU * f / RATE
        out.append(sum(a * math.sin(k * phase) for k, a in harmonics if k * f < NYQUIST))
    return out


def glide_tone(seconds, f0, f1):
    """Sine gliding linearly from f0 to f1."""
    out, phase, n = [], 0.0, frames(seconds)
    for i in range(n):
        phase += TAU * (f0 + (f1 - f0) * i / n) / RATE
        out.append(math.sin(phase))
    return out


def times(a, b):
    return [x * y for x, y in zip(a, b)]


# ---- instruments --------------------------------------------------------------------------------

def marimba(freq, seconds=None, rng=None, brightness=1.0):
    """Struck bar: fundamental plus the bar's high partials, which die away first."""
    length = seconds if seconds is not None else min(1.4, 0.5 + 120.0 / freq)
    n = frames(length)
    k = 4.5 + freq / 500.0
    partials = [(1.0, 1.0, k), (3.93, 0.22 * brightness, k * 3.5), (9.3, 0.05 * brightness, k * 8)]
    out = []
    for i in range(n):
        t = i / RATE
        s = 0.0
        for ratio, amp, decay in partials:
            if freq * ratio < NYQUIST:
                s += amp * math.exp(-t * decay) * math.sin(TAU * freq * ratio * t)
        out.append(s)
    if rng is not None:  # mallet knock
        knock = lowpass(noise(rng, 0.006), 2500)
        mix_into(out, fade_edges(knock, 0.0005, 0.004), gain=0.15)
    return fade_edges(out, 0.0015, 0.02)


def bell(freq, seconds=1.2, index=2.2, ratio=3.5, decay=3.5):
    """Two-operator FM bell; the modulation fades faster than the tone, so it mellows."""
    # High bells get a lower ratio so their first sidebands stay below Nyquist.
    ratio = min(ratio, max(1.0, NYQUIST * 0.95 / freq - 1.0))
    index *= min(1.0, 1500.0 / freq)  # and fewer of them, so nothing folds back down
    out = []
    for i in range(frames(seconds)):
        t = i / RATE
        mod = index * math.exp(-t * decay * 2.0) * math.sin(TAU * freq * ratio * t)
        out.append(math.exp(-t * decay) * math.sin(TAU * freq * t + mod))
    return fade_edges(out, 0.001, 0.03)


def pluck(freq, seconds, rng, damping=0.998, tone=3000):
    """Plucked string: a noise burst recirculating through a tuned, gently lossy delay."""
    period = RATE / freq - 0.5  # the averaging filter adds half a sample
    n = frames(seconds)
    excite = lowpass(noise(rng, (int(period) + 2) / RATE), tone)
    offset = sum(excite) / len(excite)
    excite = [x - offset for x in excite]  # no DC to recirculate
    y = [0.0] * n
    for i in range(n):
        x = excite[i] if i < len(excite) else 0.0
        p = i - period
        if p >= 1.0:
            j = int(p)
            frac = p - j
            a = y[j] + (y[j + 1] - y[j]) * frac if j + 1 < i else y[j]
            b = y[j - 1] + (y[j] - y[j - 1]) * frac
            x += damping * 0.5 * (a + b)
        y[i] = x
    return fade_edges(y, 0.001, 0.05)


def soft_bass(freq, seconds):
    n = frames(seconds + 0.08)
    rel_start = frames(seconds)
    out = []
    for i in range(n):
        t = i / RATE
        env = min(1.0, t / 0.01) * (0.55 + 0.45 * math.exp(-t * 6.0))
        if i >= rel_start:
            env *= max(0.0, 1.0 - (i - rel_start) / frames(0.08))
        s = math.sin(TAU * freq * t) + 0.22 * math.sin(TAU * 2 * freq * t) \
            + 0.07 * math.sin(TAU * 3 * freq * t)
        out.append(env * s)
    return out


def pad(freqs, seconds, attack=0.35, release=0.4):
    """Soft, slightly detuned chord that breathes in and out with each bar."""
    n = frames(seconds + release)
    hold = frames(seconds)
    out = []
    for i in range(n):
        t = i / RATE
        env = min(1.0, t / attack)
        if i >= hold:
            env *= max(0.0, 1.0 - (i - hold) / frames(release))
        s = 0.0
        for f in freqs:
            s += math.sin(TAU * f * 0.997 * t) + math.sin(TAU * f * 1.003 * t)
            s += 0.12 * math.sin(TAU * 3 * f * t)
        out.append(env * s / len(freqs))
    return out


def kick():
    out = sweep_tone(0.25, 130.0, 45.0, curve=28.0)
    return fade_edges(times(out, envelope(len(out), 0.001, 13.0)), 0.001, 0.03)


def hat(rng, length=0.045, decay=95.0):
    n = highpass(noise(rng, length), 6000)
    return fade_edges(times(n, envelope(len(n), 0.001, decay)), 0.001, 0.01)


def shaker(rng):
    n = highpass(noise(rng, 0.09), 4500)
    return fade_edges(times(n, envelope(len(n), 0.02, 55.0)), 0.002, 0.02)


def snap(rng):
    body = bandpass(noise(rng, 0.09), 1700, q=3.0)
    tone = sweep_tone(0.09, 900, 600, curve=30)
    out = [b * 1.4 + 0.25 * t for b, t in zip(body, tone)]
    return fade_edges(times(out, envelope(len(out), 0.001, 45.0)), 0.001, 0.02)


# ---- effects ------------------------------------------------------------------------------------

def vacuum_suck(rng):
    length = 0.42
    air = bandpass(noise(rng, length), lambda t: 500.0 + 2900.0 * (t / length) ** 1.3, q=1.6)
    whistle = glide_tone(length, 160.0, 520.0)
    out = []
    for i, (a, w) in enumerate(zip(air, whistle)):
        t = i / RATE
        swell = (t / 0.30) ** 2 if t < 0.30 else math.exp(-(t - 0.30) * 28.0)
        out.append(swell * (a * 1.6 + 0.12 * w))
    return fade_edges(out, 0.01, 0.03)


def vacuum_spit(rng):
    pop = sweep_tone(0.09, 420.0, 80.0, curve=40.0, harmonics=((1, 1.0), (2, 0.3)))
    pop = times(pop, envelope(len(pop), 0.001, 40.0))
    whoosh = bandpass(noise(rng, 0.2), lambda t: 2600.0 * math.exp(-t * 9.0) + 500.0, q=1.3)
    whoosh = times(whoosh, envelope(len(whoosh), 0.01, 18.0))
    out = silence(0.22)
    mix_into(out, pop, gain=0.9)
    mix_into(out, whoosh, 0.005, gain=1.5)
    return fade_edges(out, 0.001, 0.03)


def footstep(rng, pitch):
    thud = sweep_tone(0.12, 150.0 * pitch, 70.0 * pitch, curve=35.0)
    thud = times(thud, envelope(len(thud), 0.003, 32.0))
    crunch = bandpass(noise(rng, 0.1), 2600.0 * pitch, q=1.2)
    crunch = times(crunch, [e * (0.6 + 0.4 * rng.random()) for e in envelope(len(crunch), 0.004, 45.0)])
    body = lowpass(noise(rng, 0.08), 500)
    body = times(body, envelope(len(body), 0.002, 50.0))
    out = silence(0.16)
    mix_into(out, thud, gain=0.8)
    mix_into(out, body, gain=1.6)
    mix_into(out, crunch, 0.01, gain=0.35)
    return fade_edges(out, 0.001, 0.03)


def coin(notes, rng):
    out = silence(0.42)
    at = 0.0
    for k, (note, length) in enumerate(notes):
        f = midi_hz(note)
        tone = []
        for i in range(frames(length if k < len(notes) - 1 else 0.35)):
            t = i / RATE
            tone.append(math.sin(TAU * f * t) + 0.25 * math.sin(TAU * 3 * f * t)
                        + 0.1 * math.sin(TAU * 2 * f * t))
        tone = times(tone, envelope(len(tone), 0.001, 9.0 if k == len(notes) - 1 else 4.0))
        mix_into(out, fade_edges(tone, 0.001, 0.004), at)
        at += length
    mix_into(out, bell(midi_hz(notes[-1][0] + 12), 0.3, index=1.5, decay=12.0), notes[0][1], 0.2)
    return fade_edges(out, 0.001, 0.03)


def ui_click_tick(rng):
    tone = sweep_tone(0.045, 2200.0, 1600.0, curve=60.0)
    out = times(tone, envelope(len(tone), 0.0005, 110.0))
    mix_into(out, highpass(noise(rng, 0.004), 3000), gain=0.3)
    return fade_edges(out, 0.0005, 0.01)


def ui_click_wood(rng):
    length = 0.07
    a = sweep_tone(length, 940.0, 880.0, curve=50.0)
    b = sweep_tone(length, 2500.0, 2400.0, curve=50.0)
    out = [x + 0.4 * y for x, y in zip(a, b)]
    out = times(out, envelope(len(out), 0.0005, 70.0))
    mix_into(out, bandpass(noise(rng, 0.005), 1800, q=2.0), gain=0.6)
    return fade_edges(out, 0.0005, 0.01)


def splash(rng, size):
    length = 0.55 + 0.15 * size
    wash = lowpass(noise(rng, length), lambda t: 600.0 + 5200.0 * math.exp(-t * 7.0 / size))
    wash = times(wash, envelope(len(wash), 0.006, 6.5 / size))
    out = silence(length + 0.05)
    mix_into(out, wash, gain=1.8)
    thump = sweep_tone(0.12, 160.0 / size, 60.0, curve=25.0)
    mix_into(out, times(thump, envelope(len(thump), 0.002, 30.0)), gain=0.6)
    for _ in range(int(7 * size)):
        f0 = rng.uniform(500.0, 900.0) / size
        drop = glide_tone(0.04, f0, f0 * 2.2)
        drop = times(drop, envelope(len(drop), 0.002, 70.0))
        mix_into(out, drop, rng.uniform(0.06, length * 0.7), gain=rng.uniform(0.12, 0.3))
    return fade_edges(out, 0.002, 0.05)


def level_alert():
    out = silence(0.5)
    for at, note in ((0.0, 81), (0.18, 86)):
        f = midi_hz(note)
        beep = [math.sin(TAU * f * i / RATE) + 0.2 * math.sin(TAU * 2 * f * i / RATE)
                for i in range(frames(0.14))]
        beep = fade_edges(times(beep, envelope(len(beep), 0.004, 6.0, hold=0.05)), 0.004, 0.03)
        mix_into(out, beep, at)
    return fade_edges(out, 0.001, 0.05)


def brass(freq, seconds):
    """Bright, swelling chord tone: harmonics open up after the attack and settle."""
    n = frames(seconds + 0.15)
    hold = frames(seconds)
    out = []
    for i in range(n):
        t = i / RATE
        env = min(1.0, t / 0.03)
        if i >= hold:
            env *= max(0.0, 1.0 - (i - hold) / frames(0.15))
        bright = 0.35 + 0.65 * math.exp(-t * 4.0)
        s = 0.0
        for h in range(1, 9):
            if h * freq >= NYQUIST:
                break
            s += (bright ** (h - 1)) / h * math.sin(TAU * h * freq * t + 0.3 * h)
        out.append(env * s * (1.0 + 0.02 * math.sin(TAU * 5.5 * t)))
    return out


def upgrade_fanfare():
    out = silence(1.75)
    for k, note in enumerate((67, 72, 76)):
        mix_into(out, brass(midi_hz(note), 0.1), 0.11 * k, 0.7)
    for note in (72, 76, 79, 84):
        mix_into(out, brass(midi_hz(note), 0.9), 0.36, 0.45)
    for k, note in enumerate((91, 96, 100)):
        mix_into(out, bell(midi_hz(note), 0.6, decay=6.0), 0.36 + 0.07 * k, 0.18)
    return fade_edges(out, 0.001, 0.1)


def chest_open():
    out = silence(1.15)
    # Hinge creak: a pulse train whose rate wanders, through a woody resonance.
    creak, phase = [], 0.0
    for i in range(frames(0.42)):
        t = i / RATE
        rate = 55.0 + 70.0 * t / 0.42 + 12.0 * math.sin(TAU * 7.0 * t)
        phase += rate / RATE
        creak.append(1.0 if phase % 1.0 < 0.08 else 0.0)
    creak = bandpass(creak, 900.0, q=5.0)
    creak = times(creak, [math.sin(math.pi * i / len(creak)) for i in range(len(creak))])
    mix_into(out, creak, gain=2.2)
    lid = sweep_tone(0.15, 180.0, 70.0, curve=30.0)
    mix_into(out, times(lid, envelope(len(lid), 0.002, 25.0)), 0.42, 0.7)
    for k, note in enumerate((88, 92, 95, 100)):
        mix_into(out, bell(midi_hz(note), 0.55, index=1.6, decay=6.0), 0.48 + 0.065 * k, 0.28)
    return fade_edges(out, 0.001, 0.08)


def win_jingle(rng):
    out = silence(2.4)
    for k, note in enumerate((72, 76, 79, 84, 88)):
        mix_into(out, marimba(midi_hz(note), 0.8, rng), 0.1 * k, 0.7)
    for note in (72, 76, 79, 84):
        mix_into(out, marimba(midi_hz(note), 1.8, rng, brightness=0.7), 0.62, 0.45)
    for note in (60, 48):
        mix_into(out, soft_bass(midi_hz(note), 1.2), 0.62, 0.4)
    for k, note in enumerate((96, 100, 103, 108)):
        mix_into(out, bell(midi_hz(note), 0.9, decay=5.0), 0.66 + 0.05 * k, 0.12)
    return fade_edges(out, 0.001, 0.15)


# ---- music --------------------------------------------------------------------------------------

MAJOR = (0, 2, 4, 5, 7, 9, 11)
MINOR = (0, 2, 3, 5, 7, 8, 10)


class Loop:
    def __init__(self, bpm, bars=8):
        self.beat = 60.0 / bpm
        self.buf = [0.0] * frames(bars * 4 * self.beat)
        self.lead = [0.0] * len(self.buf)

    def at(self, bar, beat):
        return (bar * 4 + beat) * self.beat

    def add(self, samples, bar, beat, gain, to_lead=False):
        mix_into(self.lead if to_lead else self.buf, samples, self.at(bar, beat), gain, wrap=True)

    def finish(self, echo_beats=0.75, feedback=0.3, echo_gain=0.35):
        """Folds in the lead with a circular echo, so the echo tail wraps to the start."""
        n = len(self.buf)
        d = frames(echo_beats * self.beat)
        wet = [0.0] * n
        # Three passes round the loop settle the feedback into its steady state.
        for k in range(3 * n):
            i = k % n
            wet[i] = self.lead[(i - d) % n] + feedback * wet[(i - d) % n]
        soft = lowpass(wet * 2, 2500)[n:]  # warm the echo; run twice so the filter is settled
        return [b + l + echo_gain * s for b, l, s in zip(self.buf, self.lead, soft)]


def chord_tones(root, minor):
    return [root % 12, (root + (3 if minor else 4)) % 12, (root + 7) % 12]


def melody(rng, chords, key, scale, rhythms, low, high, overrides=None):
    """One phrase per bar: chord tones on strong beats, mostly stepwise in between, following
    an arch over each four bars. When bar 4 has bar 0's chord it repeats bar 0's notes, which
    makes the loop sound written rather than random."""
    pitches = sorted(n for n in range(low, high + 1) if (n - key) % 12 in scale)
    mid, span = (low + high) / 2.0, (high - low) / 3.0
    notes, prev = [], int(mid)
    for bar, (root, minor) in enumerate(chords):
        if bar == 4 and chords[4] == chords[0]:
            opening = [n for n in notes if n[0] == 0]
            notes += [(4, beat, length, note) for _, beat, length, note in opening]
            prev = opening[-1][3]
            continue
        pcs = chord_tones(root, minor)
        allowed = pitches
        if overrides and bar in overrides:
            old, new = overrides[bar]
            allowed = sorted({p + (new - old) if p % 12 == old else p for p in pitches})
        rhythm = rhythms[bar % len(rhythms)] if bar != len(chords) - 1 else rhythms[-1]
        for beat, length in rhythm:
            arch = math.sin(math.pi * ((bar % 4) * 4 + beat) / 16.0)
            target = mid - span * 0.5 + span * arch
            strong = beat in (0.0, 2.0) or length >= 1.0
            pool = [p for p in allowed if p % 12 in pcs] if strong else allowed
            candidates, weights = [], []
            for p in pool:
                leap = abs(p - prev)
                if leap > 7:
                    continue
                w = math.exp(-leap / 2.5) * math.exp(-abs(p - target) / 5.0)
                if leap == 0:
                    w *= 0.3  # a repeated note now and then, not as a habit
                candidates.append(p)
                weights.append(w)
            if not candidates:
                candidates = [min(pool, key=lambda p: abs(p - prev))]
                weights = [1.0]
            prev = rng.choices(candidates, weights)[0]
            notes.append((bar, beat, length, prev))
    return notes


def render_loop(name, bpm, key, minor, progression, rhythms, lead, lead_gain, bass_pattern,
                drums, seed, lead_range, overrides=None, pad_gain=0.13, echo_gain=0.35):
    rng = random.Random(seed)
    loop = Loop(bpm)
    scale = MINOR if minor else MAJOR
    chords = [((key + degree) % 12, is_minor) for degree, is_minor in progression]

    for bar, (root, is_minor) in enumerate(chords):
        third = 3 if is_minor else 4
        pad_notes = [midi_hz(60 + (root - 60) % 12 + offset) for offset in (0, third, 7)]
        loop.add(pad(pad_notes, 4 * loop.beat - 0.1), bar, 0, pad_gain)
        bass_root = 36 + (root - 36) % 12
        for beat, length, interval in bass_pattern:
            loop.add(soft_bass(midi_hz(bass_root + interval), length * loop.beat * 0.9),
                     bar, beat, 0.42)
        for beat, voice, gain in drums:
            loop.add(voice(rng), bar, beat, gain)

    for bar, beat, length, note in melody(rng, chords, key, scale, rhythms, *lead_range,
                                          overrides=overrides):
        loop.add(lead(midi_hz(note), length * loop.beat, rng), bar, beat, lead_gain, to_lead=True)
    write_wav("music/%s.wav" % name, loop.finish(echo_gain=echo_gain), peak=0.7)


def every(beats, voice, gain, offset=0.0):
    out, beat = [], offset
    while beat < 4.0 - 1e-9:
        out.append((beat, voice, gain))
        beat += beats
    return out


def music():
    # Lead rhythms as (beat, length) per bar; the last one closes the loop.
    bouncy = [
        [(0.0, 1.0), (1.0, 0.5), (1.5, 0.5), (2.0, 1.0), (3.0, 1.0)],
        [(0.0, 0.5), (0.5, 0.5), (1.0, 1.0), (2.5, 0.5), (3.0, 1.0)],
        [(0.0, 1.5), (1.5, 0.5), (2.0, 0.5), (2.5, 0.5), (3.0, 1.0)],
        [(0.0, 1.0), (1.0, 1.0), (2.0, 2.0)],
    ]
    render_loop(
        "grass", bpm=120, key=60, minor=False,
        progression=[(0, False), (7, False), (9, True), (5, False),
                     (0, False), (9, True), (5, False), (7, False)],
        rhythms=bouncy,
        lead=lambda f, s, rng: marimba(f, None, rng), lead_gain=0.55,
        bass_pattern=[(0.0, 1.5, 0), (1.5, 0.5, 0), (2.0, 1.0, 7), (3.0, 1.0, 12)],
        drums=[(0.0, lambda r: kick(), 0.55), (2.0, lambda r: kick(), 0.45),
               (1.0, snap, 0.22), (3.0, snap, 0.22)] + every(1.0, hat, 0.16, offset=0.5),
        seed=11, lead_range=(67, 88))

    gliding = [
        [(0.0, 1.5), (1.5, 0.5), (2.0, 2.0)],
        [(0.0, 1.0), (1.0, 1.0), (2.0, 1.0), (3.0, 0.5), (3.5, 0.5)],
        [(0.0, 0.5), (0.5, 0.5), (1.0, 1.0), (2.0, 1.5), (3.5, 0.5)],
        [(0.0, 2.0), (2.0, 2.0)],
    ]
    render_loop(
        "snow", bpm=100, key=65, minor=False,
        progression=[(0, False), (9, True), (5, False), (7, False),
                     (0, False), (9, True), (2, True), (7, False)],
        rhythms=gliding,
        lead=lambda f, s, rng: bell(f, 1.3, index=1.5, decay=2.8), lead_gain=0.38,
        bass_pattern=[(0.0, 2.0, 0), (2.0, 1.5, 7), (3.5, 0.5, 12)],
        drums=[(0.0, lambda r: kick(), 0.4), (2.5, lambda r: kick(), 0.3)]
        + every(0.5, shaker, 0.09) + [(3.0, snap, 0.12)],
        seed=23, lead_range=(69, 88), pad_gain=0.17, echo_gain=0.45)

    # D minor with the dominant made major in the last bar, so it leans back to the top.
    sparse = [
        [(0.0, 1.5), (1.5, 0.5), (2.0, 1.0), (3.0, 1.0)],
        [(0.0, 0.75), (0.75, 0.75), (1.5, 0.5), (2.0, 2.0)],
        [(0.0, 1.0), (1.5, 0.5), (2.0, 0.5), (2.5, 0.5), (3.0, 1.0)],
        [(0.0, 1.5), (1.5, 0.5), (2.0, 2.0)],
    ]
    render_loop(
        "desert", bpm=90, key=62, minor=True,
        progression=[(0, True), (8, False), (10, False), (0, True),
                     (0, True), (5, True), (8, False), (7, False)],
        rhythms=sparse,
        lead=lambda f, s, rng: pluck(f, min(1.6, s + 0.8), rng), lead_gain=0.7,
        bass_pattern=[(0.0, 1.5, 0), (1.5, 1.0, 7), (3.0, 0.5, 0), (3.5, 0.5, 10)],
        drums=[(0.0, lambda r: kick(), 0.5), (2.5, lambda r: kick(), 0.3), (2.0, snap, 0.2)]
        + every(1.0, lambda r: hat(r, 0.06, 60.0), 0.12, offset=0.5),
        seed=37, lead_range=(62, 81), overrides={7: (0, 1)}, pad_gain=0.15)

    # A minor on tiptoe for the cemetery: soft bells over a walking bass, more silly than scary.
    tiptoe = [
        [(0.0, 0.5), (1.0, 0.5), (2.0, 1.0), (3.0, 0.5)],
        [(0.0, 1.0), (1.5, 0.5), (2.0, 0.5), (3.0, 1.0)],
        [(0.0, 0.5), (0.5, 0.5), (1.0, 0.5), (2.0, 2.0)],
        [(0.0, 1.0), (1.0, 1.0), (2.0, 2.0)],
    ]
    render_loop(
        "cemetery", bpm=96, key=57, minor=True,
        progression=[(0, True), (5, True), (8, False), (7, False),
                     (0, True), (3, False), (5, True), (7, False)],
        rhythms=tiptoe,
        lead=lambda f, s, rng: bell(f, min(1.4, s + 0.6), index=2.2, decay=3.5), lead_gain=0.4,
        bass_pattern=[(0.0, 1.0, 0), (1.0, 1.0, 7), (2.0, 1.0, 12), (3.0, 1.0, 7)],
        drums=[(0.0, lambda r: kick(), 0.35), (2.0, snap, 0.14)] + every(1.0, shaker, 0.08, offset=0.5),
        seed=53, lead_range=(64, 84), overrides={3: (7, 8), 7: (7, 8)}, pad_gain=0.14, echo_gain=0.4)


# ---- all of it ----------------------------------------------------------------------------------

def main():
    rng = random.Random(20261223)
    write_wav("sfx/vacuum_suck.wav", vacuum_suck(rng))
    write_wav("sfx/vacuum_spit.wav", vacuum_spit(rng))
    for k, pitch in enumerate((1.0, 0.88, 1.12), start=1):
        write_wav("sfx/footstep_%d.wav" % k, footstep(rng, pitch), peak=0.6)
    write_wav("sfx/coin_1.wav", coin([(83, 0.07), (88, 0.3)], rng), peak=0.7)
    write_wav("sfx/coin_2.wav", coin([(81, 0.05), (86, 0.05), (93, 0.3)], rng), peak=0.7)
    write_wav("sfx/ui_click_1.wav", ui_click_tick(rng), peak=0.6)
    write_wav("sfx/ui_click_2.wav", ui_click_wood(rng), peak=0.6)
    write_wav("sfx/splash_1.wav", splash(rng, 1.0))
    write_wav("sfx/splash_2.wav", splash(rng, 1.4))
    write_wav("sfx/level_alert.wav", level_alert(), peak=0.7)
    write_wav("sfx/upgrade_fanfare.wav", upgrade_fanfare())
    write_wav("sfx/chest_open.wav", chest_open())
    write_wav("sfx/win_jingle.wav", win_jingle(rng))
    music()


if __name__ == "__main__":
    main()
