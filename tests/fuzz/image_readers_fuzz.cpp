// One fuzz entry for the two readers of files from disk: the first byte picks the reader, the
// rest is the file. Both must end in a result (or an empty record) for any input, never read or
// write outside their buffers, and never hang.

#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/pcx_image.h"
#include "graphics/sps_file.h"

namespace {

// In the working directory, which tools/test.sh makes a scratch folder in memory.
std::string ScratchFile(const char* extension) {
  return "vorpane-fuzz-" + std::to_string(getpid()) + extension;
}

void WriteScratch(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

void FuzzPcx(const std::vector<std::uint8_t>& bytes) {
  PcxImageC image;
  if (LoadPcx(bytes, image) == 1) {
    const std::vector<std::uint8_t> red = PcxRedChannel(image);
    if (image.planes == 1 && red.size() != image.width * image.height) __builtin_trap();
  }
  PcxImageC header;
  ParsePcxHeader(header, bytes);
  // The size-only path reads the header from the file itself.
  const std::string path = ScratchFile(".pcx");
  WriteScratch(path, bytes);
  PcxImageC fromFile;
  ReadPcxHeader(fromFile, path);
}

void FuzzSps(const std::vector<std::uint8_t>& bytes) {
  const std::string path = ScratchFile(".sps");
  WriteScratch(path, bytes);
  SpsFileC file;
  file.LoadFromFile(path);
  // Walk everything read, one past the end of each section too.
  for (std::size_t i = 0; i <= file.NumAnimations(); ++i) {
    const SpriteAnimationC& animation = file.GetSpriteAnimation(i);
    for (unsigned j = 0; j <= animation.GetNumFrames(); ++j) animation.GetFrameByIndex(j);
  }
  for (std::size_t i = 0; i <= file.NumAbsoluteFrames(); ++i) file.GetAbsoluteFrame(i);
  for (std::size_t i = 0; i <= file.NumNormalizedFrames(); ++i) file.GetNormalizedFrame(i);
  file.GetIndexList(file.NumIndexLists());
  file.GetVectorList(file.NumVectorLists());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::ostringstream sink;
  static const bool quiet = (std::cout.rdbuf(sink.rdbuf()), true);
  (void)quiet;
  sink.str("");
  if (size == 0) return 0;
  const std::vector<std::uint8_t> bytes(data + 1, data + size);
  if (data[0] & 1) {
    FuzzSps(bytes);
  } else {
    FuzzPcx(bytes);
  }
  return 0;
}
