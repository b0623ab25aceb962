#pragma once
// A navigation space with its "ground" map, and makers for occluder boxes given by their edges.
// Levels keep shape edges away from the quarter-cell lines, where a cell's test box only touches
// a shape, so every expected cell and node below can be worked out by hand.

#include <gtest/gtest.h>

#include "foundation/streams.h"
#include "navigation/ground_nav.h"
#include "navigation/nav_space.h"

namespace navtest {

// The id of the walk-grid cell whose lower-left corner is (x, y).
inline unsigned int CellId(float x, float y) {
  const auto column = static_cast<unsigned int>((x + 1280.0f) * 2.0f);
  const auto row = static_cast<unsigned int>((y + 1280.0f) * 2.0f);
  return column + row * 5120u;
}

struct NavFixture : testing::Test {
  NavSpaceC space{0};
  GroundNavC* ground = nullptr;

  NavFixture() {
    AttachStdoutToConsole();  // the space's reports, readable in the test's output
    space.Initialize();
    space.debugDraw = false;
    ground = static_cast<GroundNavC*>(space.CreateBuffer<GroundNavC>("ground").Get());
    ground->SetupSpace();
  }

  // An enabled occluder with one box from (left, bottom) to (right, top).
  HandleC<NavOccC> Box(float left, float bottom, float right, float top) {
    HandleC<NavOccC> occluder = space.CreateOccluder({1, 0});
    occluder->AddBox(right - left, top - bottom);
    occluder->SetPosition({(left + right) / 2.0f, (bottom + top) / 2.0f});
    occluder->Enable();
    return occluder;
  }

  // A box that the walk grid never sees (layer 8 only) but that still blocks jump arcs.
  HandleC<NavOccC> HiddenBox(float left, float bottom, float right, float top) {
    HandleC<NavOccC> occluder = Box(left, bottom, right, top);
    occluder->GetCollisionShape()->SetLayer(8);
    return occluder;
  }

  // A remap put in place at once: the first is built where it is asked for, later ones on their
  // own thread, waited for here.
  void Remap() {
    space.RemapSpace("ground");
    space.FinishRemaps(true);
  }
  GroundGraphC& Graph() { return *ground->GetGraph(); }

  RefC<GroundAgentC> Agent() { return space.CreateAgent("ground", {7, 3}).Cast<GroundAgentC>(); }

  // Runs frames until the path is processed; answers how many it took (0 when it never was).
  int RunUntilProcessed(const NavPathC& path, int maxFrames = 100) {
    for (int frame = 1; frame <= maxFrames; ++frame) {
      space.UpdateBuffers();
      if (path.GetIsProcessed()) return frame;
    }
    return 0;
  }
};

}  // namespace navtest
