/*
 * Reads 8-bit run-length PCX images. ParsePcxHeader checks the fixed header in a byte buffer and
 * fills the image's encoding, depth, size, plane count and line width. ReadPcxHeader reads only
 * the header bytes of a file into image.rawBytes and parses them. LoadPcx parses, decodes every
 * scanline with DecodePcxRle, then takes the trailing palette with ReadPcxPalette; it works on
 * image.rawBytes, copying the file bytes in only when that buffer is empty, and clears it on
 * success. PcxRedChannel turns decoded palette indices into the red component of each pixel's
 * palette colour.
 */
#include "graphics/pcx_image.h"
#include "foundation/path.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <new>

#include "foundation/streams.h"

// A malformed file must never make the reader step outside its buffers: a short header, a run
// that overruns its scanline, data that ends before the last row and scanlines narrower than the
// image are all reported as a bad format instead.

namespace {

// Little-endian: the low byte comes first. The caller must have checked that offset + 1 is inside
// the buffer.
std::uint16_t ReadLe16(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

}  // namespace

const char* PcxErrorText(int code) {
  switch (code) {
    case kPcxSuccess: return "success";
    case kPcxFileNotFound: return "File not found";
    case kPcxAllocationFailed: return "Failed memory allocation";
    case kPcxBadFormat: return "Bad Pcx Format";
    case kPcxUnsupported: return "Unsupported format";
    default: return "UNKNOWN ERROR CODE";
  }
}

int ParsePcxHeader(PcxImageC& image, const std::vector<std::uint8_t>& bytes) {
  if (bytes.empty()) return kPcxFileNotFound;
  if (bytes.size() < kPcxHeaderBytes) return kPcxBadFormat;
  if (bytes[0] != 10) return kPcxBadFormat;
  if (bytes[1] > 5) return kPcxUnsupported;
  image.encoding = bytes[2];
  const std::uint8_t bits = bytes[3];
  if (bits != 1 && bits != 2 && bits != 4 && bits != 8) return kPcxBadFormat;
  image.bitsPerPixel = bits;
  // The extent is max - min + 1, computed as signed ints. For example, min x 0 and max x 319 give
  // a width of 320.
  const int width = static_cast<int>(ReadLe16(bytes, 8)) - static_cast<int>(ReadLe16(bytes, 4)) + 1;
  const int height =
      static_cast<int>(ReadLe16(bytes, 10)) - static_cast<int>(ReadLe16(bytes, 6)) + 1;
  // The dimensions are stored before the range check below, so a refused header still leaves them
  // in the image.
  image.width = static_cast<std::uint64_t>(static_cast<std::int64_t>(width));
  image.height = static_cast<std::uint64_t>(static_cast<std::int64_t>(height));
  if (width < 1 || height < 1) return kPcxBadFormat;
  image.planes = bytes[65];
  image.bytesPerLine = ReadLe16(bytes, 66);
  return kPcxSuccess;
}

int ReadPcxHeader(PcxImageC& image, const std::string& fileName) {
  std::ifstream file(ToOpenPath(fileName), std::ios::binary | std::ios::ate);
  if (!file) return kPcxFileNotFound;
  const std::streamoff size = file.tellg();
  if (size < static_cast<std::streamoff>(kPcxHeaderBytes)) {
    std::cout << "ERROR: pcx file size was not large enough to support a header: " << fileName
              << std::endl;
    return kPcxBadFormat;
  }
  file.seekg(0);
  image.rawBytes.assign(kPcxHeaderBytes, 0);
  file.read(reinterpret_cast<char*>(image.rawBytes.data()), kPcxHeaderBytes);
  file.close();
  int result = ParsePcxHeader(image, image.rawBytes);
  // Only 8 bits per pixel with encoding 1 is accepted here, the same condition that LoadPcx
  // applies before decoding.
  if (result == kPcxSuccess && (image.bitsPerPixel != 8 || image.encoding != 1)) {
    result = kPcxUnsupported;
  }
  return result;
}

int LoadPcx(const std::vector<std::uint8_t>& fileBytes, PcxImageC& image) {
  if (image.rawBytes.empty()) image.rawBytes = fileBytes;
  int result = ParsePcxHeader(image, image.rawBytes);
  if (result != kPcxSuccess) return result;
  if (image.bitsPerPixel != 8 || image.encoding != 1) return kPcxUnsupported;
  result = DecodePcxRle(image.rawBytes, image);
  if (result != kPcxSuccess) return result;
  result = ReadPcxPalette(image, fileBytes.size(), image.rawBytes);
  if (result != kPcxSuccess) return result;
  image.rawBytes.clear();
  // The stored depth becomes bits per pixel across all planes, so three 8-bit planes report 24.
  image.bitsPerPixel *= image.planes;
  return kPcxSuccess;
}

namespace {

// Fills one scanline from the run-length data at `position`; false when a run would overrun the
// scanline or the data ends first.
bool DecodeScanline(const std::vector<std::uint8_t>& data, std::size_t& position,
                    std::vector<std::uint8_t>& scanline) {
  std::size_t written = 0;
  while (written < scanline.size()) {
    if (position >= data.size()) return false;
    const std::uint8_t byte = data[position++];
    // A byte above 0xC0 is a run: its low six bits give the count and the next byte is the value.
    // For example, 0xC3 0x07 writes three 7s. Any other byte, 0xC0 included, is one literal pixel
    // byte.
    if (byte > 0xC0) {
      const std::size_t count = byte & 0x3F;
      // The value byte must exist and the run must fit in what is left of the scanline, so a
      // corrupt count fails instead of writing past the end.
      if (position >= data.size() || count > scanline.size() - written) return false;
      const std::uint8_t value = data[position++];
      for (std::size_t i = 0; i < count; ++i) scanline[written++] = value;
    } else {
      scanline[written++] = byte;
    }
  }
  return true;
}

}  // namespace

int DecodePcxRle(const std::vector<std::uint8_t>& rawBytes, PcxImageC& image) {
  gDebugStream << "starting RLE decoding" << LineEnd;
  if (rawBytes.size() <= kPcxDataOffset) return kPcxBadFormat;
  // The line width must cover the image width, so the plane copies below never read past one
  // plane's bytes.
  if (image.bytesPerLine < image.width) return kPcxBadFormat;
  const std::uint64_t scanlineLength = image.bytesPerLine * image.planes;
  const std::uint64_t rowLength = image.width * image.planes;
  // Every data byte yields at most 63 pixel bytes: a header that promises more than the data can
  // hold is malformed, and is refused before anything that size is allocated.
  const std::uint64_t dataBytes = rawBytes.size() - kPcxDataOffset;
  // For example, a line width of 320, one plane and 200 rows need 64000 bytes, so at least 1016
  // data bytes must follow the header (1015 × 63 = 63945 is too few).
  if (scanlineLength * image.height > dataBytes * 63) return kPcxBadFormat;

  std::vector<std::uint8_t> scanline;
  try {
    scanline.assign(scanlineLength, 0);
    image.pixels.assign(image.height * rowLength + 1, 0);
  } catch (const std::bad_alloc&) {
    return kPcxAllocationFailed;
  }
  std::size_t position = kPcxDataOffset;
  for (std::uint64_t row = 0; row < image.height; ++row) {
    if (!DecodeScanline(rawBytes, position, scanline)) return kPcxBadFormat;
    std::uint8_t* out = image.pixels.data() + row * rowLength;
    // With one plane, only the first rowLength bytes are kept and the line padding is dropped.
    // With three planes, the scanline holds the red, green and blue lines, each bytesPerLine long,
    // and they are interleaved into RGB triples. Other plane counts leave the row zeroed.
    if (image.planes == 1) {
      std::copy(scanline.begin(), scanline.begin() + rowLength, out);
    } else if (image.planes == 3) {
      for (std::uint64_t x = 0; x < image.width; ++x) {
        for (std::uint64_t p = 0; p < 3; ++p) out[3 * x + p] = scanline[p * image.bytesPerLine + x];
      }
    }
  }
  gDebugStream << "ending RLE decoding" << LineEnd;
  return kPcxSuccess;
}

int ReadPcxPalette(PcxImageC& image, std::size_t fileSize,
                   const std::vector<std::uint8_t>& rawBytes) {
  image.palette.clear();
  if (image.planes == 3) return kPcxSuccess;
  // The palette is the last kPcxPaletteBytes of the file, preceded by a byte equal to 12. A
  // fileSize larger than the buffer, such as a buffer holding only the header, is refused.
  if (fileSize < kPcxPaletteBytes + 1 || fileSize > rawBytes.size()) return kPcxBadFormat;
  if (rawBytes[fileSize - kPcxPaletteBytes - 1] != 12) return kPcxBadFormat;
  image.palette.assign(rawBytes.begin() + static_cast<std::ptrdiff_t>(fileSize - kPcxPaletteBytes),
                       rawBytes.begin() + static_cast<std::ptrdiff_t>(fileSize));
  return kPcxSuccess;
}

std::vector<std::uint8_t> PcxRedChannel(const PcxImageC& image) {
  const std::uint64_t count = image.width * image.height;
  // Only single-plane images whose pixel buffer covers width × height are converted; anything else
  // yields an empty vector.
  if (image.planes != 1 || image.pixels.size() < count) return {};
  std::vector<std::uint8_t> red(count, 0);
  for (std::uint64_t i = 0; i < count; ++i) {
    // The palette holds three bytes per colour, so the red byte of colour c sits at 3c. An index
    // past the palette's end gives 0.
    const std::size_t entry = 3 * static_cast<std::size_t>(image.pixels[i]);
    red[i] = entry < image.palette.size() ? image.palette[entry] : 0;
  }
  return red;
}
