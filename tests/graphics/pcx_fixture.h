#pragma once
// Builds PCX files byte by byte, so each test states exactly the header fields and the
// run-length data it is about.

#include <cstdint>
#include <vector>

namespace vptest {

struct PcxSpec {
  std::uint8_t manufacturer = 10;
  std::uint8_t version = 5;
  std::uint8_t encoding = 1;
  std::uint8_t bits = 8;
  std::uint16_t xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  std::uint8_t planes = 1;
  std::uint16_t bytesPerLine = 0;
  std::vector<std::uint8_t> data;        // run-length data from offset 128
  bool withPalette = true;
  std::uint8_t paletteMarker = 12;
  std::vector<std::uint8_t> palette;     // first entries; the rest of the 768 bytes are zero
};

inline std::vector<std::uint8_t> MakePcx(const PcxSpec& spec) {
  std::vector<std::uint8_t> bytes(128, 0);
  bytes[0] = spec.manufacturer;
  bytes[1] = spec.version;
  bytes[2] = spec.encoding;
  bytes[3] = spec.bits;
  const auto put16 = [&bytes](std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
  };
  put16(4, spec.xmin);
  put16(6, spec.ymin);
  put16(8, spec.xmax);
  put16(10, spec.ymax);
  bytes[65] = spec.planes;
  put16(66, spec.bytesPerLine);
  // Appended byte by byte: g++ 12 at -O2 misreads a range insert into this vector as out of bounds.
  for (std::uint8_t byte : spec.data) bytes.push_back(byte);
  if (spec.withPalette) {
    bytes.push_back(spec.paletteMarker);
    for (std::size_t i = 0; i < 768; ++i) bytes.push_back(i < spec.palette.size() ? spec.palette[i] : 0);
  }
  return bytes;
}

// A 3 x 2 image with 4 bytes per scanline. Row 0: a run of three 5s, then a padding byte; row 1:
// a literal 0xC0 (192), one run-encoded 192, a literal 1, padding. Palette entry 5 is
// (200, 10, 10), entry 192 (90, 0, 0), entry 1 (7, 8, 9).
inline PcxSpec SmallPcx() {
  PcxSpec spec;
  spec.xmax = 2;
  spec.ymax = 1;
  spec.bytesPerLine = 4;
  spec.data = {0xC3, 5, 0, 0xC0, 0xC1, 0xC0, 1, 0};
  spec.palette.assign(3 * 193, 0);
  spec.palette[3 * 5] = 200;
  spec.palette[3 * 5 + 1] = 10;
  spec.palette[3 * 5 + 2] = 10;
  spec.palette[3 * 192] = 90;
  spec.palette[3 * 1] = 7;
  spec.palette[3 * 1 + 1] = 8;
  spec.palette[3 * 1 + 2] = 9;
  return spec;
}

}  // namespace vptest
