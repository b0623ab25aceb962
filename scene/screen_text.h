#pragma once
// Draws the queued on-screen texts onto the bound back buffer. Each named font of the queue's
// table is opened on first use (FreeType, DejaVu faces) with its glyphs in an atlas texture, and
// kept for the run. Lines break at word boundaries to fit the entry's rectangle, and nothing is
// drawn outside it.
//
// Main thread only, in the screen pass.

#include <map>
#include <memory>
#include <string>

#include "foundation/ref.h"
#include "graphics/graphics_device.h"
#include "graphics/gpu_program.h"
#include "graphics/mesh.h"
#include "space/text_draw.h"

struct ScreenFontC;

class ScreenTextC {
 public:
  ScreenTextC();
  ~ScreenTextC();

  // Draws and removes every entry of the queue, oldest first. An entry with count 0 is removed
  // undrawn; one whose drawing fails is reported with "ERROR RENDERING TEXT: " and removed.
  void DrawQueue(GraphicsDevC& device, TextDrawC& texts);
  // Height in pixels of what was drawn; 0 when nothing could be drawn.
  int DrawText(GraphicsDevC& device, const TextEntryC& entry);
  // Frees the fonts' atlases.
  void Release();

 private:
  ScreenFontC* FontFor(const TextEntryC& entry);

  std::map<std::string, std::unique_ptr<ScreenFontC>> fonts_;
  RefC<GpuProgramC> program_;
};

// The process-wide one the screen pass uses.
ScreenTextC& GetScreenText();
