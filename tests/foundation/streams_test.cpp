// The console and the error log must carry byte-exact reports: scripts, tools and people read
// them. These tests pin the bytes in both places.

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>
#include <vector>

#include "foundation/date_time.h"
#include "foundation/stream_line.h"
#include "foundation/streams.h"
#include "tests/support/test_support.h"

using vptest::ErrorLogCapture;
using vptest::StdoutCapture;

TEST(ErrorStream, TwoLineReportInPipeAndLog) {
  ErrorLogCapture log;
  StdoutCapture out;
  gErrorStream << "ERROR: ";
  gErrorStream.nameFlag = true;
  gErrorStream << "TimerC::Start";
  gErrorStream.nameFlag = false;
  gErrorStream << std::endl;
  gErrorStream << " hardware does not support high resolution timing!" << std::endl;
  const std::string expected =
      "ERROR: TimerC::Start\n hardware does not support high resolution timing!\n";
  EXPECT_EQ(out.Text(), expected);  // no escape bytes in a pipe
  EXPECT_EQ(log.Text(), expected);
}

TEST(ErrorStream, ColoursOnTerminal) {
  ErrorLogCapture log;
  StdoutCapture out(/*asTerminal=*/true);
  ReportError("TimerC::Start", " bad");
  // Bright red prefix, dim red name, bright red message, white after every item.
  const std::string red = "\x1b[0;91;40m", dimRed = "\x1b[0;31;40m", white = "\x1b[0m";
  const std::string expected = red + "ERROR: " + white + dimRed + "TimerC::Start" + white + "\n" +
                               red + " bad" + white + "\n";
  EXPECT_EQ(out.Text(), expected);
  EXPECT_EQ(log.Text(), "ERROR: TimerC::Start\n bad\n");
}

TEST(WarningStream, Vector2AndYellow) {
  ErrorLogCapture log;
  StdoutCapture out(true);
  gWarningStream << Vector2{1.5f, 2.0f};
  EXPECT_EQ(out.Text(), "\x1b[0;93;40m1.5 2 \x1b[0m");
  EXPECT_EQ(log.Text(), "1.5 2 ");
}

TEST(Streams, ValueFormatting) {
  ErrorLogCapture log;
  StdoutCapture out;
  gErrorStream << true << ' ' << 3.14159265 << ' ' << 0.1f << ' ' << 4294967295u << ' ' << -7 << ' '
               << 1e20;
  EXPECT_EQ(out.Text(), "1 3.14159 0.1 4294967295 -7 1e+20");
  EXPECT_EQ(log.Text(), out.Text());
}

TEST(DebugStream, LogOnly) {
  ErrorLogCapture log;
  StdoutCapture out(true);
  gDebugStream << "DEBUG: adding area prototypes to WorldC" << std::endl;
  EXPECT_EQ(out.Text(), "");
  EXPECT_EQ(log.Text(), "DEBUG: adding area prototypes to WorldC\n");
}

TEST(Streams, UnattachedStreamStillLogs) {
  ErrorLogCapture log;
  StdoutCapture out;
  gErrorStream.output = nullptr;
  gErrorStream << "lost";
  gErrorStream.output = &std::cout;
  EXPECT_EQ(out.Text(), "ERROR: attempt to output to bad error stream\n");
  EXPECT_EQ(log.Text(), "lost");
}

TEST(ErrorLog, MissingFolderIsNotCreated) {
  vptest::TempWorkDir dir;
  vptest::FixedClock clock(vptest::FixedClock::Thursday5Jan2012());
  ResetErrorLogPath();
  {
    StdoutCapture out;
    ReportError("X::Y", " still shown");
    EXPECT_EQ(out.Text(), "ERROR: X::Y\n still shown\n");
  }
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "Engine Error Logs"));
}

