#!/usr/bin/env python3
"""Writes the menu's three sounds as 16-bit mono wave files.

    python3 tools/sounds/make_sounds.py [output folder]   (default: assets/sounds)

VelorinMenu1.wav  a soft click, for every action
VelorinMenu2.wav  a short two-note chime, when the menu appears
VelorinMenu3.wav  a light swish, when the menu opens or closes

Every sound is made from code with a fixed seed, so running this again gives the same files.
Each one fades to zero before it ends (no click at the cut) and lasts well under half a
second: sounds hold the menu while they play.
"""

import math
import os
import random
import struct
import sys
import wave

RATE = 44100


def envelope_exp(t, attack, decay):
    """A quick linear rise followed by an exponential fall."""
    if t < attack:
        return t / attack
    return math.exp(-(t - attack) / decay)


def fade_tail(samples, seconds):
    """Brings the last `seconds` smoothly down to silence."""
    n = min(len(samples), int(seconds * RATE))
    for i in range(n):
        k = len(samples) - n + i
        samples[k] *= 0.5 * (1.0 + math.cos(math.pi * (i + 1) / n))
    return samples


def click():
    """A soft wooden tick: a damped mid tone over a little low body, 45 ms."""
    out = []
    for i in range(int(0.045 * RATE)):
        t = i / RATE
        tick = math.sin(2 * math.pi * 2300 * t) * envelope_exp(t, 0.0008, 0.0035)
        body = math.sin(2 * math.pi * 420 * t) * envelope_exp(t, 0.0015, 0.009)
        out.append(0.18 * tick + 0.28 * body)
    return fade_tail(out, 0.008)


def bell(t, freq):
    """A small bell: the note with two soft inharmonic partials that die away sooner."""
    if t < 0:
        return 0.0
    partials = ((1.0, 1.0, 0.16), (2.76, 0.28, 0.07), (5.40, 0.10, 0.035))
    value = 0.0
    for ratio, gain, decay in partials:
        value += gain * math.sin(2 * math.pi * freq * ratio * t) * envelope_exp(t, 0.003, decay)
    return value


def chime():
    """Two rising notes (E6 then B6), 80 ms apart, 340 ms in all."""
    out = []
    for i in range(int(0.34 * RATE)):
        t = i / RATE
        out.append(0.20 * bell(t, 1318.51) + 0.17 * bell(t - 0.08, 1975.53))
    return fade_tail(out, 0.04)


def swish():
    """Air past the ear: noise through a band-pass sweeping up from 700 Hz to 5 kHz, 220 ms."""
    rng = random.Random(5)
    n = int(0.22 * RATE)
    low, band = 0.0, 0.0
    q = 0.9  # damping of the state-variable filter: broad, breathy
    out = []
    for i in range(n):
        x = i / n
        centre = 700.0 * (5000.0 / 700.0) ** x
        f = 2.0 * math.sin(math.pi * centre / RATE)
        noise = rng.uniform(-1.0, 1.0)
        high = noise - low - q * band
        band += f * high
        low += f * band
        # rises quickly, leaves slowly
        shape = math.sin(math.pi * min(1.0, x / 0.35) / 2) ** 2 * (1.0 - x) ** 1.5
        out.append(0.8 * band * shape)
    return fade_tail(out, 0.02)


def write_wave(path, samples):
    peak = max(abs(s) for s in samples)
    if peak > 0.98:
        raise SystemExit(f"{path}: clips (peak {peak:.2f})")
    frames = b"".join(struct.pack("<h", int(round(s * 32767))) for s in samples)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "assets", "sounds")
    os.makedirs(folder, exist_ok=True)
    for number, make in ((1, click), (2, chime), (3, swish)):
        samples = make()
        path = os.path.join(folder, f"VelorinMenu{number}.wav")
        write_wave(path, samples)
        print(f"{os.path.basename(path)}: {len(samples) / RATE * 1000:.0f} ms")


if __name__ == "__main__":
    main()
