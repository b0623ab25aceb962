#pragma once
// A scene a script built in a real area, drawn by the frame pipeline in a test: the pipeline's
// view of the area with the area's own sprite sheets, and the two-area world (AreaWorldTest)
// that lets the pipeline go after its areas.

#include <filesystem>

#include "scene/frame_pipeline.h"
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

class AreaRenderTest : public AreaWorldTest {
 protected:
  // The lights hold shadow targets borrowed from the pipeline's pools: they go first.
  ~AreaRenderTest() override {
    world_->RemoveAllAreas();
    ReleaseFramePipeline();
  }
};

}  // namespace vptest
