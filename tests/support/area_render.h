#pragma once
// A scene a script built in a real area, drawn by the frame pipeline in a test: the pipeline's
// view of the area with the area's own sprite sheets, and the two-area world (AreaWorldTest)
// that lets the pipeline go after its areas.

#include <filesystem>

#include "scene/frame_pipeline.h"
#include "scene/light_space.h"
#include "scene/sprite_space.h"
#include "tests/support/lua_fixture.h"
#include "tests/support/render_fixture.h"
#include "world/area.h"
#include "world/world.h"

namespace vptest {

// The test view of the pipeline, drawing with the area's own sprite sheets.
class AreaSheetsViewC : public TestRenderAreaC {
 public:
  explicit AreaSheetsViewC(AreaC& area) : area_(area) {}
  SpriteSheetDatabaseC& GetSpriteSheets() override { return area_.SpriteSheets(); }

 private:
  AreaC& area_;
};

// Works in another folder for as long as it lives: the pipeline reads its files from the
// content folder, while an area's test runs in its own.
class InFolderC {
 public:
  explicit InFolderC(const std::filesystem::path& folder)
      : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~InFolderC() { std::filesystem::current_path(saved_); }
  InFolderC(const InFolderC&) = delete;
  InFolderC& operator=(const InFolderC&) = delete;

 private:
  std::filesystem::path saved_;
};

// One frame of the area through the view's camera, as its workers and the pipeline make it: the
// area's sprites and lights gathered into the view, drawn, and the frame target read back. The
// target using it defines VORPANE_CONTENT_DIR.
inline ReadBackC DrawAreaFrame(AreaC& area, AreaSheetsViewC& view) {
  InFolderC content(VORPANE_CONTENT_DIR);
  area.SpriteSheets().LoadTextures(*gTextureDatabase);
  area.GetSpriteSpace()->Update(0.0);
  area.GetSpriteSpace()->BuildDrawList(view.drawList, view.camera);
  area.GetLightSpace()->Update(view.camera, view.lights);
  RenderFrame(*RenderWorld().device, view);
  return ReadBackC(GetRenderResources().frameTarget);
}

class AreaRenderTest : public AreaWorldTest {
 protected:
  // The lights hold shadow targets borrowed from the pipeline's pools: they go first.
  ~AreaRenderTest() override {
    world_->RemoveAllAreas();
    ReleaseFramePipeline();
  }
};

}  // namespace vptest
