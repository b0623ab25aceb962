// Every recipe of docs/recipes.md is a project folder under docs/recipes/ that checks what it
// shows on itself and prints its verdict. Each runs here through the executable, in an empty
// folder with the engine's shaders, default images and domain start-up script, as the page tells
// a reader to set it up: a recipe that stops working fails here.
//
// A recipe may ask this test for what a script cannot do itself, by printing a line:
//   "RECIPE READ BACK name x1 y1 x2 y2" names a box of window pixels, and "RECIPE READ BACK NOW"
//   (printed while the scene holds still) has the window read back: this test writes, for each
//   box, "name meanR meanG meanB brightR brightG brightB" (0-255; the mean colour and the
//   brightest pixel) to ReadBack.txt in the project folder, which the recipe reads and checks.
//   "RECIPE PRESS keysym..." has the named X keys tapped, and "RECIPE CLICK x y" the left button
//   clicked at a pixel of the engine's window ("RECIPE CLICK SCREEN x y": of the screen, where
//   tool windows are), again until the recipe prints its next line.
// With VORPANE_RECIPE_FRAMES set to a folder, every frame read back is kept there as a PNG.
// Those need the X display the suite runs under; without one, such a recipe is skipped.

#include <X11/Xlib.h>
#include <X11/extensions/Xcomposite.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/engine_process.h"
#include "tests/support/png_writer.h"
#include "tests/support/x11_window.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kRecipes = fs::path(VORPANE_SOURCE_DIR) / "docs" / "recipes";

std::vector<std::string> RecipeNames() {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(kRecipes))
    if (entry.is_directory()) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

bool HasDisplay() {
  const char* display = std::getenv("DISPLAY");
  return display != nullptr && *display != '\0';
}

// Ended, and left unreaped for Wait.
bool Ended(pid_t pid) {
  siginfo_t info{};
  return pid <= 0 ||
         waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
         info.si_pid != 0;
}

struct Box {
  std::string name;
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// The engine's window on the test's X server: read back, typed on and clicked.
class RecipeWindow {
 public:
  // Once found, the window is drawn into a picture of its own, which windows of tests running
  // beside it on the same screen cannot cover.
  bool Find(pid_t pid) {
    if (window_.GetWindow() != 0) return true;
    if (!window_.Find(pid)) return false;
    Display* display = window_.GetDisplay();
    int event = 0, error = 0;
    if (XCompositeQueryExtension(display, &event, &error)) {
      XCompositeRedirectWindow(display, window_.GetWindow(), CompositeRedirectAutomatic);
      XSync(display, False);
      redirected_ = std::chrono::steady_clock::now();
    }
    return true;
  }

  // One line a box: its name, mean colour and brightest pixel, each 0-255. The whole window is
  // written as a PNG to `keep` when that is not empty.
  std::string ReadBack(const std::vector<Box>& boxes, const fs::path& keep) {
    // The engine draws every frame: a few frames after the redirection, its picture is whole.
    std::this_thread::sleep_until(redirected_ + 500ms);
    const vptest::RgbImage image = window_.Capture();
    if (image.pixels.empty()) return "";
    if (!keep.empty()) {
      std::vector<std::uint8_t> rgba;
      rgba.reserve(image.pixels.size() / 3 * 4);
      for (std::size_t i = 0; i < image.pixels.size(); i += 3) {
        rgba.insert(rgba.end(), image.pixels.begin() + static_cast<std::ptrdiff_t>(i),
                    image.pixels.begin() + static_cast<std::ptrdiff_t>(i + 3));
        rgba.push_back(255);
      }
      std::ofstream(keep, std::ios::binary)
          << vptest::AsText(vptest::MakePng(image.width, image.height, rgba));
    }
    std::ostringstream out;
    for (const Box& box : boxes) {
      long sum[3] = {0, 0, 0};
      int bright[3] = {0, 0, 0}, brightest = -1, count = 0;
      for (int y = std::max(0, box.y1); y <= std::min(image.height - 1, box.y2); ++y) {
        for (int x = std::max(0, box.x1); x <= std::min(image.width - 1, box.x2); ++x) {
          const std::uint8_t* p = image.At(x, y);
          const int c[3] = {p[0], p[1], p[2]};
          for (int k = 0; k < 3; ++k) sum[k] += c[k];
          if (c[0] + c[1] + c[2] > brightest) {
            brightest = c[0] + c[1] + c[2];
            std::copy(c, c + 3, bright);
          }
          ++count;
        }
      }
      out << box.name;
      for (long s : sum) out << ' ' << (count == 0 ? 0 : s / count);
      for (int b : bright) out << ' ' << b;
      out << '\n';
    }
    return out.str();
  }

  void TapKeys(const std::vector<std::string>& names) {
    window_.Focus();
    for (const std::string& name : names) {
      window_.TapKey(XStringToKeysym(name.c_str()), 50ms);
      std::this_thread::sleep_for(50ms);
    }
  }

  void Click(int x, int y, bool onScreen) {
    window_.Focus(x, y, onScreen);
    window_.TapButton(50ms);
  }

