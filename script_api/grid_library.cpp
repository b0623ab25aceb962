// Snapping script points to the world grid, and changing its extent and resolution. The grid is
// the process's one world grid, so a change made from one area's script holds in every area.

#include <utility>

#include "script_api/component_binding.h"
#include "script_api/manifest.h"
#include "world/world.h"

namespace {

// What the grid functions address: the world's one script grid, which is always there.
struct ScriptGridKindC {
  template <class Address>
  static DatalessGridC* Resolve(lua_State*, const char*, Address&) {
    return &WorldC::Instance()->GetScriptGrid();
  }
};
constexpr ScriptGridKindC kScriptGridKind{};

constexpr auto kClosestCell = [](const DatalessGridC& grid, float x, float y) {
  Vector2 cell;
  const Vector2 point = grid.GetCellPosition(grid.GetCellIndexAtPosition(x, y, cell));
  return std::pair{point.x, point.y};
};

// The corners are taken as given: a maximum below the minimum makes a negative extent.
constexpr auto kSetBounds = [](DatalessGridC& grid, float minX, float minY, float maxX,
                               float maxY) {
  grid.minX = minX;
  grid.minY = minY;
  grid.maxX = maxX;
  grid.maxY = maxY;
  grid.extentX = maxX - minX;
  grid.extentY = maxY - minY;
  grid.cellSizeX = grid.extentX / static_cast<float>(grid.countX);
  grid.cellSizeY = grid.extentY / static_cast<float>(grid.countY);
};

constexpr ScriptFunctionRowC kFunctions[] = {
    {"CppGetClosestCellWorldCooridnates",
     ComponentGetterDefaults<kScriptGridKind, kClosestCell, float, float>,
     ScriptFamilyE::kNoFailure, "x number, y number", "x number, y number",
     "Snaps the world point (x, y) to the script grid: answers the lower corner of the cell that "
     "holds it."},
    {"CppSetGridBounds",
     ComponentActionDefaults<kScriptGridKind, kSetBounds, float, float, float, float>,
     ScriptFamilyE::kNoFailure, "minX number, minY number, maxX number, maxY number", "",
     "Sets the script grid's corners (minX, minY) to (maxX, maxY) in world units, keeping its "
     "cell counts; (-400, -160) to (400, 160) at start."},
    {"CppSetGridRes",
     ComponentActionDefaults<kScriptGridKind, &DatalessGridC::SetResolution, int, int>,
     ScriptFamilyE::kNoFailure, "countX integer, countY integer", "",
     "Sets how many cells the script grid has along x and y (1600 by 640 at start; each at least "
     "1).",
     "LuaSetGridBounds"},
};

// The wrapper passes the script's envIndex in front; the native function reads only x and y.
constexpr ScriptWrapperRowC kWrappers[] = {
    {"GetClosestCellWorldCooridnates", "wx, wy",
     "CppGetClosestCellWorldCooridnates(envIndex, wx, wy)", true,
     "Snaps the world point (wx, wy) to the script grid, passing the script's global `envIndex`."},
};

}  // namespace

const ScriptLibraryC kGridLibrary = {
    "grid", "BuildGridLibrary", kFunctions, kWrappers,
    "A world-wide grid for snapping points to cells, (-400, -160) to (400, 160) with 1600 by 640 "
    "cells at start."};
