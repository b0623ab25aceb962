#pragma once
// The draw list: what the sprites worker hands the render passes once a frame. Plain data, so the
// renderer and the tests read it as it is.
//
// Order: pass key ascending; within a pass, colour-texture id descending, then depth (largest
// first for keys 0 to 2, smallest first for keys 3 and 4; other keys leave it out), then the
// order the sprites were made in. An entry is flagged instanced when it belongs to a run of at
// least four neighbours that may share one batch: equal texture id, stencil layers and pass key,
// and neither of a pair is a refraction or reflection sprite or carries a custom shader.
//
// Entries reach their sprite through a non-owning reference into the sprite cache, valid until
// the next deferred deletion (which runs before the workers build the next list).

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "foundation/ref.h"

class SpriteC;

struct SpriteDrawEntryC {
  RefC<SpriteC> sprite;
  // The instanced path draws this entry; the one-by-one path skips it.
  bool instanced = false;
  // False when the depth lies outside the camera's opacity depth range: drawn faded.
  bool inDepthWindow = true;
  // What the entry was sorted and batched by, read from the sprite when it was gathered.
  int32_t pass = 0;
  int32_t depth = 0;
  uint32_t textureId = 0;
  uint32_t stencilLayers = 0;
  // The sprite has a shader pack (custom technique, pass and scalars).
  bool shaded = false;
  // The sprite's unique id: entries alike in all the above draw in the order their sprites were
  // made.
  uint32_t creation = 0;
};

using SpriteDrawListC = std::vector<SpriteDrawEntryC>;

// [first, last) of the entries with this pass key.
std::pair<std::size_t, std::size_t> GetSpritePassRange(const SpriteDrawListC& list, int32_t pass);
