// Snapping script points to the world grid, and changing its extent and resolution. The grid is
// the process's one world grid, so a change made from one area's script holds in every area.

#include "script_api/manifest.h"
#include "world/world.h"

namespace {

int GetClosestCell(lua_State* state, const char* label) {
  float x = 0.0f;
  float y = 0.0f;
  ReadArgs(state, label, x, y);
  const DatalessGridC& grid = WorldC::Instance()->GetScriptGrid();
  Vector2 cell;
  const Vector2 point = grid.GetCellPosition(grid.GetCellIndexAtPosition(x, y, cell));
  return Push(state, point.x, point.y);
}

// The corners are taken as given: a maximum below the minimum makes a negative extent.
int SetGridBounds(lua_State* state, const char* label) {
  float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
  ReadArgs(state, label, minX, minY, maxX, maxY);
  DatalessGridC& grid = WorldC::Instance()->GetScriptGrid();
  grid.minX = minX;
  grid.minY = minY;
  grid.maxX = maxX;
  grid.maxY = maxY;
  grid.extentX = maxX - minX;
  grid.extentY = maxY - minY;
  grid.cellSizeX = grid.extentX / static_cast<float>(grid.countX);
  grid.cellSizeY = grid.extentY / static_cast<float>(grid.countY);
  return 0;
}

int SetGridRes(lua_State* state, const char* label) {
  int countX = 0;
  int countY = 0;
  ReadArgs(state, label, countX, countY);
  WorldC::Instance()->GetScriptGrid().SetResolution(countX, countY);
  return 0;
}

constexpr ScriptFunctionRowC kFunctions[] = {
    {"CppGetClosestCellWorldCooridnates", GetClosestCell, ScriptFamilyE::kNoFailure,
     "x number, y number", "x number, y number",
     "Snaps the world point (x, y) to the script grid: answers the lower corner of the cell that "
     "holds it."},
    {"CppSetGridBounds", SetGridBounds, ScriptFamilyE::kNoFailure,
     "minX number, minY number, maxX number, maxY number", "",
     "Sets the script grid's corners (minX, minY) to (maxX, maxY) in world units, keeping its "
     "cell counts; (-400, -160) to (400, 160) at start."},
    {"CppSetGridRes", SetGridRes, ScriptFamilyE::kNoFailure, "countX integer, countY integer", "",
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
