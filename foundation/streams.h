#pragma once
// The three process-wide message streams. Error and warning items show on the console in their
// colour and are appended to the per-run error log; debug items go only to the log.
//
// Streams are written by the main thread, the area workers and the texture loaders. Each item is
// written under one lock, and a whole report (ReportError/ReportWarning) holds it across its
// items, so reports from different threads never interleave.

#include <ostream>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/config.h"
#include "foundation/vector.h"

// Held by anything that writes several items that must stay together. What the streams write
// while one writer holds it (from the outermost lock to its release) is one report for the
// repeat count below.
std::recursive_mutex& StreamMutex();

class StreamLockC {
 public:
  explicit StreamLockC(std::recursive_mutex& mutex);
  ~StreamLockC();
  StreamLockC(const StreamLockC&) = delete;
  StreamLockC& operator=(const StreamLockC&) = delete;

 private:
  std::recursive_mutex& mutex_;
};

// Ends the report being written (see "Repeated reports" below): the console gets it, or its
// count grows. Under the stream lock.
void EndReport();

using StreamManipulator = std::ostream& (*)(std::ostream&);

// The line end written to any stream (std::endl works as well).
inline std::ostream& LineEnd(std::ostream& out) { return std::endl(out); }

class MessageStreamC {
 public:
  bool nameFlag = false;
  std::ostream* output = nullptr;
  // Given every whole line the stream writes, as the log gets it (under the stream lock, from
  // whichever thread wrote it); null for none. A sink never writes to the streams itself.
  using LineSinkT = void (*)(const std::string& line);
  LineSinkT lineSink = nullptr;

  // One console item of a report held back while repeated reports are collapsed.
  struct HeldItemC {
    bool name = false;
    bool lineEnd = false;
    std::string text;
  };
  // The console side of an item, in the stream's colours; used to replay held items too.
  void WriteConsoleItem(const HeldItemC& item);

 protected:
  MessageStreamC(int colour, int nameColour, bool console)
      : colour_(colour), nameColour_(nameColour), console_(console) {}
  void WriteItem(const std::string& text);
  void WriteLineEnd();

 private:
  // To the console now, or into the report being held.
  void PutConsoleItem(HeldItemC item);

  int colour_;
  int nameColour_;
  bool console_;
  std::string sinkLine_;
};

class ErrorStreamC : public MessageStreamC {
 public:
  ErrorStreamC() : MessageStreamC(12, 4, true) {}
  ErrorStreamC& operator<<(const char* text);
  ErrorStreamC& operator<<(char* text) { return *this << static_cast<const char*>(text); }
  ErrorStreamC& operator<<(const std::string& text);
  ErrorStreamC& operator<<(char c);
  ErrorStreamC& operator<<(bool value);
  ErrorStreamC& operator<<(int value);
  ErrorStreamC& operator<<(unsigned int value);
  ErrorStreamC& operator<<(long value);
  ErrorStreamC& operator<<(unsigned long value);
  ErrorStreamC& operator<<(float value);
  ErrorStreamC& operator<<(double value);
  ErrorStreamC& operator<<(const Vector2& value);
  ErrorStreamC& operator<<(StreamManipulator manipulator);
};

class WarningStreamC : public MessageStreamC {
 public:
  WarningStreamC() : MessageStreamC(14, 6, true) {}
  WarningStreamC& operator<<(const char* text);
  WarningStreamC& operator<<(const std::string& text);
  WarningStreamC& operator<<(int value);
  WarningStreamC& operator<<(long value);
  WarningStreamC& operator<<(unsigned int value);
  WarningStreamC& operator<<(unsigned long value);
  WarningStreamC& operator<<(float value);
  WarningStreamC& operator<<(double value);
  WarningStreamC& operator<<(const Vector2& value);
  WarningStreamC& operator<<(StreamManipulator manipulator);
};

class DebugStreamC : public MessageStreamC {
 public:
  DebugStreamC() : MessageStreamC(7, 7, false) {}
  DebugStreamC& operator<<(const char* text);
  DebugStreamC& operator<<(const std::string& text);
  DebugStreamC& operator<<(int value);
  DebugStreamC& operator<<(unsigned int value);
  DebugStreamC& operator<<(StreamManipulator manipulator);
};

