#pragma once
// The game's world on a project written into a temporary folder: the game's area type
// registered, its areas loaded from an area file and run frame by frame, with the console
// and the error log captured. The domain start-up script records what each actor class
// declared to the scripts.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/support/test_support.h"
#include "world/object.h"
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
  // Runs a chunk in the area's state after a script of RunScript, then answers the failures the
  // script's checks have collected since it started.
  std::string RunChecks(uint32_t area, const std::string& code);

  // The results of a Lua expression list evaluated in the area's state, as text joined by
  // spaces.
  std::string LuaResults(uint32_t area, const std::string& expressions);

  // The components a test object gets, combined with |.
  enum ComponentE : unsigned {
    kSprite = 1,
    kLight = 2,
    kSoundEmitter = 4,
    kEvent = 8,
    kBody = 16,
    kGroundAgent = 32,  // an agent of the area's "ground" map
  };
  // A new object of the actor at (x, y) with the components; its index.
  uint32_t AddObject(uint32_t area, uint32_t actor, unsigned components, float x = 0.0f,
                     float y = 0.0f);
  // Valid until the actor's next new object.
  ObjectC& Object(uint32_t area, uint32_t actor, uint32_t index);
  template <class T>
  T& Extension(uint32_t area, uint32_t actor) {
    return *Area(area).GetActorSet()->GetActor(actor, "test")->GetExtension().template Cast<T>();
  }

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
