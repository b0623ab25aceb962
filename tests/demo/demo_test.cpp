// The demo level run through the Vorpane executable on the test's X server: a click made through
// the window system sends the wanderer across the level, over the stone block; the frame he
// stops in is read back from the window and compared with the checked-in picture of the lit
// level, and a patch of ground in a light object's shadow must be darker than an open one.

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/fx/image.h"
#include "tests/support/engine_process.h"
#include "tests/support/engine_screen.h"
#include "tests/support/output_lines.h"
#include "tests/support/png_writer.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vptest::Contains;
using vptest::EngineProcessC;
using vptest::LineStarting;

// The picture is compared in blocks of this many pixels a side, which absorbs a sprite's frame
// or a pixel's shift without hiding a missing light or shadow.
constexpr int kBlock = 8;
// The test script clicks and the frame limit is only a backstop for a run the test lost.
constexpr const char* kFrameLimit = "VORPANE_SAMPLE_FRAMES=20000";

using Rgb = vptest::RgbImage;

// The mean luma of the pixels within `radius` of (x, y).
float Luma(const Rgb& picture, int x, int y, int radius) {
  float sum = 0.0f;
  int count = 0;
  for (int j = y - radius; j <= y + radius; ++j) {
    for (int i = x - radius; i <= x + radius; ++i) {
      if (i < 0 || j < 0 || i >= picture.width || j >= picture.height) continue;
      const std::uint8_t* p = picture.At(i, j);
      sum += 0.3f * p[0] + 0.59f * p[1] + 0.11f * p[2];
      ++count;
    }
  }
  return count == 0 ? 0.0f : sum / static_cast<float>(count);
}

// Block means of a picture, as RGBA rows for a PNG.
std::vector<std::uint8_t> BlockMeans(const Rgb& picture, int& width, int& height) {
  width = picture.width / kBlock;
  height = picture.height / kBlock;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height * 4, 255);
  for (int by = 0; by < height; ++by) {
    for (int bx = 0; bx < width; ++bx) {
      for (int c = 0; c < 3; ++c) {
        int sum = 0;
        for (int y = 0; y < kBlock; ++y)
          for (int x = 0; x < kBlock; ++x)
            sum += picture.pixels[((static_cast<std::size_t>(by) * kBlock + y) * picture.width +
                                   bx * kBlock + x) *
                                      3 +
                                  c];
        out[(static_cast<std::size_t>(by) * width + bx) * 4 + c] =
            static_cast<std::uint8_t>(sum / (kBlock * kBlock));
      }
    }
  }
  return out;
}

class DemoRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') GTEST_SKIP() << "needs an X display";
    // The demo's shared folders are links into content/: copying follows them.
    fs::copy(VORPANE_DEMO_DIR, dir_.Path(), fs::copy_options::recursive);
  }
  vptest::TempWorkDir dir_;
};

