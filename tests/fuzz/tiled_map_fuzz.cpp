// The Tiled map reader on any bytes. An input is a map followed by the files it may name, each
// after a line "%%": the second part is served as any "*.tsx", the third as any "*.tx", the
// fourth as any "*.png"; every other file is missing. A read must end in a map whose every gid
// resolves, or in one error text naming a file, within the reader's bounds.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tiled/tiled_map.h"

namespace {

std::vector<std::string_view> Sections(std::string_view input) {
  std::vector<std::string_view> sections;
  while (true) {
    std::size_t mark = input.find("\n%%\n");
    sections.push_back(input.substr(0, mark));
    if (mark == std::string_view::npos) return sections;
    input.remove_prefix(mark + 4);
  }
}

bool EndsWith(const std::string& text, std::string_view end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string_view> sections =
      Sections(std::string_view(reinterpret_cast<const char*>(data), size));
  TiledLoadOptionsC options;
  // Small bounds keep each run quick; the same checks guard the default ones.
  options.maxFileBytes = 1 << 20;
  options.maxLayerCells = 1 << 16;
  options.maxObjects = 1 << 12;
  options.maxMapCells = 1 << 18;
  options.maxMapPoints = 1 << 14;
  options.readFile = [&](const std::string& path, std::string& bytes, std::string& error) {
    const char* const kinds[] = {".tsx", ".tx", ".png"};
    for (std::size_t i = 0; i < 3; ++i) {
      if (EndsWith(path, kinds[i]) && i + 1 < sections.size()) {
        bytes.assign(sections[i + 1]);
        return true;
      }
    }
    error = "no such file";
    return false;
  };
  TiledMapC map;
  std::string error;
  if (ParseTiledMap(sections[0], "fuzz.tmx", map, error, options)) {
    for (const TiledLayerC& layer : map.layers) {
      if (layer.gids.size() !=
          static_cast<std::size_t>(layer.width) * static_cast<std::size_t>(layer.height)) {
        __builtin_trap();
      }
      for (std::uint32_t gid : layer.gids) {
        if (TiledGidTile(gid) != 0 && !map.TilesetOf(gid)) __builtin_trap();
      }
    }
  } else if (error.empty()) {
    __builtin_trap();
  }
  return 0;
}