TEST(ErrorLog, NameAndSessionTextForFixedClock) {
  vptest::FixedClock clock(vptest::FixedClock::Thursday5Jan2012());
  EXPECT_EQ(MakeErrorLogPath(), "Engine Error Logs/log1-5-2012___9-4-33.txt");
  DateTimeC now;
  GetLocalDateTime(now);
  EXPECT_EQ(now.ToString(), "Thus_Jan_5_2012__9-4-33");
}

TEST(DateTime, NameTablesAndOutOfRange) {
  ErrorLogCapture log;
  StdoutCapture out;
  EXPECT_EQ(GetDayName(0), "Sun");
  EXPECT_EQ(GetDayName(7), "NAD1");
  EXPECT_EQ(GetMonthName(13), "NAM1");
  EXPECT_EQ(GetDayName(8), "NAD");
  EXPECT_EQ(GetMonthName(14), "NAM");
  EXPECT_EQ(out.Text(),
            "ERROR: GetDayName has index over 8\nERROR: GetMonthName has index over 13\n");
}

TEST(Streams, ReportsFromManyThreadsDoNotInterleave) {
  ErrorLogCapture log;
  StdoutCapture out;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 50; ++i) ReportWarning("Worker::Run", " thread ", t, " item ", i);
    });
  }
  for (auto& thread : threads) thread.join();
  // Every report is its two lines, whole and adjacent.
  std::istringstream lines(log.Text());
  std::string head, body;
  int reports = 0;
  while (std::getline(lines, head) && std::getline(lines, body)) {
    ASSERT_EQ(head, "WARNING: Worker::Run");
    ASSERT_EQ(body.rfind(" thread ", 0), 0u) << body;
    ++reports;
  }
  EXPECT_EQ(reports, 200);
}

TEST(Console, SetConsoleColorArgumentOrder) {
  StdoutCapture out(true);
  // Foreground red + intensity, background blue.
  SetConsoleColor(true, false, false, true, false, false, false, true);
  EXPECT_EQ(out.Text(), "\x1b[0;91;44m");
}

// Collapsing is for the console alone: the log keeps every copy. Each case runs a few frames of
// reports (one string per frame, a letter per report) and reads the console back.
TEST(RepeatedReports, CollapseAcrossConsecutiveFramesOnly) {
  struct CaseC {
    const char* name;
    std::vector<std::string> frames;
    const char* console;
  };
  const CaseC cases[] = {
      {"a run of frames is written once, then counted",
       {"a", "a", "a", ""},
       "ERROR: M\n a\n(repeated 2 times)\n"},
      {"copies in the first frame are all written",
       {"aa", "aa", ""},
       "ERROR: M\n a\nERROR: M\n a\n(repeated 2 times)\n"},
      {"a gap of one frame starts a new run", {"a", "", "a", ""}, "ERROR: M\n a\nERROR: M\n a\n"},
      {"other lines between bring the report back with its count",
       {"a", "ab", "a", ""},
       "ERROR: M\n a\nERROR: M\n b\nERROR: M\n a\n(repeated 2 times)\n"},
      {"a run still going at the end is counted by the flush",
       {"a", "a"},
       "ERROR: M\n a\n(repeated 1 times)\n"},
  };
  for (const CaseC& c : cases) {
    SCOPED_TRACE(c.name);
    ErrorLogCapture log;
    StdoutCapture out;
    SetCollapseRepeatedReports(true);
    std::string logged;
    for (const std::string& frame : c.frames) {
      for (char report : frame) {
        ReportError("M", " ", std::string(1, report));
        logged += std::string("ERROR: M\n ") + report + "\n";
      }
      EndReportFrame();
    }
    SetCollapseRepeatedReports(false);
    EXPECT_EQ(out.Text(), c.console);
    EXPECT_EQ(log.Text(), logged);
  }
}

