#pragma once
// Image files for textures: the size of an image read from its header alone, and decoding of an
// encoded image in memory to 8-bit RGBA. Every format stb_image reads is accepted (PNG, JPEG, BMP,
// TGA, GIF, PSD, HDR, PIC, PNM). Row 0 of the decoded pixels is the top of the image. Pictures made
// at run time are written as PNG.
//
// These calls touch no GPU object and hold no state, so any thread may use them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fx {

struct ImageInfo {
  int width = 0;
  int height = 0;
};

struct DecodedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width x height x 4 bytes, rows top to bottom
};

// Reads only as much of the file as its header needs; false when the file cannot be opened or
// is not an image of a known format.
bool GetImageInfoFromFile(const std::string& path, ImageInfo* info);
bool GetImageInfoFromMemory(const std::uint8_t* data, std::size_t size, ImageInfo* info);

// False (and `out` empty) when the bytes are not a whole image of a known format.
bool DecodeImageRgba8(const std::uint8_t* data, std::size_t size, DecodedImage* out);

// Writes `width` x `height` RGBA pixels (rows top to bottom) as a PNG file; false when the file
// cannot be written.
bool WritePngFile(const std::string& path, int width, int height, const std::uint8_t* pixels);

}  // namespace fx