extern ErrorStreamC gErrorStream;
extern WarningStreamC gWarningStream;
extern DebugStreamC gDebugStream;

// Value formatting shared by the streams and the log: plain decimal, six significant digits for
// floating-point values, bool as 1 or 0, a Vector2 as "x y ".
std::string FormatStreamValue(double value);
std::string FormatStreamValue(const Vector2& value);

// The report convention: prefix, method name in the dim colour, line end, then the message items
// and a final line end, all under one lock.
template <class Stream, class... Items>
void WriteReport(Stream& stream, const char* prefix, const char* method, const Items&... items) {
  StreamLockC lock(StreamMutex());
  EndReport();  // what the caller wrote before under its own lock is a report of its own
  stream << prefix;
  stream.nameFlag = true;
  stream << method;
  stream.nameFlag = false;
  stream << LineEnd;
  (stream << ... << items);
  stream << LineEnd;
  EndReport();
}

// ---- Repeated reports ----------------------------------------------------------------------
// A report made every frame (a wrong font name, a missing texture) buries every other line of
// the console. With collapsing on (the game's "collapseRepeatedReports"; off by default), a
// report whose whole text was already written in the frame before is not written again on the
// console but counted; in the first frame without it one line "(repeated N times)" says how many
// copies were left out, after the report's text again when other engine output came between.
// Copies within the frame that first shows a report are all written, and the error log keeps
// every copy.
//
// A report is whatever the error or the warning stream writes, however it was written, and it is
// whole at its last line end once no writer holds the stream lock: one ReportError or
// ReportWarning, one WriteErrorLine, one line written item by item, or every line a writer wrote
// while holding the lock. It also ends where another stream, an uncounted line or a line of
// standard output written through the lock comes between, and at the end of the frame. Lua errors
// and the lines scripts print are never collapsed (UncountedLinesC).
void SetCollapseRepeatedReports(bool on);
bool GetCollapseRepeatedReports();
// Ends the current frame for the repeat count; the main loop calls it after every frame.
void EndReportFrame();
// Writes the count of every repeat still running (at shut-down, or when collapsing goes off).
void FlushRepeatedReports();

// While alive, what the streams write is written at once and never counted: a Lua error, or a
// line a script prints, is the game's own and each copy means something. Holds the stream lock.
class UncountedLinesC {
 public:
  UncountedLinesC();
  ~UncountedLinesC();
  UncountedLinesC(const UncountedLinesC&) = delete;
  UncountedLinesC& operator=(const UncountedLinesC&) = delete;

 private:
  StreamLockC lock_;
};

template <class... Items>
void ReportError(const char* method, const Items&... items) {
  WriteReport(gErrorStream, "ERROR: ", method, items...);
}

template <class... Items>
void ReportWarning(const char* method, const Items&... items) {
  WriteReport(gWarningStream, "WARNING: ", method, items...);
}

// Error log.
void AppendToErrorLog(const std::string& text);
void AppendToErrorLog(const char* text);
void AppendToErrorLog(unsigned int value);
void AppendToErrorLog(long value);
void AppendToErrorLog(int value);
void AppendToErrorLog(float value);
void AppendToErrorLog(double value);
void AppendToErrorLog(bool value);
void AppendToErrorLog(char value);
void AppendToErrorLog(unsigned long value);
void AppendToErrorLog(const Vector2& value);
const std::string& ErrorLogPath();

// Console binding and colours.
void AttachStdoutToConsole();
void AttachStdinToConsole();
void SetConsoleColor(bool foregroundRed, bool foregroundGreen, bool foregroundBlue,
                     bool foregroundIntensity, bool backgroundIntensity, bool backgroundRed,
                     bool backgroundGreen, bool backgroundBlue);
void SetErrorColour(const MessageStreamC& stream);
void SetWarningColour(const MessageStreamC& stream);
void ResetConsoleColour();
void ReportAttributeFailure();
