#!/usr/bin/env python3
"""Writes the engine's own default images into content/Scripts/Temp_Resources/.

DefaultTex.png stands in for any texture that cannot be loaded (128 x 128, the size sheets fall
back to), white.png is what the debug shapes are drawn with, and blankNormal.png is a flat normal
map pointing straight out of the screen. Run from anywhere; the files are committed.
"""
import pathlib
import struct
import zlib

OUT = pathlib.Path(__file__).resolve().parent.parent / "content" / "Scripts" / "Temp_Resources"

IMAGES = {
    "DefaultTex.png": (128, 128, (255, 0, 255, 255)),
    "white.png": (16, 16, (255, 255, 255, 255)),
    "blankNormal.png": (16, 16, (128, 128, 255, 255)),
}


def chunk(kind: bytes, data: bytes) -> bytes:
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def flat_png(width: int, height: int, rgba) -> bytes:
    row = b"\x00" + bytes(rgba) * width  # filter type 0 per row
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(row * height, 9)) + chunk(b"IEND", b""))


def main() -> None:
    OUT.mkdir(parents=True, exist_ok=True)
    for name, (width, height, rgba) in IMAGES.items():
        (OUT / name).write_bytes(flat_png(width, height, rgba))
        print(OUT / name)


if __name__ == "__main__":
    main()
