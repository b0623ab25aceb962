#include "app/error_overlay.h"

#include <algorithm>

#include "foundation/streams.h"
#include "host/input_driver.h"
#include "space/text_draw.h"

namespace {

// An error begins a new entry; the lines after it (the message of a report, the value of a Lua
// error) belong to it. A failed Lua call writes its kind ("run error") before the value; a value
// raised elsewhere comes alone.
const char* const kLuaKindLines[] = {"run error", "memory error",
                                     "yo dawg I heard you like errors so I put an error in your "
                                     "error handler"};
const char* const kLuaValueLine = "-LUA ERROR-";

bool IsLuaKindLine(const std::string& line) {
  for (const char* kind : kLuaKindLines)
    if (line == kind) return true;
  return false;
}

bool StartsEntry(const std::string& line, const std::string& pending) {
  if (line.rfind(kLuaValueLine, 0) == 0) return !IsLuaKindLine(pending);
  if (IsLuaKindLine(line)) return true;
  for (const char* start : {"ERROR", "PANIC"})
    if (line.rfind(start, 0) == 0) return true;
  return false;
}

// Enough for every error a broken script makes at once; older distinct entries give way.
constexpr size_t kMaxEntries = 64;
constexpr int kMargin = 8;
constexpr int kLineHeight = 18;  // the "small" font's line, rounded up
constexpr int kCharWidth = 8;    // the "small" font is monospaced: every character's advance

void SinkLine(const std::string& line) { GetErrorOverlay().AddLine(line); }

int LineCount(const std::string& text) {
  return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// An entry as the screen shows it: with its count on its first line, at most `rows` lines of at
// most `columns` characters. A line cut short ends in "..."; lines left out are counted on the
// last. Only what is shown is copied, so a message of megabytes costs no more than a screenful.
std::string ShownEntry(const ErrorOverlayC::EntryC& entry, size_t rows, size_t columns) {
  const std::string& text = entry.text;
  std::string shown;
  size_t at = 0;
  for (size_t row = 0; row < rows && at <= text.size(); ++row) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string count =
        row == 0 && entry.count > 1 ? " (x" + std::to_string(entry.count) + ")" : "";
    std::string line;
    if (row + 1 == rows && end < text.size()) {
      const auto more =
          1 + std::count(text.begin() + static_cast<std::ptrdiff_t>(end), text.end(), '\n');
      line = "... (" + std::to_string(more) + " more lines in the error log)";
    } else {
      line = text.substr(at, std::min(end - at, columns + 1));
    }
    const size_t width = columns > count.size() ? columns - count.size() : 0;
    if (line.size() > width) line = line.substr(0, width > 3 ? width - 3 : 0) + "...";
    shown += (row == 0 ? "" : "\n") + line + count;
    at = end + 1;
  }
  return shown;
}

}  // namespace

void ErrorOverlayC::AddLine(const std::string& line) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (StartsEntry(line, pending_)) {
    EndPendingEntry();
    pending_ = line;
  } else if (!pending_.empty()) {
    pending_ += "\n" + line;
  }
}

void ErrorOverlayC::EndPendingEntry() {
  if (pending_.empty()) return;
  ++revision_;
  auto same = std::find_if(entries_.begin(), entries_.end(),
                           [&](const EntryC& entry) { return entry.text == pending_; });
  if (same != entries_.end()) {
    ++same->count;
  } else {
    if (entries_.size() == kMaxEntries) entries_.erase(entries_.begin());
    entries_.push_back({pending_, 1});
  }
  pending_.clear();
}

void ErrorOverlayC::Close() {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.clear();
  pending_.clear();
  ++revision_;
}

bool ErrorOverlayC::IsOpen() {
  std::lock_guard<std::mutex> lock(mutex_);
  return !entries_.empty() || !pending_.empty();
}

std::vector<ErrorOverlayC::EntryC> ErrorOverlayC::Entries() {
  std::lock_guard<std::mutex> lock(mutex_);
  EndPendingEntry();
  return entries_;
}

void ErrorOverlayC::QueueTexts(TextDrawC& texts, int screenWidth, int screenHeight) {
  std::string text;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    EndPendingEntry();
    if (entries_.empty()) return;
    if (shown_.revision != revision_ || shown_.screenWidth != screenWidth ||
        shown_.screenHeight != screenHeight)
      shown_ = {revision_, screenWidth, screenHeight, ComposeText(screenWidth, screenHeight)};
    text = shown_.text;
  }
  TextEntryC line;
  line.fontName = "small";
  line.text = std::move(text);
  line.count = static_cast<int32_t>(line.text.size());
  line.rect = {kMargin, kMargin, screenWidth - kMargin, screenHeight - kMargin};
  line.colour[0] = 1.0f;
  line.colour[1] = 0.35f;
  line.colour[2] = 0.3f;
  line.colour[3] = 1.0f;
  texts.PushText(line);
}

std::string ErrorOverlayC::ComposeText(int screenWidth, int screenHeight) const {
  // Newest last: take entries from the newest back while they fit, then write them oldest first.
  const int room = std::max(1, (screenHeight - 2 * kMargin) / kLineHeight - 1);
  const size_t columns = static_cast<size_t>(std::max(4, (screenWidth - 2 * kMargin) / kCharWidth));
  std::vector<std::string> shown;
  int used = 0;
  for (size_t i = entries_.size(); i > 0; --i) {
    std::string entry = ShownEntry(entries_[i - 1], static_cast<size_t>(room), columns);
    used += LineCount(entry);
    if (used > room && !shown.empty()) break;
    shown.push_back(std::move(entry));
  }
  std::string text = "Errors (F6 closes)";
  for (auto entry = shown.rbegin(); entry != shown.rend(); ++entry) text += "\n" + *entry;
  return text;
}

ErrorOverlayC& GetErrorOverlay() {
  static ErrorOverlayC overlay;
  return overlay;
}

void SetErrorOverlayEnabled(bool on) {
  StreamLockC lock(StreamMutex());
  gErrorStream.lineSink = on ? &SinkLine : nullptr;
  if (!on) GetErrorOverlay().Close();
}

bool GetErrorOverlayEnabled() {
  StreamLockC lock(StreamMutex());
  return gErrorStream.lineSink == &SinkLine;
}

void RunErrorOverlay(InputDriverC& input, TextDrawC* texts, int screenWidth, int screenHeight) {
  if (!GetErrorOverlayEnabled()) return;
  if (input.WasKeyPressed(kCloseErrorsKey)) GetErrorOverlay().Close();
  if (texts != nullptr) GetErrorOverlay().QueueTexts(*texts, screenWidth, screenHeight);
}
