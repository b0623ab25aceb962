#pragma once
// The game's world on a project written into a temporary folder: the game's area type
// registered, its areas loaded from an area file and run frame by frame, with the console
// and the error log captured. The domain start-up script records what each actor class
// declared to the scripts.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/support/test_support.h"
#include "world/world.h"

namespace vptest {

class GameWorldTest : public ::testing::Test {
 protected:
  GameWorldTest();
  ~GameWorldTest() override;

  // Loads a game area from its area file; its id.
  uint32_t LoadGameArea();
  AreaC& Area(uint32_t id) { return *world_->GetArea(id); }
  // A new actor of the type in the area; its actor index.
  uint32_t CreateActor(uint32_t area, const std::string& typeName);
  // One frame of the world: script phase, then the workers' phase.
  void Frame(double dt);
  // Runs a Lua test script of tests/game/lua, written with expect.lua, in the area's state
  // after `setup` and with envIndex set; answers the failures it collected, one a line.
  std::string RunScript(uint32_t area, const std::string& name, const std::string& setup);
  // The console since the last call, cleared.
  std::string TakeConsole();
  // The error log, which alone receives the debug lines.
  std::string LogText() const;

  // The log's clock and name; the log itself is written in the project folder, the working
  // directory.
  ErrorLogCapture log_;
  TempWorkDir dir_;
  StdoutCapture out_;
  WorldC* world_ = WorldC::Instance();
};

}  // namespace vptest
