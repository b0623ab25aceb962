#pragma once
// The engine's own PCX reader. Only run-length encoded images of 8 bits per plane are loaded
// whole; the header alone also answers an image's size. Files in, a record and a result code
// out: no GPU, no threads.

#include <cstdint>
#include <string>
#include <vector>

// Result codes of the reader.
inline constexpr int kPcxSuccess = 1;
inline constexpr int kPcxFileNotFound = 2;
inline constexpr int kPcxAllocationFailed = 4;
inline constexpr int kPcxBadFormat = 8;
inline constexpr int kPcxUnsupported = 64;

// Byte sizes of the fixed parts of a file.
inline constexpr std::size_t kPcxHeaderBytes = 74;
inline constexpr std::size_t kPcxDataOffset = 128;
inline constexpr std::size_t kPcxPaletteBytes = 768;

struct PcxImageC {
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  // Bits of one plane after the header is read; planes x bits per plane after a full load.
  std::uint64_t bitsPerPixel = 0;
  std::uint64_t planes = 0;
  std::uint64_t bytesPerLine = 0;  // bytes of one plane's scanline
  std::uint8_t encoding = 0;
  std::vector<std::uint8_t> pixels;    // height rows of width x planes bytes, then one zero byte
  std::vector<std::uint8_t> palette;   // 256 entries of (red, green, blue)
  std::vector<std::uint8_t> rawBytes;  // the bytes being parsed; emptied by a full load
};

int ParsePcxHeader(PcxImageC& image, const std::vector<std::uint8_t>& bytes);
int ReadPcxHeader(PcxImageC& image, const std::string& fileName);
int LoadPcx(const std::vector<std::uint8_t>& fileBytes, PcxImageC& image);
int DecodePcxRle(const std::vector<std::uint8_t>& rawBytes, PcxImageC& image);
int ReadPcxPalette(PcxImageC& image, std::size_t fileSize,
                   const std::vector<std::uint8_t>& rawBytes);
const char* PcxErrorText(int code);

// The one-channel image a loaded 8-bit PCX becomes: each pixel's red palette component, rows top
// to bottom, width x height bytes; empty for an image of other than one plane, or with no pixels
// (its load failed before decoding). Rows a short file lacks are index 0, as the reader
// zero-fills every row first. Indices the palette does not hold read as 0.
std::vector<std::uint8_t> PcxRedChannel(const PcxImageC& image);