 private:
  vptest::EngineWindowC window_;
  std::chrono::steady_clock::time_point redirected_;
};

class RecipeTest : public ::testing::TestWithParam<std::string> {};

TEST_P(RecipeTest, RunsAndPassesItsOwnChecks) {
  vptest::TempWorkDir dir;
  // Only the recipe's own files: the engine brings the rest, as for any game folder.
  fs::copy(kRecipes / GetParam(), dir.Path(), fs::copy_options::recursive);

  const bool display = HasDisplay();
  vptest::EngineProcessC engine;
  // The frame limit is only a backstop: a recipe ends itself once it has checked.
  ASSERT_TRUE(engine.Start({display ? "SDL_VIDEODRIVER=x11" : "SDL_VIDEODRIVER=offscreen",
                            "VORPANE_SAMPLE_FRAMES=6000"}));
  RecipeWindow window;
  std::vector<Box> boxes;
  std::size_t read = 0;  // output handled so far
  const auto deadline = std::chrono::steady_clock::now() + vptest::kEngineLimit;
  // A press or click the server delivers before the window has the focus is lost: it is repeated
  // until the recipe prints its next line.
  std::vector<std::string> keys;
  int clickX = -1, clickY = -1;
  bool clickOnScreen = false;
  auto repeatAt = std::chrono::steady_clock::now();
  auto findAt = repeatAt;
  bool verdict = false;
  while (!verdict && std::chrono::steady_clock::now() < deadline) {
    const std::string output = engine.Output();
    std::size_t end;
    bool heard = false;
    while (!verdict && (end = output.find('\n', read)) != std::string::npos) {
      const std::string line = output.substr(read, end - read);
      read = end + 1;
      if (line.rfind("RECIPE ", 0) != 0) continue;
      heard = true;
      keys.clear();
      clickX = -1;
      std::istringstream words(line.substr(7));
      std::string word;
      words >> word;
      if (word == "PASSED" || word == "FAILED:") {
        verdict = true;
        break;
      }
      // The engine still running is ended with the test.
      if (!display) GTEST_SKIP() << "the recipe asks for the X display: " << line;
      ASSERT_TRUE(window.Find(engine.Pid())) << "no window of the engine";
      if (word == "READ") {
        std::string back, what;
        words >> back >> what;
        if (what == "NOW") {
          const char* frames = std::getenv("VORPANE_RECIPE_FRAMES");
          const std::string text = window.ReadBack(
              boxes, frames == nullptr ? fs::path() : fs::path(frames) / (GetParam() + ".png"));
          if (text.empty()) {
            // A recipe that gave its verdict meanwhile (a failed check ends it) has closed its
            // window: the verdict below tells what happened.
            const std::string now = engine.Output();
            if (Ended(engine.Pid()) || now.find("\nRECIPE PASSED\n", read) != std::string::npos ||
                now.find("\nRECIPE FAILED: ", read) != std::string::npos) {
              boxes.clear();
              continue;
            }
          }
          ASSERT_FALSE(text.empty()) << "the window could not be read back";
          std::ofstream(dir.Path() / "ReadBack.part") << text;
          fs::rename(dir.Path() / "ReadBack.part", dir.Path() / "ReadBack.txt");
          boxes.clear();
        } else {
          Box box{what};
          words >> box.x1 >> box.y1 >> box.x2 >> box.y2;
          boxes.push_back(box);
        }
      } else if (word == "PRESS") {
        for (std::string key; words >> key;) keys.push_back(key);
      } else if (word == "CLICK") {
        std::string x;
        words >> x;
        clickOnScreen = x == "SCREEN";
        if (clickOnScreen) words >> x;
        clickX = std::atoi(x.c_str());
        words >> clickY;
      } else {
        ADD_FAILURE() << "an unknown request: " << line;
      }
    }
    if (verdict) break;
    if (display && std::chrono::steady_clock::now() >= findAt) {
      window.Find(engine.Pid());
      findAt = std::chrono::steady_clock::now() + 200ms;
    }
    if (heard) repeatAt = std::chrono::steady_clock::now();
    if ((!keys.empty() || clickX >= 0) && std::chrono::steady_clock::now() >= repeatAt) {
      if (!keys.empty()) window.TapKeys(keys);
      if (clickX >= 0) window.Click(clickX, clickY, clickOnScreen);
      repeatAt = std::chrono::steady_clock::now() + 2s;
    }
    if (Ended(engine.Pid())) {
      // What it wrote before ending is all there is.
      if (engine.Output().size() == read) break;
      continue;
    }
    std::this_thread::sleep_for(20ms);
  }

  const vptest::RunResult run = engine.Wait();
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::size_t at = run.output.find("\nRECIPE PASSED\n");
  const std::size_t failed = run.output.find("\nRECIPE FAILED: ");
  ASSERT_TRUE(at != std::string::npos || failed != std::string::npos)
      << "the recipe printed no verdict:\n"
      << run.output;
  EXPECT_EQ(failed, std::string::npos) << run.output;
  // Nothing the recipe does is reported as an error (shut-down has its own reports).
  const std::string running = run.output.substr(0, std::min(at, failed));
  EXPECT_FALSE(vptest::Contains(running, "LUA")) << run.output;
  EXPECT_FALSE(vptest::Contains(running, "ERROR")) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Recipes, RecipeTest, ::testing::ValuesIn(RecipeNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
