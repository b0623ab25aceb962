#!/usr/bin/env python3
"""Writes the sound tests' fixture into tests/platform/sound/data/.

tone_cues.wav: one second of a 400 Hz sine at half scale, 8000 Hz mono 16-bit, which loops without
a click (400 whole periods). Its cue chunk marks three points, at 100, 400 and 700 ms, named
"alpha", "beta" and "gamma" by labels in an adtl list. The labels are written in another order
than the cues, so a reader has to match them by cue id.

tests/fuzz/corpus/sounds/: the sound reader's fuzz seeds, a few tiny files of each format it takes
(WAV, FLAC, Ogg Vorbis and Opus), each a few hundred frames of a tone. The WAV with cues is written
here; the others are encoded by libsndfile itself (through ctypes), as a game's tools would.
Run from anywhere; the files are committed.
"""
import ctypes
import ctypes.util
import math
import pathlib
import struct
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
OUT = ROOT / "tests" / "platform" / "sound" / "data"
FUZZ = ROOT / "tests" / "fuzz" / "corpus" / "sounds"
RATE = 8000
CUES = [(1, 800, "alpha"), (2, 3200, "beta"), (3, 5600, "gamma")]  # id, sample frame, label


def chunk(tag: bytes, data: bytes) -> bytes:
    pad = b"\x00" if len(data) % 2 else b""
    return tag + struct.pack("<I", len(data)) + data + pad


def tone(frames: int, channels: int = 1) -> list:
    """`frames` frames of a 400 Hz sine at half scale and 8000 Hz, the same in every channel."""
    one = [int(round(0.5 * 32767 * math.sin(2 * math.pi * 400 * i / RATE))) for i in range(frames)]
    return [v for v in one for _ in range(channels)]


def wave_with_cues(frames: int, cues: list) -> bytes:
    samples = tone(frames)
    fmt = struct.pack("<HHIIHH", 1, 1, RATE, RATE * 2, 2, 16)
    data = struct.pack("<%dh" % len(samples), *samples)
    cue = struct.pack("<I", len(cues)) + b"".join(
        struct.pack("<II4sIII", cid, frame, b"data", 0, 0, frame) for cid, frame, _ in cues)
    labels = b"".join(chunk(b"labl", struct.pack("<I", cid) + name.encode() + b"\x00")
                      for cid, _, name in reversed(cues))
    body = b"WAVE" + chunk(b"fmt ", fmt) + chunk(b"data", data) + chunk(b"cue ", cue) + \
        chunk(b"LIST", b"adtl" + labels)
    return b"RIFF" + struct.pack("<I", len(body)) + body


# libsndfile's format codes and open mode (sndfile.h).
SF_FORMAT = {"wav": 0x010000, "flac": 0x170000, "ogg": 0x200000, "pcm_s8": 0x0001,
             "pcm_16": 0x0002, "ima_adpcm": 0x0012, "vorbis": 0x0060, "opus": 0x0064}
SFM_WRITE = 0x20


class SfInfo(ctypes.Structure):
    _fields_ = [("frames", ctypes.c_int64), ("samplerate", ctypes.c_int),
                ("channels", ctypes.c_int), ("format", ctypes.c_int), ("sections", ctypes.c_int),
                ("seekable", ctypes.c_int)]


def encoded(container: str, encoding: str, frames: int, channels: int, rate: int = RATE) -> bytes:
    """A tone written by libsndfile in its container and encoding."""
    lib = ctypes.CDLL(ctypes.util.find_library("sndfile"))
    lib.sf_open.restype = ctypes.c_void_p
    lib.sf_open.argtypes = [ctypes.c_char_p, ctypes.c_int, ctypes.POINTER(SfInfo)]
    lib.sf_writef_short.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_short), ctypes.c_int64]
    lib.sf_close.argtypes = [ctypes.c_void_p]
    info = SfInfo(0, rate, channels, SF_FORMAT[container] | SF_FORMAT[encoding], 0, 0)
    with tempfile.TemporaryDirectory() as folder:
        path = pathlib.Path(folder) / ("sound." + container)
        handle = lib.sf_open(str(path).encode(), SFM_WRITE, ctypes.byref(info))
        if not handle:
            raise RuntimeError("libsndfile cannot write %s/%s" % (container, encoding))
        samples = tone(frames, channels)
        lib.sf_writef_short(handle, (ctypes.c_short * len(samples))(*samples), frames)
        lib.sf_close(handle)
        return path.read_bytes()


def fuzz_seeds() -> dict:
    return {
        "cues.wav": wave_with_cues(160, [(1, 40, "a"), (2, 120, "b")]),
        "ima_adpcm_stereo.wav": encoded("wav", "ima_adpcm", 505, 2),
        "mono_s8.flac": encoded("flac", "pcm_s8", 200, 1),
        "stereo_16.flac": encoded("flac", "pcm_16", 200, 2),
        "stereo.ogg": encoded("ogg", "vorbis", 200, 2),
        "mono.opus": encoded("ogg", "opus", 480, 1, 48000),
    }


if __name__ == "__main__":
    OUT.mkdir(parents=True, exist_ok=True)
    (OUT / "tone_cues.wav").write_bytes(wave_with_cues(RATE, CUES))
    FUZZ.mkdir(parents=True, exist_ok=True)
    for name, data in fuzz_seeds().items():
        (FUZZ / name).write_bytes(data)
