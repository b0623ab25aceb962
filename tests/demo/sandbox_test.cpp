// The sandbox level (the Tiled editor's sticker-knight example map) through the Vorpane
// executable: the map's objects become as many bodies, occluders and sprites as the file marks,
// and the wanderer walks from the hero marker to the far wall over the ground map made from the
// map's shapes, jumping up onto the floating platforms and down again, never standing in a body;
// the push blocks the map marks dynamic fall onto their platforms with their pictures on them.

#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>

#include "tests/support/engine_process.h"
#include "tests/support/output_lines.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vptest::Contains;
using vptest::LineStarting;

const fs::path kMap = "/usr/share/doc/tiled/examples/sticker-knight/map/sandbox.tmx.gz";

std::string Gunzip(const fs::path& path) {
  std::string text;
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) return text;
  char buffer[1 << 14];
  for (int read; (read = gzread(file, buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(read));
  gzclose(file);
  return text;
}

int Count(const std::string& text, const std::string& pattern) {
  const std::regex re(pattern);
  return static_cast<int>(
      std::distance(std::sregex_iterator(text.begin(), text.end(), re), std::sregex_iterator()));
}

class SandboxRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kMap)) GTEST_SKIP() << "needs Debian's tiled examples (tools/install-deps.sh)";
    // The demo's shared folders are links into content/: copying follows them.
    fs::copy(VORPANE_DEMO_DIR, dir_.Path(), fs::copy_options::recursive);
  }
  vptest::TempWorkDir dir_;
};

TEST_F(SandboxRunTest, WandererWalksTheMapEndToEndOnItsShapes) {
  vptest::EngineProcessC engine;
  // The level ends the run itself once the wanderer has arrived; the frame limit is a backstop
  // well above the walk's five hundred-odd frames (of 1/30 s).
  ASSERT_TRUE(engine.Start({"VORPANE_DEMO_AREA=Areas\\Sandbox.lua", "VORPANE_DEMO_TEST=1",
                            "VORPANE_SAMPLE_FRAMES=1500"}));
  const vptest::RunResult run = engine.Wait(vptest::kLongRunLimit);
  EXPECT_EQ(run.exitCode, 0) << run.output;

  // Counts by kind, from the file itself: every object marked static is a body, and here also a
  // light and a navigation occluder (the level asks for both); every tile object (its own gid or
  // its template's) is a sprite, and the hidden "bounds" layer holds none.
  const std::string map = Gunzip(kMap);
  ASSERT_FALSE(map.empty());
  const int bodies = Count(map, R"(name="bodyType" value="static")");
  const int sprites = Count(map, R"(<object id="\d+"[^>]* (gid|template)=)");
  ASSERT_EQ(bodies, 18);
  // The push blocks' template marks them dynamic.
  const int blocks = Count(map, R"(template="templates/block.tx")");
  ASSERT_EQ(blocks, 2);
  int madeBodies = 0, lights = 0, navs = 0, madeSprites = 0, dynamicBodies = 0;
  ASSERT_EQ(
      std::sscanf(
          LineStarting(run.output, "sandbox counts:").c_str(),
          "sandbox counts: bodies %d lightOccluders %d navOccluders %d sprites %d dynamicBodies %d",
          &madeBodies, &lights, &navs, &madeSprites, &dynamicBodies),
      5)
      << run.output;
  EXPECT_EQ(dynamicBodies, blocks);
  EXPECT_EQ(madeBodies, bodies);
  EXPECT_EQ(lights, bodies);
  EXPECT_EQ(navs, bodies);
  EXPECT_EQ(madeSprites, sprites);

  // At the far wall (its inner face stands at x 38.5, the floor's top at y -8.47), within the
  // ground graph's spacing, well inside the frame limit, after jumping up and down again.
  float x = 0, y = 0;
  int jumps = 0, frames = 0;
  ASSERT_EQ(std::sscanf(LineStarting(run.output, "sandbox wanderer reached").c_str(),
                        "sandbox wanderer reached %f %f after %d jumps in %d frames", &x, &y,
                        &jumps, &frames),
            4)
      << run.output;
  EXPECT_NEAR(x, 37.5f, 1.0f);
  EXPECT_NEAR(y, -8.47f, 0.1f);
  EXPECT_GE(jumps, 2);
  EXPECT_LT(frames, 1000);

  // Never inside a body, never below the floor's top.
  float deepest = 1, lowest = -100;
  ASSERT_EQ(std::sscanf(LineStarting(run.output, "sandbox test:").c_str(),
                        "sandbox test: deepest %f lowest %f", &deepest, &lowest),
            2)
      << run.output;
  EXPECT_LE(deepest, 0.05f);
  EXPECT_GE(lowest, -8.47f - 0.05f);

  // Each block came to rest on the platform it was drawn on (within a few map pixels of where it
  // stood) or was pushed along it by the wanderer, and its picture stayed on its body.
  std::istringstream lines(run.output);
  int seen = 0;
  for (std::string line; std::getline(lines, line);) {
    int id = 0;
    float fromX = 0, fromY = 0, bodyX = 0, bodyY = 0, spriteX = 0, spriteY = 0;
    if (std::sscanf(line.c_str(), "sandbox block %d from %f %f body %f %f sprite %f %f", &id,
                    &fromX, &fromY, &bodyX, &bodyY, &spriteX, &spriteY) != 7) {
      continue;
    }
    SCOPED_TRACE(line);
    ++seen;
    EXPECT_NEAR(bodyY, fromY, 0.25f);
    EXPECT_NEAR(bodyX, fromX, 1.5f);
    EXPECT_NEAR(spriteX, bodyX, 1e-3f);
    EXPECT_NEAR(spriteY, bodyY, 1e-3f);
  }
  EXPECT_EQ(seen, blocks) << run.output;

  // Nothing else reported an error. Shut-down's report of the engine's shared constant buffers,
  // which it never frees one by one, is the one expected report.
  std::string output = run.output;
  for (const char* known : {"ERROR: ResourceC::Release\n nothing called for ResourceC::Release()",
                            "ERROR: \n nothing called for ResourceC::Release()"}) {
    for (std::size_t at; (at = output.find(known)) != std::string::npos;)
      output.erase(at, std::string(known).size());
  }
  EXPECT_FALSE(Contains(output, "ERROR")) << output;
  EXPECT_FALSE(Contains(output, "LUA")) << output;
}

}  // namespace
