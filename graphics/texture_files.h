#pragma once
// Image files before they become textures: reading a whole file into memory (the texture
// loader threads do this) and an image's pixel size from its header, without decoding it, or
// from its decoded pixels.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/vector.h"

// Result codes of ReadWholeFile.
inline constexpr int kReadFileOk = 1;  // also for an empty file
inline constexpr int kReadFileCannotOpen = 2;
inline constexpr int kReadFileNoMemory = 4;

// Safe on any thread: it touches only its own vector and file.
int ReadWholeFile(std::vector<std::uint8_t>& bytes, const std::string& fileName);

// (width, height) in pixels and success true; on failure (0, 0) for a PCX image whose header
// cannot be read and (1, 1) for any other image, and success false.
Vector2 GetImageFileDimensions(const std::string& fileName, bool& success);

// The pixels (width x height) the image file decodes to, 0 when it does not decode. A header can
// claim any size; this costs a whole decode.
std::int64_t GetDecodedImagePixels(const std::string& fileName);
