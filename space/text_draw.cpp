#include "space/text_draw.h"

#include "foundation/config.h"
#include "foundation/streams.h"

// Face, height, width, weight, mip levels, italic, character set, output precision, quality,
// pitch and family.
const FontEntryC kTextFonts[3] = {
    {"default", {"Arial", 30, 10, 0, 1, false, 1, 0, 0, 0}},
    {"small", {"Consolas", 15, 7, 400, 1, false, 1, 0, 0, 1}},
    {"medium", {"Arial", 22, 8, 700, 1, false, 1, 0, 0, 0}},
};

TextDrawC::TextDrawC() {
  for (const FontEntryC& font : kTextFonts) fonts_.emplace(font.name, font.desc);
}

void TextDrawC::PushText(const TextEntryC& entry) {
  const auto found = fonts_.find(entry.fontName);
  if (found == fonts_.end()) {
    ReportError(VP_METHOD("TextDrawC::PushText"), " could not find font type: ", entry.fontName,
                " in call to TextDrawC::PushText() from function: ", "Render");
    return;
  }
  TextEntryC& queued = queue_.emplace_back(entry);
  queued.font = &found->second;
  // The font would read past the text's end; a negative count has always meant the whole text.
  const auto length = static_cast<int32_t>(queued.text.size());
  if (queued.count < 0 || queued.count > length) queued.count = length;
}
