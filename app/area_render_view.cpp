/*
 * Presents an area and its world to the frame pipeline through the RenderAreaC interface. The
 * constructor copies the ambient colour and the world's post-effect settings into the object once,
 * so a later change to the world reaches rendering only through a new view. Every other getter
 * forwards to the area on each call. The view is also its own particle renderer, and its Render
 * hands the work to the area's particles.
 */
#include "app/area_render_view.h"

#include "world/world.h"

namespace {

// Copies x, y, z and w into four consecutive floats, so `to` must have room for four.
void CopyColor(float* to, const Vector4& from) {
  to[0] = from.x;
  to[1] = from.y;
  to[2] = from.z;
  to[3] = from.w;
}

}  // namespace

AreaRenderViewC::AreaRenderViewC(AreaC& area, WorldC& world, bool godRaysEnabled) : area_(area) {
  CopyColor(ambient_, area.GetAmbientColor());
  settings_.eyeAdjustEnabled = world.GetEyeAdjustEnabled();
  settings_.bloomEnabled = world.GetBloomEnabled();
  settings_.godRaysEnabled = godRaysEnabled;
  settings_.eyeBlur = world.GetEyeBlur();
  settings_.visionSplitX = world.GetVisionSplit().x;
  settings_.visionSplitY = world.GetVisionSplit().y;
  CopyColor(settings_.skyColorTop, world.GetSkyColorTop());
  CopyColor(settings_.skyColorBottom, world.GetSkyColorBottom());
  CopyColor(settings_.screenColor, world.GetScreenColor());
}

bool AreaRenderViewC::GetRenderEnabled() const { return area_.IsRenderEnabled(); }
bool AreaRenderViewC::GetDrawFrameEnabled() const { return area_.IsDrawFrameEnabled(); }
CameraC& AreaRenderViewC::GetCamera() { return area_.GetCamera(); }
const SpriteDrawListC& AreaRenderViewC::GetDrawList() const { return area_.GetDrawList(); }
std::vector<HandleC<LightC>>& AreaRenderViewC::GetVisibleLights() { return area_.GetLightList(); }
SpriteSheetDatabaseC& AreaRenderViewC::GetSpriteSheets() { return area_.SpriteSheets(); }
DebugShapeQueueC& AreaRenderViewC::GetDebugShapes() { return area_.GetDebugShapes(); }
TextDrawC& AreaRenderViewC::GetTextDraw() { return area_.GetTextDraw(); }
bool AreaRenderViewC::Render() { return area_.Particles().Render(); }
