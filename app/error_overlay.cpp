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

void SinkLine(const std::string& line) { GetErrorOverlay().AddLine(line); }

int LineCount(const std::string& text) {
  return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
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
  const std::vector<EntryC> entries = Entries();
  if (entries.empty()) return;
  // Newest last: take entries from the newest back while they fit, then write them oldest first.
  const int room = std::max(1, (screenHeight - 2 * kMargin) / kLineHeight - 1);
  int used = 0;
  size_t first = entries.size();
  while (first > 0 && used + LineCount(entries[first - 1].text) <= room) {
    used += LineCount(entries[first - 1].text);
    --first;
  }
  if (first == entries.size()) first = entries.size() - 1;  // one entry longer than the screen
  std::string text = "Errors (F6 closes)";
  for (size_t i = first; i < entries.size(); ++i) {
    std::string entry = entries[i].text;
    if (entries[i].count > 1) {
      const size_t end = entry.find('\n');
      entry.insert(end == std::string::npos ? entry.size() : end,
                   " (x" + std::to_string(entries[i].count) + ")");
    }
    text += "\n" + entry;
  }
  TextEntryC line;
  line.fontName = "small";
  line.text = text;
  line.count = static_cast<int32_t>(text.size());
  line.rect = {kMargin, kMargin, screenWidth - kMargin, screenHeight - kMargin};
  line.colour[0] = 1.0f;
  line.colour[1] = 0.35f;
  line.colour[2] = 0.3f;
  line.colour[3] = 1.0f;
  texts.PushText(line);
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
