#!/usr/bin/python3
"""Writes resources/ko.wav, the move sound: a soft wooden "tok".

RIFF PCM, one channel, 22050 samples per second, 8 bits per sample,
6252 samples. A short tick of noise over two decaying tones whose pitch
falls a little, like a piece set down on a board. Deterministic: the same
file comes out every time.

    /usr/bin/python3 resources/tools/make_sound.py [out.wav]
"""
import math
import os
import sys
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
OUTPUT = os.path.join(HERE, "..", "ko.wav")

RATE = 22050
SAMPLES = 6252
PEAK = 0.55            # of full scale: soft, not a beep


def samples():
    seed = 12345
    phase1 = phase2 = 0.0
    out = []
    for n in range(SAMPLES):
        t = n / RATE
        # body: 720 Hz sliding to 560 Hz, and its fifth, dying within ~60 ms
        f1 = 560.0 + 160.0 * math.exp(-t / 0.015)
        phase1 += 2.0 * math.pi * f1 / RATE
        phase2 += 2.0 * math.pi * f1 * 1.5 / RATE
        body = (math.sin(phase1) + 0.35 * math.sin(phase2)) * math.exp(-t / 0.022)
        # the knock itself: 3 ms of noise
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        noise = (seed / 0x3FFFFFFF - 1.0) * math.exp(-t / 0.003)
        attack = min(1.0, n / 22.0)      # 1 ms fade-in, no click at the start
        out.append(PEAK * attack * (0.8 * body + 0.5 * noise))
    return out


def main():
    output = sys.argv[1] if len(sys.argv) > 1 else OUTPUT
    data = bytearray()
    for v in samples():
        v = max(-1.0, min(1.0, v))
        data.append(int(round(128 + 127 * v)))   # 8-bit PCM is unsigned
    with wave.open(output, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(1)
        w.setframerate(RATE)
        w.writeframes(bytes(data))
    print("wrote %s (%d bytes)" % (output, os.path.getsize(output)))


if __name__ == "__main__":
    main()
