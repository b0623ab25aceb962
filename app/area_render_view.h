#pragma once
// The master area and the world's settings as the frame pipeline reads them.

#include "scene/render_area.h"

class AreaC;
class WorldC;

class AreaRenderViewC : public RenderAreaC, private ParticleRendererC {
 public:
  // Refreshes the settings from the world; call once per frame before rendering.
  AreaRenderViewC(AreaC& area, WorldC& world, bool godRaysEnabled);

  bool GetRenderEnabled() const override;
  bool GetDrawFrameEnabled() const override;
  CameraC& GetCamera() override;
  const SpriteDrawListC& GetDrawList() const override;
  std::vector<HandleC<LightC>>& GetVisibleLights() override;
  const float* GetAmbientColor() const override { return ambient_; }
  SpriteSheetDatabaseC& GetSpriteSheets() override;
  ParticleRendererC* GetParticleRenderer() override { return this; }
  DebugShapeQueueC& GetDebugShapes() override;
  TextDrawC& GetTextDraw() override;
  const PostEffectSettingsC& GetPostEffectSettings() const override { return settings_; }

 private:
  bool Render() override;

  AreaC& area_;
  float ambient_[4];
  PostEffectSettingsC settings_;
};