TEST_F(DemoRunTest, ClickSendsTheWandererOverTheBlockInALitLevel) {
  EngineProcessC engine;
  ASSERT_TRUE(engine.Start({"SDL_VIDEODRIVER=x11", "VORPANE_DEMO_TEST=1", kFrameLimit}));
  // Sanitized builds start slowly.
  ASSERT_TRUE(engine.WaitForOutput("demo test click at")) << engine.Output();
  int clickX = 0, clickY = 0;
  ASSERT_EQ(std::sscanf(LineStarting(engine.Output(), "demo test click at").c_str(),
                        "demo test click at %d %d", &clickX, &clickY),
            2);
  vptest::EngineWindowC window;
  ASSERT_TRUE(window.Find(engine.Pid()));
  // A click the server delivers before the window has the focus is lost; click again until the
  // level says where the wanderer goes.
  bool heard = false;
  for (int attempt = 0; attempt < 10 && !heard; ++attempt) {
    window.Focus(clickX, clickY);
    window.TapButton(100ms);
    heard = engine.WaitForOutput("demo wanderer goes to", 3s);
  }
  ASSERT_TRUE(heard) << engine.Output();

  ASSERT_TRUE(engine.WaitForOutput("demo test frozen")) << engine.Output();
  const Rgb frame = window.Capture();
  const vptest::RunResult run = vptest::EndWithEscape(window, engine);
  EXPECT_EQ(run.exitCode, 0) << run.output;

  // Reached the clicked point, jumping on the way: the path ends at the ground graph's node
  // nearest to it, and nodes on open ground lie up to a unit apart.
  float x = 0.0f, y = 0.0f;
  int jumps = 0;
  ASSERT_EQ(std::sscanf(LineStarting(run.output, "demo wanderer reached").c_str(),
                        "demo wanderer reached %f %f after %d jumps", &x, &y, &jumps),
            3)
      << run.output;
  EXPECT_NEAR(x, 10.5f, 0.75f);
  EXPECT_NEAR(y, 0.0f, 0.1f);
  EXPECT_GE(jumps, 1);

  // Nothing reported an error while the level ran. Shut-down's report of the engine's shared
  // constant buffers, which it never frees one by one, is the one expected report.
  std::string output = run.output;
  for (const char* known : {"ERROR: ResourceC::Release\n nothing called for ResourceC::Release()",
                            "ERROR: \n nothing called for ResourceC::Release()"}) {
    for (std::size_t at; (at = output.find(known)) != std::string::npos;)
      output.erase(at, std::string(known).size());
  }
  EXPECT_FALSE(Contains(output, "ERROR")) << output;
  EXPECT_FALSE(Contains(output, "LUA")) << output;

  ASSERT_EQ(frame.width, 800);
  ASSERT_EQ(frame.height, 600);
  int width = 0, height = 0;
  const std::vector<std::uint8_t> means = BlockMeans(frame, width, height);
  const fs::path actual = fs::path(VORPANE_DEMO_OUTPUT_DIR) / "demo_last_frame.png";
  std::ofstream(actual, std::ios::binary) << vptest::AsText(vptest::MakePng(width, height, means));
  // The whole frame as well, to look at when the comparison fails.
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(frame.width) * frame.height * 4, 255);
  for (std::size_t i = 0; i < rgba.size() / 4; ++i)
    for (std::size_t c = 0; c < 3; ++c) rgba[i * 4 + c] = frame.pixels[i * 3 + c];
  std::ofstream(fs::path(VORPANE_DEMO_OUTPUT_DIR) / "demo_last_frame_full.png", std::ios::binary)
      << vptest::AsText(vptest::MakePng(frame.width, frame.height, rgba));

  // Lit and shadowed ground, at the points the level named.
  int litX = 0, litY = 0, shadowX = 0, shadowY = 0;
  ASSERT_EQ(
      std::sscanf(LineStarting(run.output, "demo test frozen").c_str(),
                  "demo test frozen; lit %d %d shadow %d %d", &litX, &litY, &shadowX, &shadowY),
      4);
  const float lit = Luma(frame, litX, litY, 6);
  const float shadow = Luma(frame, shadowX, shadowY, 6);
  EXPECT_GT(lit, 40.0f);
  // The torch froze at whatever flicker it had when the wanderer arrived (its light's range and
  // colour swing down to 0.85 of full), while the shadowed ground keeps only the ambient light:
  // across runs the shadow reads 0.68 to 0.75 of the open ground, and without a shadow about 1.
  EXPECT_LT(shadow, lit * 0.85f) << "lit " << lit << ", shadow " << shadow;

  const std::string reference = vptest::ReadFile(VORPANE_DEMO_REFERENCE);
  fx::DecodedImage expected;
  ASSERT_TRUE(fx::DecodeImageRgba8(reinterpret_cast<const std::uint8_t*>(reference.data()),
                                   reference.size(), &expected))
      << "no reference picture; this run's is " << actual;
  ASSERT_EQ(expected.width, width);
  ASSERT_EQ(expected.height, height);
  double total = 0.0;
  int far = 0;
  for (int i = 0; i < width * height; ++i) {
    int block = 0;
    for (int c = 0; c < 3; ++c) {
      const std::size_t at = static_cast<std::size_t>(i) * 4 + static_cast<std::size_t>(c);
      block = std::max(block, std::abs(int{means[at]} - int{expected.pixels[at]}));
    }
    total += block;
    if (block > 64) ++far;
  }
  const double mean = total / (width * height);
  EXPECT_LT(mean, 10.0) << "this run's picture is " << actual;
  EXPECT_LT(far, width * height / 50) << "this run's picture is " << actual;
}

}  // namespace
