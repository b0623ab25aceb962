#!/usr/bin/env python3
"""Writes the sound tests' fixture into tests/platform/sound/data/.

tone_cues.wav: one second of a 400 Hz sine at half scale, 8000 Hz mono 16-bit, which loops without
a click (400 whole periods). Its cue chunk marks three points, at 100, 400 and 700 ms, named
"alpha", "beta" and "gamma" by labels in an adtl list. The labels are written in another order
than the cues, so a reader has to match them by cue id. Run from anywhere; the file is committed.
"""
import math
import pathlib
import struct

OUT = pathlib.Path(__file__).resolve().parent.parent / "tests" / "platform" / "sound" / "data"
RATE = 8000
CUES = [(1, 800, "alpha"), (2, 3200, "beta"), (3, 5600, "gamma")]  # id, sample frame, label


def chunk(tag: bytes, data: bytes) -> bytes:
    pad = b"\x00" if len(data) % 2 else b""
    return tag + struct.pack("<I", len(data)) + data + pad


def tone_cues() -> bytes:
    samples = [int(round(0.5 * 32767 * math.sin(2 * math.pi * 400 * i / RATE))) for i in range(RATE)]
    fmt = struct.pack("<HHIIHH", 1, 1, RATE, RATE * 2, 2, 16)
    data = struct.pack("<%dh" % len(samples), *samples)
    cue = struct.pack("<I", len(CUES)) + b"".join(
        struct.pack("<II4sIII", cid, frame, b"data", 0, 0, frame) for cid, frame, _ in CUES)
    labels = b"".join(chunk(b"labl", struct.pack("<I", cid) + name.encode() + b"\x00")
                      for cid, _, name in reversed(CUES))
    body = b"WAVE" + chunk(b"fmt ", fmt) + chunk(b"data", data) + chunk(b"cue ", cue) + \
        chunk(b"LIST", b"adtl" + labels)
    return b"RIFF" + struct.pack("<I", len(body)) + body


if __name__ == "__main__":
    OUT.mkdir(parents=True, exist_ok=True)
    (OUT / "tone_cues.wav").write_bytes(tone_cues())
