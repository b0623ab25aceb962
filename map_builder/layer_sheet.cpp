#include "map_builder/layer_sheet.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <numeric>
#include <system_error>

#include "foundation/path.h"
#include "graphics/sprite_sheet.h"
#include "platform/fx/image.h"

namespace {

constexpr int kGap = 1;  // clear pixels round each image

bool Decode(const std::string& file, fx::DecodedImage& image) {
  std::ifstream in(ToOpenPath(file), std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  return !bytes.empty() && fx::DecodeImageRgba8(bytes.data(), bytes.size(), &image);
}

// Rows of images, tallest first, `width` pixels wide; the height they take, or more than the
// largest side when they do not fit.
int PackRows(const std::vector<fx::ImageInfo>& sizes, int width,
             std::vector<LayerSheetC::PlaceC>& places) {
  std::vector<std::size_t> order(sizes.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return sizes[a].height > sizes[b].height; });
  places.assign(sizes.size(), {});
  int x = 0, y = 0, rowHeight = 0;
  for (const std::size_t i : order) {
    const int w = sizes[i].width + 2 * kGap, h = sizes[i].height + 2 * kGap;
    if (x > 0 && x + w > width) {
      y += rowHeight;
      x = rowHeight = 0;
    }
    places[i] = {x + kGap, y + kGap};
    x += w;
    rowHeight = std::max(rowHeight, h);
    if (y + rowHeight > kMaxLayerSheetSide) return kMaxLayerSheetSide + 1;
  }
  return y + rowHeight;
}

void Copy(const fx::DecodedImage& from, std::vector<std::uint8_t>& to, int toWidth,
          const LayerSheetC::PlaceC& at) {
  const std::size_t row = static_cast<std::size_t>(from.width) * 4;
  for (int y = 0; y < from.height; ++y) {
    std::copy_n(&from.pixels[static_cast<std::size_t>(y) * row], row,
                &to[(static_cast<std::size_t>(at.y + y) * toWidth + at.x) * 4]);
  }
}

// An image's normal map at the image's own size (nearest texel where the sizes differ), or flat.
fx::DecodedImage NormalsFor(const std::string& file, const fx::DecodedImage& image) {
  fx::DecodedImage normals, read;
  normals.width = image.width;
  normals.height = image.height;
  normals.pixels.resize(image.pixels.size());
  const std::string path = GetNormalMapPath(file);
  const bool found = !path.empty() && Decode(path, read) && read.width > 0 && read.height > 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      std::uint8_t* out = &normals.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4];
      if (!found) {
        out[0] = out[1] = 128, out[2] = out[3] = 255;
        continue;
      }
      const int sx = x * read.width / image.width, sy = y * read.height / image.height;
      std::copy_n(&read.pixels[(static_cast<std::size_t>(sy) * read.width + sx) * 4], 4, out);
    }
  }
  return normals;
}

}  // namespace

bool MakeLayerSheet(const std::vector<LayerSheetImageC>& images,
                    const std::filesystem::path& folder, LayerSheetC& sheet) {
  sheet = {};
  if (folder.empty() || images.empty()) return false;
  // Laid out from the files' headers: nothing is decoded for a sheet that cannot be made, or
  // that a map loaded before has made already.
  std::vector<fx::ImageInfo> sizes(images.size());
  double area = 0;
  int widest = 0;
  bool normals = false;
  for (std::size_t i = 0; i < images.size(); ++i) {
    fx::ImageInfo& size = sizes[i];
    if (!fx::GetImageInfoFromFile(ToOpenPath(images[i].file), &size) ||
        size.width < images[i].readWidth || size.height < images[i].readHeight ||
        size.width > kMaxLayerSheetSide || size.height > kMaxLayerSheetSide)
      return false;
    area += double(size.width + 2 * kGap) * (size.height + 2 * kGap);
    widest = std::max(widest, size.width + 2 * kGap);
    normals = normals || !GetNormalMapPath(images[i].file).empty();
  }
  if (widest > kMaxLayerSheetSide) return false;
  // About square; as wide as the largest side allows when that is what it takes.
  int width = std::clamp(static_cast<int>(std::ceil(std::sqrt(area))), widest, kMaxLayerSheetSide);
  int height = PackRows(sizes, width, sheet.places);
  if (height > kMaxLayerSheetSide && width < kMaxLayerSheetSide) {
    width = kMaxLayerSheetSide;
    height = PackRows(sizes, width, sheet.places);
  }
  if (height > kMaxLayerSheetSide) return false;

  // Named by what it holds: the same images in the same places make the same file.
  std::string held = "sheet 1";
  for (std::size_t i = 0; i < images.size(); ++i) {
    held += "|" + images[i].file + " " + std::to_string(sizes[i].width) + " " +
            std::to_string(sizes[i].height) + " " + std::to_string(sheet.places[i].x) + " " +
            std::to_string(sheet.places[i].y);
  }
  char name[40];
  std::snprintf(name, sizeof name, "layer_%016zx%s.png", std::hash<std::string>{}(held),
                normals ? "n" : "");
  const std::filesystem::path file = folder / name;
  std::error_code ignored;
  if (!std::filesystem::exists(file, ignored)) {
    // One image decoded at a time, into the sheet and (flat between the images too, where the
    // linear sampler reaches across an edge) its normal map.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4, 0);
    std::vector<std::uint8_t> flat;
    if (normals) {
      flat.resize(pixels.size());
      for (std::size_t i = 0; i < flat.size(); i += 4) {
        flat[i] = flat[i + 1] = 128;
        flat[i + 2] = flat[i + 3] = 255;
      }
    }
    for (std::size_t i = 0; i < images.size(); ++i) {
      fx::DecodedImage image;
      if (!Decode(images[i].file, image) || image.width != sizes[i].width ||
          image.height != sizes[i].height)
        return false;
      Copy(image, pixels, width, sheet.places[i]);
      if (normals) Copy(NormalsFor(images[i].file, image), flat, width, sheet.places[i]);
    }
    if (normals && !fx::WritePngFile(MakeNormalMapName(file.string()), width, height, flat.data()))
      return false;
    // Written aside and then renamed, the picture last: a sheet whose file stands is whole.
    const std::filesystem::path part = folder / (std::string(name) + ".part");
    if (!fx::WritePngFile(part.string(), width, height, pixels.data())) return false;
    std::error_code renamed;
    std::filesystem::rename(part, file, renamed);
    if (renamed) return false;
  }
  sheet.image.source = file.string();
  sheet.image.width = width;
  sheet.image.height = height;
  return true;
}
