// The overlay groups what the error stream writes into entries a reader can take in at a glance:
// an error with its following lines, the same entry once with its count, newest last.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/error_overlay.h"
#include "foundation/streams.h"
#include "space/text_draw.h"
#include "tests/support/test_support.h"

namespace {

std::vector<std::string> Texts(ErrorOverlayC& overlay) {
  std::vector<std::string> texts;
  for (const auto& entry : overlay.Entries())
    texts.push_back(entry.text + " x" + std::to_string(entry.count));
  return texts;
}

TEST(ErrorOverlay, LinesGroupIntoCountedEntries) {
  ErrorOverlayC overlay;
  for (const char* line : {"a line before any error is not one", "ERROR: M", " bad", "run error",
                           "-LUA ERROR- ", "Scripts/A.lua:3: boom", "-LUA ERROR- ", "raised alone",
                           "ERROR: M", " bad", "ERROR: M", " other"})
    overlay.AddLine(line);
  // The Lua host writes its call-failure label to standard output, so a failed call reaches the
  // error stream as its kind, then the value.
  EXPECT_EQ(Texts(overlay),
            (std::vector<std::string>{"ERROR: M\n bad x2",
                                      "run error\n-LUA ERROR- \nScripts/A.lua:3: boom x1",
                                      "-LUA ERROR- \nraised alone x1", "ERROR: M\n other x1"}));
  EXPECT_TRUE(overlay.IsOpen());
  overlay.Close();
  EXPECT_FALSE(overlay.IsOpen());
  overlay.AddLine("ERROR RENDERING TEXT: x");
  EXPECT_TRUE(overlay.IsOpen());
}

// A screen too short for every entry keeps the newest, at the bottom, with the count on the
// entry's first line.
TEST(ErrorOverlay, QueuesTheNewestEntriesThatFit) {
  ErrorOverlayC overlay;
  for (int i = 0; i < 30; ++i) overlay.AddLine("ERROR: number " + std::to_string(i));
  overlay.AddLine("ERROR: number 29");
  overlay.AddLine(" message of 29");
  TextDrawC texts;
  overlay.QueueTexts(texts, 400, 200);
  ASSERT_FALSE(texts.IsEmpty());
  const TextEntryC& entry = texts.Front();
  EXPECT_EQ(entry.fontName, "small");
  EXPECT_EQ(entry.rect.right, 392);
  EXPECT_EQ(entry.text.find("number 0\n"), std::string::npos);
  EXPECT_NE(entry.text.find("ERROR: number 28\nERROR: number 29\nERROR: number 29\n message of 29"),
            std::string::npos)
      << entry.text;
}

// A Lua error can carry megabytes (a 10 MB string passed to error() once made every frame take
// a quarter second while shown). The screen shows what it holds of it: lines cut to its width,
// lines past its height counted; the error log and the console keep every byte.
TEST(ErrorOverlay, AnEntryLargerThanTheScreenShowsWhatTheScreenHolds) {
  vptest::ErrorLogCapture log;
  vptest::StdoutCapture out;
  SetErrorOverlayEnabled(true);
  const auto raise = [](const std::string& message) {
    gErrorStream << "run error" << LineEnd << "-LUA ERROR- " << LineEnd << message << LineEnd;
  };
  // The screen of 400 x 200 pixels holds 9 lines of 48 characters under the title.
  const auto shown = [] {
    TextDrawC texts;
    GetErrorOverlay().QueueTexts(texts, 400, 200);
    return texts.IsEmpty() ? std::string("nothing") : texts.Front().text;
  };
  const std::string wide = "Scripts/A.lua:1: " + std::string(1 << 20, 'w');
  raise(wide);
  raise(wide);
  const std::string wideShown =
      "Errors (F6 closes)\nrun error (x2)\n-LUA ERROR- \nScripts/A.lua:1: " + std::string(28, 'w') +
      "...";
  EXPECT_EQ(shown(), wideShown);
  EXPECT_EQ(shown(), wideShown) << "the next frame";

  std::string tall = "Scripts/B.lua:2: first";
  for (int i = 1; i < 500; ++i) tall += "\nline " + std::to_string(i);
  raise(tall);
  EXPECT_EQ(shown(),
            "Errors (F6 closes)\nrun error\n-LUA ERROR- \nScripts/B.lua:2: first\nline 1\nline 2\n"
            "line 3\nline 4\nline 5\n... (494 more lines in the error log)");
  SetErrorOverlayEnabled(false);
  for (const std::string& kept : {log.Text(), out.Text()}) {
    EXPECT_NE(kept.find("\n" + wide + "\n"), std::string::npos);
    EXPECT_NE(kept.find("\n" + tall + "\n"), std::string::npos);
  }
}

// Only installed, the overlay hears the error stream; the console keeps its bytes.
TEST(ErrorOverlay, ListensToTheErrorStreamWhileOn) {
  vptest::ErrorLogCapture log;
  vptest::StdoutCapture out;
  SetErrorOverlayEnabled(true);
  ReportError("M", " shown");
  ReportWarning("M", " a warning is not an error");
  EXPECT_EQ(out.Text(), "ERROR: M\n shown\nWARNING: M\n a warning is not an error\n");
  ASSERT_EQ(GetErrorOverlay().Entries().size(), 1u);
  EXPECT_EQ(GetErrorOverlay().Entries()[0].text, "ERROR: M\n shown");
  SetErrorOverlayEnabled(false);
  ReportError("M", " not heard");
  EXPECT_FALSE(GetErrorOverlay().IsOpen());
}

}  // namespace
