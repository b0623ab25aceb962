/*
 * Wraps stb_image for header-only size queries from a file or from memory and for decoding to four
 * 8-bit channels, and wraps stb_image_write for PNG output. Both libraries' implementations are
 * compiled into this file, the writer's as static functions. Memory inputs must pass an int-length
 * check before stb sees them.
 */
#include "platform/fx/image.h"

#include <climits>
#include <cstdio>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace fx {

namespace {

// stb_image takes an int length; larger inputs are refused rather than truncated.
bool FitsInt(std::size_t size) { return size <= static_cast<std::size_t>(INT_MAX); }

}  // namespace

bool GetImageInfoFromFile(const std::string& path, ImageInfo* info) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  int width = 0, height = 0, components = 0;
  const bool ok = stbi_info_from_file(file, &width, &height, &components) != 0;
  // The file is closed before the result is tested, so both outcomes release it.
  std::fclose(file);
  if (!ok) return false;
  info->width = width;
  info->height = height;
  return true;
}

bool GetImageInfoFromMemory(const std::uint8_t* data, std::size_t size, ImageInfo* info) {
  if (data == nullptr || size == 0 || !FitsInt(size)) return false;
  int width = 0, height = 0, components = 0;
  if (stbi_info_from_memory(data, static_cast<int>(size), &width, &height, &components) == 0) {
    return false;
  }
  info->width = width;
  info->height = height;
  return true;
}

bool DecodeImageRgba8(const std::uint8_t* data, std::size_t size, DecodedImage* out) {
  *out = DecodedImage{};
  if (data == nullptr || size == 0 || !FitsInt(size)) return false;
  int width = 0, height = 0, components = 0;
  // Four channels are requested, so the output is RGBA whatever `components` reports about the
  // file.
  stbi_uc* pixels =
      stbi_load_from_memory(data, static_cast<int>(size), &width, &height, &components, 4);
  if (pixels == nullptr) return false;
  // Computed in size_t, so a large width times height cannot overflow int.
  const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  // The pixels are copied out because they belong to stb, which frees them with stbi_image_free.
  out->pixels.assign(pixels, pixels + bytes);
  out->width = width;
  out->height = height;
  stbi_image_free(pixels);
  return true;
}

bool WritePngFile(const std::string& path, int width, int height, const std::uint8_t* pixels) {
  return stbi_write_png(path.c_str(), width, height, 4, pixels, width * 4) != 0;
}

}  // namespace fx
