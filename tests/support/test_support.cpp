/*
 * Implements the suite's shared fixtures as scope guards: each constructor swaps in a test value
 * (std::cout's buffer, the working directory, the local clock) and its destructor puts the saved
 * one back. ErrorLogCapture combines two of them. Its TempWorkDir member is built before its
 * FixedClock, so the working directory and the fixed reading are both in place when its
 * constructor body calls ResetErrorLogPath. WriteWorldProject and ReadFile are plain helpers that
 * write and read whole files in binary mode.
 */
#include "tests/support/test_support.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <stdexcept>

#include "foundation/streams.h"
#include "platform/os/console.h"

namespace vptest {

// saved_ is initialised from buffer_, so buffer_ has to be declared before saved_, as it is;
// otherwise std::cout would be handed the buffer of a stream not yet built.
StdoutCapture::StdoutCapture(bool asTerminal) : saved_(std::cout.rdbuf(buffer_.rdbuf())) {
  os::ForceStdoutTerminal(asTerminal);
  AttachStdoutToConsole();
}

StdoutCapture::~StdoutCapture() {
  std::cout.rdbuf(saved_);
  os::ForceStdoutTerminal(std::nullopt);
}

TempWorkDir::TempWorkDir() : saved_(std::filesystem::current_path()) {
  // mkdtemp replaces the six X's in place, so this string itself becomes the new directory's path;
  // data() gives it the writable buffer it needs.
  std::string pattern = (std::filesystem::temp_directory_path() / "vorpane-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  std::filesystem::current_path(path_);
}

TempWorkDir::~TempWorkDir() {
  // Errors are swallowed because a destructor must not throw, and the saved directory may be gone
  // by now.
  std::error_code ignored;
  std::filesystem::current_path(saved_, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void TempWorkDir::WriteFile(const std::string& relative, const std::string& contents) const {
  const std::filesystem::path file = path_ / relative;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out << contents;
}

void WriteWorldProject(const TempWorkDir& dir, const WorldProjectC& project) {
  dir.WriteFile("Config.lua", project.config);
  dir.WriteFile("Scripts/src/Domain/Domain_Startup.lua", project.domain);
  dir.WriteFile("Build.lua", project.build);
  std::string escaped;
  // The value goes inside a single-quoted Lua string, so each backslash is doubled: a\b is written
  // as a\\b and reads back as a\b.
  for (char c : project.areaScript) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
  dir.WriteFile(project.areaFile, "extType = '" + project.extType + "'\nfile = '" + escaped +
                                      "'\ntempFolder = 'Tmp'\nhomeFolder = 'Home'\n"
                                      "chunksFolder = 'Chunks'\n");
  std::string scriptPath = project.areaScript;
  // The script file itself is written at a forward-slash path, so a\b.lua lands at a/b.lua.
  for (char& c : scriptPath) c = c == '\\' ? '/' : c;
  dir.WriteFile(scriptPath, project.areaScriptText);
}

FixedClock::FixedClock(const LocalClockReadingC& reading) {
  // The reading lives in a function-local static because the lambda handed to SetLocalClock
  // captures nothing; a second FixedClock overwrites it for both clocks.
  static LocalClockReadingC fixed;
  fixed = reading;
  saved_ = SetLocalClock([] { return fixed; });
}

FixedClock::~FixedClock() { SetLocalClock(saved_); }

LocalClockReadingC FixedClock::Thursday5Jan2012() {
  LocalClockReadingC reading;
  reading.year = 2012;
  reading.month = 1;
  reading.day = 5;
  reading.dayOfWeek = 4;
  reading.hour = 9;
  reading.minute = 4;
  reading.second = 33;
  return reading;
}

ErrorLogCapture::ErrorLogCapture() : clock_(FixedClock::Thursday5Jan2012()) {
  // dir_ is already the working directory here, because members are built before the body runs.
  std::filesystem::create_directory(dir_.Path() / "Engine Error Logs");
  ResetErrorLogPath();
}

ErrorLogCapture::~ErrorLogCapture() { ResetErrorLogPath(); }

// The log path is joined onto the temporary directory, which is the working directory, so tests
// can read the file at a full path.
std::string ErrorLogCapture::Path() const { return (dir_.Path() / ErrorLogPath()).string(); }

std::string ErrorLogCapture::Text() const { return ReadFile(Path()); }

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace vptest
