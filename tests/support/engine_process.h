#pragma once
// The built executable as a child process, run in a temporary copy of the sample project with
// SDL's offscreen driver; standard output and standard error go together to "run_output.txt".

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace vptest {

struct RunResult {
  int exitCode = -1;  // -1 when the process did not exit by itself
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
  // `extraEnvironment` replace inherited ones of the same name.
  bool Start(const std::vector<std::string>& extraEnvironment,
             const std::vector<std::string>& arguments = {});
  pid_t Pid() const { return pid_; }
  std::string Output() const;
  // Waits until the output holds `text`; false when the process ends or time runs out first.
  bool WaitForOutput(const std::string& text, std::chrono::seconds limit);
  // Waits for the process to end; one that outlives the limit is killed and fails the test.
  RunResult Wait(std::chrono::seconds limit);

 private:
  pid_t pid_ = -1;
};

// Starts the engine and waits at most a minute for it to end.
RunResult RunEngine(const std::vector<std::string>& extraEnvironment,
                    const std::vector<std::string>& arguments = {});

bool Contains(const std::string& text, const std::string& part);

// Each test runs in its own copy of the sample project.
class EngineRunTest : public ::testing::Test {
 protected:
  void SetUp() override;
  TempWorkDir dir_;
};

}  // namespace vptest
