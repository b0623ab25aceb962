#pragma once
// Builds PCX files byte by byte, so each test states exactly the header fields and the
// run-length data it is about.

#include <cstdint>
#include <vector>

namespace vptest {

struct PcxFields {
  std::uint8_t manufacturer = 10;
  std::uint8_t version = 5;
  std::uint8_t encoding = 1;
  std::uint8_t bits = 8;
  std::uint16_t xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  std::uint8_t planes = 1;
  std::uint16_t bytesPerLine = 0;
  std::vector<std::uint8_t> data;  // run-length data from offset 128
  bool withPalette = true;
  std::uint8_t paletteMarker = 12;
  std::vector<std::uint8_t> palette;  // first entries; the rest of the 768 bytes are zero
};

inline std::vector<std::uint8_t> MakePcx(const PcxFields& fields) {
  std::vector<std::uint8_t> bytes(128, 0);
  bytes[0] = fields.manufacturer;
  bytes[1] = fields.version;
  bytes[2] = fields.encoding;
  bytes[3] = fields.bits;
  const auto put16 = [&bytes](std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
  };
  put16(4, fields.xmin);
  put16(6, fields.ymin);
  put16(8, fields.xmax);
  put16(10, fields.ymax);
  bytes[65] = fields.planes;
  put16(66, fields.bytesPerLine);
  // Appended byte by byte: g++ 12 at -O2 misreads a range insert into this vector as out of bounds.
  for (std::uint8_t byte : fields.data) bytes.push_back(byte);
  if (fields.withPalette) {
    bytes.push_back(fields.paletteMarker);
    for (std::size_t i = 0; i < 768; ++i)
      bytes.push_back(i < fields.palette.size() ? fields.palette[i] : 0);
  }
  return bytes;
}

// A 3 x 2 image with 4 bytes per scanline. Row 0: a run of three 5s, then a padding byte; row 1:
// a literal 0xC0 (192), one run-encoded 192, a literal 1, padding. Palette entry 5 is
// (200, 10, 10), entry 192 (90, 0, 0), entry 1 (7, 8, 9).
inline PcxFields SmallPcx() {
  PcxFields fields;
  fields.xmax = 2;
  fields.ymax = 1;
  fields.bytesPerLine = 4;
  fields.data = {0xC3, 5, 0, 0xC0, 0xC1, 0xC0, 1, 0};
  fields.palette.assign(3 * 193, 0);
  fields.palette[3 * 5] = 200;
  fields.palette[3 * 5 + 1] = 10;
  fields.palette[3 * 5 + 2] = 10;
  fields.palette[3 * 192] = 90;
  fields.palette[3 * 1] = 7;
  fields.palette[3 * 1 + 1] = 8;
  fields.palette[3 * 1 + 2] = 9;
  return fields;
}

}  // namespace vptest
