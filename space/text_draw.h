#pragma once
// A queue of texts to draw on the screen in named fonts. Spaces and areas fill it; the screen
// pass of the scene creates the fonts from their descriptions here and drains the queue once a
// frame, so a text stays visible only while it is pushed again every frame.
//
// Plain data: no font object lives here, only the descriptions by name.

#include <cstdint>
#include <deque>
#include <map>
#include <string>

// How a named font is made: the face, cell size, weight and the creation flags.
struct FontDescC {
  std::string face;
  int32_t height = 0;
  uint32_t width = 0;
  uint32_t weight = 0;
  uint32_t mipLevels = 1;
  bool italic = false;
  uint32_t charSet = 1;
  uint32_t outputPrecision = 0;
  uint32_t quality = 0;
  uint32_t pitchAndFamily = 0;
};

struct FontEntryC {
  const char* name;
  FontDescC desc;
};

// "default", "small" and "medium", in the order they are created.
extern const FontEntryC kTextFonts[3];

struct TextRectC {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct TextEntryC {
  // Filled in by PushText from the font table; not owning.
  const FontDescC* font = nullptr;
  std::string fontName;
  std::string text;
  // Characters to draw; 0 draws nothing. PushText keeps it within the text.
  int32_t count = 0;
  TextRectC rect;
  float colour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};

class TextDrawC {
 public:
  TextDrawC();
  TextDrawC(const TextDrawC&) = delete;
  TextDrawC& operator=(const TextDrawC&) = delete;

  // Queues a copy with its font filled in; a font name not in the table is reported and the
  // text dropped. Names are case-sensitive.
  void PushText(const TextEntryC& entry);

  bool IsEmpty() const { return queue_.empty(); }
  size_t Size() const { return queue_.size(); }
  // The oldest entry, which the caller removes with PopFront once it has drawn it.
  const TextEntryC& Front() const { return queue_.front(); }
  void PopFront() { queue_.pop_front(); }
  void Clear() { queue_.clear(); }

  const std::map<std::string, FontDescC>& GetFonts() const { return fonts_; }

 private:
  std::map<std::string, FontDescC> fonts_;
  std::deque<TextEntryC> queue_;
};
