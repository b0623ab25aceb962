// An effect that does not load would leave every frame black with nothing said: the
// start-up shows why (the fixed report, then the reader's or the driver's words) and ends as it
// does for a device that cannot be created, with 1, before the world is loaded.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/support/engine_process.h"

namespace {

using vptest::Contains;
using vptest::EngineRunTest;
using vptest::RunEngine;
using vptest::RunResult;

const std::string kRender = "Gpu Programs/RenderEffect.fxo";
const std::string kBasic = "Gpu Programs/basicEffect.fx";
const std::string kNoText = " failed but error string was empty, DX device was probably null\n";

const std::string kBrokenTechnique =
    "technique Broken\npass 0\nvertex\nvoid main() { gl_Position = vec4(0.0); }\nend\n"
    "fragment\nout vec4 r;\nvoid main() { r = this is not glsl; }\nend\n";

TEST_F(EngineRunTest, AnEffectThatDoesNotLoadEndsTheStartUpWithItsLog) {
  struct Case {
    const char* name;
    std::function<void(const vptest::TempWorkDir&)> spoil;
    std::string report;  // must appear whole, the fixed line first
  };
  const auto append = [](const std::string& file, const std::string& text) {
    return [file, text](const vptest::TempWorkDir& dir) {
      dir.WriteFile(file, vptest::ReadFile(dir.Path() / file) + text);
    };
  };
  const Case cases[] = {
      {"GLSL error in the render effect", append(kRender, kBrokenTechnique),
       "ERROR: shader loading for:" + kRender + kNoText + kRender +
           ": technique 'Broken' pass 0: "},
      {"render effect cut inside a block",
       [](const vptest::TempWorkDir& dir) {
         const std::string text = vptest::ReadFile(dir.Path() / kRender);
         const size_t vertex = text.find("  vertex\n", text.size() / 2);
         ASSERT_NE(vertex, std::string::npos);
         dir.WriteFile(kRender, text.substr(0, vertex) + "  vertex\nvoid main() {\n");
       },
       "ERROR: shader loading for:" + kRender + kNoText + kRender + "("},
      // Cut where a block ends, the text is still an effect, without the techniques that follow.
      {"render effect cut between techniques",
       [](const vptest::TempWorkDir& dir) {
         const std::string text = vptest::ReadFile(dir.Path() / kRender);
         dir.WriteFile(kRender, text.substr(0, text.find("\ntechnique ", text.size() / 2) + 1));
       },
       " not found in effect: " + kRender + " during call to DX10EffectC::CreateGpuProgram\n"},
      {"GLSL error in the basic effect", append(kBasic, kBrokenTechnique),
       "\t\tFAILED to create d3dxEffect\n" + kBasic + ": technique 'Broken' pass 0: "},
  };
  const std::string pristine = vptest::ReadFile(dir_.Path() / kRender);
  const std::string pristineBasic = vptest::ReadFile(dir_.Path() / kBasic);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir_.WriteFile(kRender, pristine);
    dir_.WriteFile(kBasic, pristineBasic);
    c.spoil(dir_);
    // A few frames, so a run that does not stop at start-up ends by itself.
    const RunResult run = RunEngine({"VORPANE_SAMPLE_FRAMES=3"});
    EXPECT_EQ(run.exitCode, 1) << run.output;
    const size_t at = run.output.find(c.report);
    ASSERT_NE(at, std::string::npos) << run.output;
    // The reader's or the driver's words follow.
    const std::string after = run.output.substr(at + c.report.size(), 1);
    EXPECT_TRUE(!after.empty() && after != "\n") << run.output;
    EXPECT_FALSE(Contains(run.output, "DEBUG: done initializing game")) << run.output;
    EXPECT_FALSE(Contains(run.output, "Sanitizer")) << run.output;
  }
}

}  // namespace
