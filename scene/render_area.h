#pragma once
// What the frame pipeline reads of the area it renders and of the world around it. The running
// engine implements RenderAreaC over its master area; tests and benchmarks fill a plain one.
// Everything is read on the main thread while the area's workers are parked, so no lock guards
// the lists.

#include <vector>

#include "foundation/handle.h"
#include "graphics/sprite_sheet.h"
#include "scene/camera.h"
#include "scene/light.h"
#include "scene/sprite_draw_list.h"
#include "space/debug_shapes.h"
#include "space/text_draw.h"

// World-wide switches and colours the post effects and the sky read afresh every frame.
struct PostEffectSettingsC {
  bool eyeAdjustEnabled = false;
  bool bloomEnabled = false;
  // Host's start-up switch ("godRaysEnabled"), not the world's.
  bool godRaysEnabled = true;
  float eyeBlur = 0.0f;
  float visionSplitX = 0.0f;
  float visionSplitY = 0.0f;
  float skyColorTop[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float skyColorBottom[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float screenColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

// Draws every particle buffer of an area into the targets the pipeline has bound; false when
// there was nothing to draw, so the targets need no clear before the next frame.
class ParticleRendererC {
 public:
  virtual bool Render() = 0;

 protected:
  ~ParticleRendererC() = default;
};

class RenderAreaC {
 public:
  virtual bool GetRenderEnabled() const = 0;
  virtual bool GetDrawFrameEnabled() const = 0;
  virtual CameraC& GetCamera() = 0;
  virtual const SpriteDrawListC& GetDrawList() const = 0;
  virtual std::vector<HandleC<LightC>>& GetVisibleLights() = 0;
  // Four floats.
  virtual const float* GetAmbientColor() const = 0;
  virtual SpriteSheetDatabaseC& GetSpriteSheets() = 0;
  // Null when the area has no particles to draw.
  virtual ParticleRendererC* GetParticleRenderer() = 0;
  virtual DebugShapeQueueC& GetDebugShapes() = 0;
  virtual TextDrawC& GetTextDraw() = 0;
  virtual const PostEffectSettingsC& GetPostEffectSettings() const = 0;

 protected:
  ~RenderAreaC() = default;
};