// However a report reaches the error or the warning stream, a copy in each of three frames is
// written once and counted; the lines of a Lua error (and those a script prints) are the game's
// own and are all written.
TEST(RepeatedReports, EveryKindOfReportCollapsesAlike) {
  struct CaseC {
    const char* name;
    void (*write)();
    const char* once;  // one copy, as the console shows it
    bool collapses;
  };
  const CaseC cases[] = {
      {"a report with its method", [] { ReportError("M", " a"); }, "ERROR: M\n a\n", true},
      {"a warning", [] { ReportWarning("M", " w"); }, "WARNING: M\n w\n", true},
      {"a line of its own",
       [] { WriteErrorLine("ERROR: failed to get navigation path in: ", "LuaGetPath"); },
       "ERROR: failed to get navigation path in: LuaGetPath\n", true},
      {"a line written item by item, each under its own lock",
       [] { gErrorStream << "ERROR: item " << 7 << LineEnd; }, "ERROR: item 7\n", true},
      {"lines written under the writer's lock",
       [] {
         StreamLockC lock(StreamMutex());
         gWarningStream << "WARNING: two" << LineEnd;
         gWarningStream << "\t\tlines" << LineEnd;
       },
       "WARNING: two\n\t\tlines\n", true},
      {"a Lua error",
       [] {
         WriteUncountedErrorLine("-LUA ERROR- ");
         WriteUncountedErrorLine("x.lua:1: boom");
       },
       "-LUA ERROR- \nx.lua:1: boom\n", false},
  };
  for (const CaseC& c : cases) {
    SCOPED_TRACE(c.name);
    ErrorLogCapture log;
    StdoutCapture out;
    SetCollapseRepeatedReports(true);
    for (int frame = 0; frame < 3; ++frame) {
      c.write();
      EndReportFrame();
    }
    EndReportFrame();
    SetCollapseRepeatedReports(false);
    const std::string once = c.once;
    EXPECT_EQ(out.Text(), c.collapses ? once + "(repeated 2 times)\n" : once + once + once);
    EXPECT_EQ(log.Text(), once + once + once);
  }
}

// A report is held until it is whole; whatever comes after it on the console still comes after
// it: a plain line, a Lua error, another stream's report.
TEST(RepeatedReports, AHeldReportKeepsItsPlace) {
  ErrorLogCapture log;
  StdoutCapture out;
  SetCollapseRepeatedReports(true);
  {
    StreamLockC lock(StreamMutex());
    gErrorStream << "ERROR: first" << LineEnd;
    WriteStreamLine(std::cout, "plain");
    gErrorStream << "ERROR: second" << LineEnd;
    WriteUncountedErrorLine("lua");
    gErrorStream << "ERROR: third" << LineEnd;
    gWarningStream << "WARNING: fourth" << LineEnd;
    ReportError("M", " fifth");
    gErrorStream << "ERROR: sixth, cut off ";
    EndReportFrame();
  }
  SetCollapseRepeatedReports(false);
  EXPECT_EQ(out.Text(),
            "ERROR: first\nplain\nERROR: second\nlua\nERROR: third\nWARNING: fourth\n"
            "ERROR: M\n fifth\nERROR: sixth, cut off ");
}

TEST(RepeatedReports, OffByDefaultWritesEveryCopy) {
  ErrorLogCapture log;
  StdoutCapture out;
  EXPECT_FALSE(GetCollapseRepeatedReports());
  for (int frame = 0; frame < 3; ++frame) {
    ReportWarning("M", " w");
    EndReportFrame();
  }
  EXPECT_EQ(out.Text(), "WARNING: M\n w\nWARNING: M\n w\nWARNING: M\n w\n");
}

// The count line takes the stream's dim colour, like a report's method name.
TEST(RepeatedReports, CountInTheStreamColourOnATerminal) {
  ErrorLogCapture log;
  StdoutCapture out(true);
  SetCollapseRepeatedReports(true);
  ReportWarning("M", " w");
  EndReportFrame();
  out.Clear();
  ReportWarning("M", " w");
  EndReportFrame();
  EndReportFrame();
  SetCollapseRepeatedReports(false);
  EXPECT_EQ(out.Text(), "\x1b[0;33;40m(repeated 1 times)\x1b[0m\n");
}
