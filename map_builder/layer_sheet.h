#pragma once
// One picture holding several images side by side, drawn by a layer whose overlapping pictures
// come from different images.
//
// The sprite space orders the sprites of a pass by texture before depth or anything else, and a
// map's layer stands its pictures only 0.00025 apart in z, which the depth buffer tells apart
// only while the camera stands near: farther off, two overlapping pictures of two images stacked
// by which texture came first, not by the editor's order. Drawn from one texture at one depth,
// a layer's pictures are drawn in the order they were made, the editor's, at every zoom.

#include <filesystem>
#include <string>
#include <vector>

#include "tiled/tiled_map.h"

struct LayerSheetImageC {
  std::string file;  // as drawn: a keyed copy where the image has a transparent colour
  // How much of the image the layer's pictures read, in pixels from its top-left corner: a
  // smaller file cannot stand in for it.
  int readWidth = 0, readHeight = 0;
};

struct LayerSheetC {
  TiledImageC image;  // the sheet's file and size
  // Where each image's top-left pixel stands in the sheet, in the order the images were given.
  struct PlaceC {
    int x = 0, y = 0;
  };
  std::vector<PlaceC> places;
};

// The largest sheet, a side, in pixels: one texture of 64 MB at most.
inline constexpr int kMaxLayerSheetSide = 4096;

// Lays the images out in rows, each with a clear pixel round it (so neither the point sampler at
// a picture's edge nor the wrapping sampler at the sheet's reads another image), and writes the
// sheet into `folder` under a name made of what it holds, so a map loaded again finds it made.
// When any image has a normal map ("Normal.png" beside it), the sheet gets one too, flat where
// the others have none. False, with nothing to use, when an image cannot be read, is smaller
// than its pictures read, or the images do not fit in kMaxLayerSheetSide a side.
bool MakeLayerSheet(const std::vector<LayerSheetImageC>& images,
                    const std::filesystem::path& folder, LayerSheetC& sheet);
