#include "foundation/streams.h"

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <map>
#include <sstream>

#include "foundation/date_time.h"
#include "platform/os/console.h"

ErrorStreamC gErrorStream;
WarningStreamC gWarningStream;
DebugStreamC gDebugStream;

std::recursive_mutex& StreamMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

namespace {

template <class T>
std::string Format(const T& value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

bool SetAttribute(unsigned short attribute) {
  if (os::SetConsoleTextAttribute(attribute)) return true;
  ReportAttributeFailure();
  return false;
}

}  // namespace

std::string FormatStreamValue(double value) { return Format(value); }

std::string FormatStreamValue(const Vector2& value) {
  return Format(static_cast<double>(value.x)) + " " + Format(static_cast<double>(value.y)) + " ";
}

void MessageStreamC::WriteItem(const std::string& text) {
  StreamLockC lock(StreamMutex());
  if (output == nullptr) {
    std::cout << "ERROR: attempt to output to bad error stream" << std::endl;
  } else if (console_) {
    PutConsoleItem({nameFlag, false, text});
  }
  if (lineSink != nullptr) sinkLine_ += text;
  AppendToErrorLog(text);
}

void MessageStreamC::WriteLineEnd() {
  StreamLockC lock(StreamMutex());
  if (output != nullptr && console_) PutConsoleItem({false, true, {}});
  if (lineSink != nullptr) {
    std::string line;
    line.swap(sinkLine_);
    lineSink(line);
  }
  AppendToErrorLog("\n");
}

// The per-type inserters differ only in how the value becomes text.
#define VP_STREAM_INSERTER(Stream, Type, expr) \
  Stream& Stream::operator<<(Type value) {     \
    WriteItem(expr);                           \
    return *this;                              \
  }

VP_STREAM_INSERTER(ErrorStreamC, const char*, value ? value : "")
VP_STREAM_INSERTER(ErrorStreamC, const std::string&, value)
VP_STREAM_INSERTER(ErrorStreamC, char, std::string(1, value))
VP_STREAM_INSERTER(ErrorStreamC, bool, value ? "1" : "0")
VP_STREAM_INSERTER(ErrorStreamC, int, Format(value))
VP_STREAM_INSERTER(ErrorStreamC, unsigned int, Format(value))
VP_STREAM_INSERTER(ErrorStreamC, long, Format(value))
VP_STREAM_INSERTER(ErrorStreamC, unsigned long, Format(value))
VP_STREAM_INSERTER(ErrorStreamC, float, Format(value))
VP_STREAM_INSERTER(ErrorStreamC, double, Format(value))
VP_STREAM_INSERTER(ErrorStreamC, const Vector2&, FormatStreamValue(value))

VP_STREAM_INSERTER(WarningStreamC, const char*, value ? value : "")
VP_STREAM_INSERTER(WarningStreamC, const std::string&, value)
VP_STREAM_INSERTER(WarningStreamC, int, Format(value))
VP_STREAM_INSERTER(WarningStreamC, long, Format(value))
VP_STREAM_INSERTER(WarningStreamC, unsigned int, Format(value))
VP_STREAM_INSERTER(WarningStreamC, unsigned long, Format(value))
VP_STREAM_INSERTER(WarningStreamC, float, Format(value))
VP_STREAM_INSERTER(WarningStreamC, double, Format(value))
VP_STREAM_INSERTER(WarningStreamC, const Vector2&, FormatStreamValue(value))

VP_STREAM_INSERTER(DebugStreamC, const char*, value ? value : "")
VP_STREAM_INSERTER(DebugStreamC, const std::string&, value)
VP_STREAM_INSERTER(DebugStreamC, int, Format(value))
VP_STREAM_INSERTER(DebugStreamC, unsigned int, Format(value))

#undef VP_STREAM_INSERTER

// Any manipulator ends the line: it is the only one the engine writes.
ErrorStreamC& ErrorStreamC::operator<<(StreamManipulator) {
  WriteLineEnd();
  return *this;
}
WarningStreamC& WarningStreamC::operator<<(StreamManipulator) {
  WriteLineEnd();
  return *this;
}
DebugStreamC& DebugStreamC::operator<<(StreamManipulator) {
  WriteLineEnd();
  return *this;
}

// ---- Repeated reports ------------------------------------------------------------------------

namespace {

// One report text seen in the last two frames. A run of copies begins in `firstFrame`; copies in
// later frames are counted in `left` instead of written.
struct RepeatC {
  std::uint64_t firstFrame = 0;
  std::uint64_t lastFrame = 0;
  unsigned long left = 0;
  std::uint64_t consoleMark = 0;  // the console count just after the report was written
  std::vector<MessageStreamC::HeldItemC> items;
};

struct RepeatStateC {
  bool on = false;
  std::uint64_t frame = 0;
  std::uint64_t consoleWrites = 0;  // every console item of the three streams
  std::map<std::pair<MessageStreamC*, std::string>, RepeatC> repeats;
  // The report being written while collapsing is on: its stream and its console items so far.
  MessageStreamC* openStream = nullptr;
  std::vector<MessageStreamC::HeldItemC> open;
  // Stream locks alive and UncountedLinesC alive, both only ever on the thread that holds the
  // stream mutex.
  int lockDepth = 0;
  int uncounted = 0;
};

// Never destroyed: every stream lock reads it, and a static object's destructor may still write
// a report at exit.
RepeatStateC& Repeats() {
  static RepeatStateC& state = *new RepeatStateC;
  return state;
}

std::string JoinedText(const std::vector<MessageStreamC::HeldItemC>& items) {
  std::string text;
  for (const auto& item : items) text += item.lineEnd ? std::string("\n") : item.text;
  return text;
}

void WriteRepeatCount(MessageStreamC& stream, RepeatC& repeat) {
  if (repeat.left == 0 || stream.output == nullptr) return;
  // Next to its report the count needs no more; after other lines the report comes again.
  if (Repeats().consoleWrites != repeat.consoleMark)
    for (const auto& item : repeat.items) stream.WriteConsoleItem(item);
  stream.WriteConsoleItem({true, false, "(repeated " + Format(repeat.left) + " times)"});
  stream.WriteConsoleItem({false, true, {}});
}

}  // namespace

StreamLockC::StreamLockC(std::recursive_mutex& mutex) : mutex_(mutex) {
  mutex_.lock();
  ++Repeats().lockDepth;
}

StreamLockC::~StreamLockC() {
  RepeatStateC& state = Repeats();
  // The outermost writer is done; a report cut off mid-line waits for the rest of its line,
  // which a writer that takes the lock for each item writes next.
  if (state.lockDepth == 1 && !state.open.empty() && state.open.back().lineEnd) EndReport();
  --state.lockDepth;
  mutex_.unlock();
}

UncountedLinesC::UncountedLinesC() : lock_(StreamMutex()) {
  EndReport();
  ++Repeats().uncounted;
}

UncountedLinesC::~UncountedLinesC() { --Repeats().uncounted; }

void MessageStreamC::PutConsoleItem(HeldItemC item) {
  RepeatStateC& state = Repeats();
  // One report is of one stream; what another stream writes meanwhile is another report.
  if (state.openStream != nullptr && state.openStream != this) EndReport();
  if (state.on && state.uncounted == 0) {
    state.openStream = this;
    state.open.push_back(std::move(item));
  } else {
    WriteConsoleItem(item);
  }
}

void MessageStreamC::WriteConsoleItem(const HeldItemC& item) {
  ++Repeats().consoleWrites;
  if (item.lineEnd) {
    *output << std::endl;
    return;
  }
  SetAttribute(static_cast<unsigned short>(item.name ? nameColour_ : colour_));
  *output << item.text;
  ResetConsoleColour();
}

void EndReport() {
  StreamLockC lock(StreamMutex());
  RepeatStateC& state = Repeats();
  if (state.openStream == nullptr) return;
  MessageStreamC& stream = *state.openStream;
  std::vector<MessageStreamC::HeldItemC> items;
  items.swap(state.open);
  state.openStream = nullptr;
  auto [entry, isNew] = state.repeats.try_emplace({&stream, JoinedText(items)});
  RepeatC& repeat = entry->second;
  if (isNew || repeat.firstFrame == state.frame) {
    for (const auto& item : items) stream.WriteConsoleItem(item);
    if (isNew) repeat = {state.frame, state.frame, 0, 0, std::move(items)};
    repeat.consoleMark = state.consoleWrites;
  } else {
    ++repeat.left;
    repeat.lastFrame = state.frame;
  }
}

void SetCollapseRepeatedReports(bool on) {
  StreamLockC lock(StreamMutex());
  if (!on) FlushRepeatedReports();
  Repeats().on = on;
}

bool GetCollapseRepeatedReports() {
  StreamLockC lock(StreamMutex());
  return Repeats().on;
}

void EndReportFrame() {
  StreamLockC lock(StreamMutex());
  EndReport();
  RepeatStateC& state = Repeats();
  for (auto it = state.repeats.begin(); it != state.repeats.end();) {
    if (it->second.lastFrame == state.frame) {
      ++it;
      continue;
    }
    WriteRepeatCount(*it->first.first, it->second);
    it = state.repeats.erase(it);
  }
  ++state.frame;
}

void FlushRepeatedReports() {
  StreamLockC lock(StreamMutex());
  EndReport();
  RepeatStateC& state = Repeats();
  for (auto& [key, repeat] : state.repeats) WriteRepeatCount(*key.first, repeat);
  state.repeats.clear();
}

// ---- Error log -------------------------------------------------------------------------------

namespace {
std::string& LogPathStorage() {
  static std::string path = MakeErrorLogPath();
  return path;
}
// Built during static initialisation, as the run's start time.
const bool gLogPathBuilt = !LogPathStorage().empty();
}  // namespace

const std::string& ErrorLogPath() {
  (void)gLogPathBuilt;
  return LogPathStorage();
}

void ResetErrorLogPath() {
  StreamLockC lock(StreamMutex());
  LogPathStorage() = MakeErrorLogPath();
}

void AppendToErrorLog(const std::string& text) {
  StreamLockC lock(StreamMutex());
  // The folder is never created: without it the run simply keeps no log.
  std::FILE* file = std::fopen(ErrorLogPath().c_str(), "a");
  if (file == nullptr) return;
  std::fputs(text.c_str(), file);
  std::fclose(file);
}

void AppendToErrorLog(const char* text) { AppendToErrorLog(std::string(text ? text : "")); }
void AppendToErrorLog(unsigned int value) { AppendToErrorLog(Format(value)); }
void AppendToErrorLog(long value) { AppendToErrorLog(Format(value)); }
void AppendToErrorLog(int value) { AppendToErrorLog(Format(value)); }
void AppendToErrorLog(float value) { AppendToErrorLog(Format(value)); }
void AppendToErrorLog(double value) { AppendToErrorLog(Format(value)); }
void AppendToErrorLog(bool value) { AppendToErrorLog(std::string(value ? "1" : "0")); }
void AppendToErrorLog(char value) { AppendToErrorLog(std::string(1, value)); }
void AppendToErrorLog(unsigned long value) { AppendToErrorLog(Format(value)); }
void AppendToErrorLog(const Vector2& value) { AppendToErrorLog(FormatStreamValue(value)); }

// ---- Console ---------------------------------------------------------------------------------

void AttachStdoutToConsole() {
  // Standard output already is the console here; the streams start writing to it. Redirected to
  // a file or a pipe, the C library would hold it in blocks and a crash or a kill would lose the
  // last lines: what goes through std::cout is flushed after every item, and what is written to
  // the C stream directly (Lua's io.write, printf) at every line end.
  std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
  std::cout.setf(std::ios::unitbuf);
  gErrorStream.output = &std::cout;
  gWarningStream.output = &std::cout;
  gDebugStream.output = &std::cout;
}

void AttachStdinToConsole() { std::setvbuf(stdin, nullptr, _IONBF, 0); }

void SetConsoleColor(bool foregroundRed, bool foregroundGreen, bool foregroundBlue,
                     bool foregroundIntensity, bool backgroundIntensity, bool backgroundRed,
                     bool backgroundGreen, bool backgroundBlue) {
  unsigned short attribute = (foregroundRed ? 4 : 0) | (foregroundGreen ? 2 : 0) |
                             (foregroundBlue ? 1 : 0) | (foregroundIntensity ? 8 : 0) |
                             (backgroundIntensity ? 0x80 : 0) | (backgroundRed ? 0x40 : 0) |
                             (backgroundGreen ? 0x20 : 0) | (backgroundBlue ? 0x10 : 0);
  SetAttribute(attribute);
}

void SetErrorColour(const MessageStreamC& stream) { SetAttribute(stream.nameFlag ? 4 : 12); }
void SetWarningColour(const MessageStreamC& stream) { SetAttribute(stream.nameFlag ? 6 : 14); }
void ResetConsoleColour() { SetAttribute(7); }

void ReportAttributeFailure() { std::cout << "FAILED TO SET ATTRIBUTES" << std::endl; }
