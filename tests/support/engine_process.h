#pragma once
// The built executable as a child process, run in a temporary copy of the sample project with
// SDL's offscreen driver; standard output and standard error go together to "run_output.txt".

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace vptest {

// How long a test waits for the engine to print a line, to show something or to end. Only a
// failing test waits that long; a loaded machine (CI beside other jobs) takes a minute to start
// the engine at worst, so the deadline is for a process that will never get there. It stays well
// under ctest's 300 s for a test, so a failure is told by the test rather than cut off.
inline constexpr std::chrono::seconds kEngineLimit{120};
// For a run whose own work takes hundreds of drawn frames: six times slower on a loaded machine
// than on a quiet one, it still ends before ctest's 300 s.
inline constexpr std::chrono::seconds kLongRunLimit{280};

struct RunResult {
  int exitCode = -1;      // -1 when the process did not exit by itself
  int endedBySignal = 0;  // the signal that ended it, or 0
  std::string output;
};

class EngineProcessC {
 public:
  EngineProcessC() = default;
  EngineProcessC(const EngineProcessC&) = delete;
  EngineProcessC& operator=(const EngineProcessC&) = delete;
  // Kills a process that is still running.
  ~EngineProcessC();

  // Starts the engine in the current directory with `arguments` on its command line. Entries of
  // `extraEnvironment` replace inherited ones of the same name. With `output` (a descriptor) the
  // engine writes there instead of to "run_output.txt".
  bool Start(const std::vector<std::string>& extraEnvironment,
             const std::vector<std::string>& arguments = {}, int output = -1);
  pid_t Pid() const { return pid_; }
  std::string Output() const;
  // Waits until `done(output)` holds; false when the process ends or time runs out first.
  bool WaitUntil(const std::function<bool(const std::string& output)>& done,
                 std::chrono::seconds limit = kEngineLimit);
  // Waits until the output holds `text`.
  bool WaitForOutput(const std::string& text, std::chrono::seconds limit = kEngineLimit);
  // Whether the process has ended (it is left for Wait to reap).
  bool Ended() const;
  // Waits for the process to end; one that outlives the limit is killed and fails the test.
  RunResult Wait(std::chrono::seconds limit = kEngineLimit);
  // Sends `signalNumber` (SIGTERM: the end through shut-down) and waits for the end.
  RunResult End(int signalNumber = SIGTERM);

 private:
  pid_t pid_ = -1;
};

// Starts the engine and waits for it to end.
RunResult RunEngine(const std::vector<std::string>& extraEnvironment,
                    const std::vector<std::string>& arguments = {});

bool Contains(const std::string& text, const std::string& part);
// How often `part` stands in `text`.
int CountOf(const std::string& text, const std::string& part);

// Each test runs in its own copy of the sample project.
class EngineRunTest : public ::testing::Test {
 protected:
  void SetUp() override;
  TempWorkDir dir_;
};

}  // namespace vptest
