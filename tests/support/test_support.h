#pragma once
// Fixtures shared by the whole suite.

#include <filesystem>
#include <sstream>
#include <string>

#include "foundation/date_time.h"

namespace vptest {

// Captures everything written to std::cout (the console) while alive. The message streams are
// attached to the console for the duration, and colour escapes are off unless asked for.
class StdoutCapture {
 public:
  explicit StdoutCapture(bool asTerminal = false);
  ~StdoutCapture();
  StdoutCapture(const StdoutCapture&) = delete;
  StdoutCapture& operator=(const StdoutCapture&) = delete;
  std::string Text() const { return buffer_.str(); }
  void Clear() { buffer_.str(""); }

 private:
  std::ostringstream buffer_;
  std::streambuf* saved_;
};

// Makes a fresh temporary directory the working directory while alive, then removes it.
class TempWorkDir {
 public:
  TempWorkDir();
  ~TempWorkDir();
  TempWorkDir(const TempWorkDir&) = delete;
  TempWorkDir& operator=(const TempWorkDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  // Writes a file below the directory (folders created as needed).
  void WriteFile(const std::string& relative, const std::string& contents) const;

 private:
  std::filesystem::path path_;
  std::filesystem::path saved_;
};

// The files a world reads from its working directory: the configuration, the domain start-up
// script, the area build file, and one area file naming its extension type and its script (with
// the folders "Tmp", "Home" and "Chunks").
struct WorldProjectC {
  std::string config;
  std::string domain;
  std::string build;
  std::string areaFile;  // relative path of the area file
  std::string extType;
  std::string areaScript;  // the area file's "file" entry, written as given
  std::string areaScriptText;
};
// Writes the project's files into the directory (the area script at areaScript with '\' as '/').
void WriteWorldProject(const TempWorkDir& dir, const WorldProjectC& project);

// A clock that always reads the given moment; restores the real clock when destroyed.
class FixedClock {
 public:
  explicit FixedClock(const LocalClockReadingC& reading);
  ~FixedClock();
  static LocalClockReadingC Thursday5Jan2012();  // 09:04:33 on Thursday 5 January 2012

 private:
  LocalClockFn saved_;
};

// A temporary working directory with an "Engine Error Logs" folder and a fixed clock, so the
// run's error log is a known file that tests can read.
class ErrorLogCapture {
 public:
  ErrorLogCapture();
  ~ErrorLogCapture();
  std::string Text() const;
  std::string Path() const;

 private:
  TempWorkDir dir_;
  FixedClock clock_;
};

std::string ReadFile(const std::filesystem::path& path);

}  // namespace vptest
