/*
 * Image files are read and measured here for the texture code. ReadWholeFile loads a file's bytes
 * and reports each of its failures under the stream lock. The other two functions reach names
 * containing ".pcx" through the PCX reader and every other format through the image decoder.
 */
#include "graphics/texture_files.h"
#include "foundation/path.h"

#include <filesystem>
#include <fstream>
#include <limits>
#include <new>

#include "foundation/streams.h"
#include "graphics/pcx_image.h"
#include "platform/fx/image.h"

int ReadWholeFile(std::vector<std::uint8_t>& bytes, const std::string& fileName) {
  // Loader threads call this: each message holds the stream lock across its items.
  std::ifstream file(ToOpenPath(fileName), std::ios::binary | std::ios::ate);
  // A folder opens like a file here but cannot be read as one.
  std::error_code ignored;
  const bool readable = file && !std::filesystem::is_directory(fileName, ignored);
  // Opened at the end, tellg gives the size; it is -1 when the position cannot be told, which
  // counts as unopenable.
  const std::int64_t size = readable ? static_cast<std::int64_t>(file.tellg()) : -1;
  if (size < 0) {
    StreamLockC lock(StreamMutex());
    gErrorStream << "ERROR: cannot open file: " << fileName << LineEnd;
    return kReadFileCannotOpen;
  }
  file.seekg(0);
  // Sizes of 4 GiB and more are refused like a failed allocation: a file of 5368709120 bytes
  // answers kReadFileNoMemory with empty bytes.
  bool allocated = size < (std::int64_t{1} << 32);
  if (allocated) {
    try {
      bytes.resize(static_cast<std::size_t>(size));
    } catch (const std::exception&) {
      allocated = false;
    }
  }
  if (!allocated) {
    bytes.clear();
    StreamLockC lock(StreamMutex());
    gErrorStream << "ERROR: memory allocation failure loading file: " << fileName << LineEnd;
    return kReadFileNoMemory;
  }
  if (size == 0) {
    StreamLockC lock(StreamMutex());
    gWarningStream << "WARNING: file " << fileName << " was empty" << LineEnd;
    // An empty file still counts as read, with no bytes.
    return kReadFileOk;
  }
  file.read(reinterpret_cast<char*>(bytes.data()), size);
  // A file that shrank while being read keeps only what arrived.
  bytes.resize(static_cast<std::size_t>(file.gcount()));
  return kReadFileOk;
}

Vector2 GetImageFileDimensions(const std::string& fileName, bool& success) {
  // success stays false on every failure path; the size is then 0 by 0 for PCX and 1 by 1 for
  // other formats.
  success = false;
  // Reports name the file as the script wrote it; only the query sees the opened form.
  const std::string openPath = ToOpenPath(fileName);
  if (fileName.find(".pcx") != std::string::npos) {
    PcxImageC image;
    const int result = ReadPcxHeader(image, openPath);
    if (result != kPcxSuccess) {
      gErrorStream << "ERROR: loading header data for: " << fileName << LineEnd << "   "
                   << PcxErrorText(result) << LineEnd;
      return Vector2{0.0f, 0.0f};
    }
    success = true;
    return Vector2{static_cast<float>(image.width), static_cast<float>(image.height)};
  }
  fx::ImageInfo info;
  if (!fx::GetImageInfoFromFile(openPath, &info)) {
    ReportError(VP_METHOD("GetImageFileDimensions"), " failed to get info for file: ", fileName);
    return Vector2{1.0f, 1.0f};
  }
  success = true;
  return Vector2{static_cast<float>(info.width), static_cast<float>(info.height)};
}

std::int64_t GetDecodedImagePixels(const std::string& fileName) {
  std::vector<std::uint8_t> bytes;
  // Zero stands for any failure, read or decode, so it cannot be told apart from an image without
  // pixels.
  if (ReadWholeFile(bytes, fileName) != kReadFileOk) return 0;
  if (fileName.find(".pcx") != std::string::npos) {
    PcxImageC image;
    if (LoadPcx(bytes, image) != kPcxSuccess) return 0;
    return static_cast<std::int64_t>(image.width * image.height);
  }
  fx::DecodedImage image;
  if (!fx::DecodeImageRgba8(bytes.data(), bytes.size(), &image)) return 0;
  return std::int64_t{image.width} * image.height;
}
