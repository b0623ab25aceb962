// On-screen text: drawn in the screen pass onto the back buffer, after the frame, so texts stay
// sharp at screen resolution and untouched by the frame's lighting and post effects.

#include "scene/screen_text.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "foundation/config.h"
#include "foundation/streams.h"
#include "foundation/unique_id.h"
#include "graphics/pixel_buffer.h"
#include "platform/fx/font.h"
#include "scene/render_resources.h"
#include "scene/render_values_internal.h"

namespace {

// Format code stored on the atlas. It matches the one-channel kR8UNorm texture made below and the
// R8 code of the render-target table.
constexpr int kR8FormatCode = 8;

// One font's glyph atlas as a texture shaders read.
class GlyphAtlasTextureC : public DX10PixelBufferC {
 public:
  // A static-texture buffer with a fresh unique id; it has no GPU texture until Create succeeds.
  GlyphAtlasTextureC() : DX10PixelBufferC(kStaticTexture, GetNewUniqueId(0)) {}
  std::string GetDescription() const override { return "glyph atlas: " + name; }

  // The texture is immutable, so the pixels must be supplied at creation: the atlas is uploaded
  // once from the font, with a row pitch of AtlasWidth because each texel is one byte. Returns
  // false when there is no device, when texture creation fails, or when no shader view results.
  // name, size and format are set only after the texture exists.
  bool Create(const fx::Font& font) {
    gpu::Device* device = GetDx10Device();
    if (device == nullptr) return false;
    gpu::TextureDesc desc;
    desc.width = font.AtlasWidth();
    desc.height = font.AtlasHeight();
    desc.format = gpu::Format::kR8UNorm;
    desc.usage = gpu::Usage::kImmutable;
    desc.bindFlags = gpu::kBindShaderResource;
    gpu::ImageData data;
    data.pixels = font.AtlasPixels().data();
    data.rowPitch = font.AtlasWidth();
    if (gpu::Failed(device->CreateTexture2D(desc, &data, &texture_))) return false;
    name = font.FilePath();
    width = desc.width;
    height = desc.height;
    pixelFormat = kR8FormatCode;
    CreateShaderView();
    return shaderView_ != nullptr;
  }
};

}  // namespace

// An opened font together with its atlas. usable is true only when the atlas texture and its view
// were made; a font stored with usable false is never drawn.
struct ScreenFontC {
  fx::Font font;
  GlyphAtlasTextureC atlas;
  bool usable = false;
};

ScreenTextC::ScreenTextC() = default;
ScreenTextC::~ScreenTextC() = default;

ScreenTextC& GetScreenText() {
  static ScreenTextC text;
  return text;
}

// Releases every atlas before the map frees the fonts. It also drops the cached program, so the
// next DrawText looks it up again.
void ScreenTextC::Release() {
  for (auto& [name, font] : fonts_) font->atlas.Release();
  fonts_.clear();
  program_ = RefC<GpuProgramC>();
}

// Caches by entry.fontName, failures included: a font that failed to open is stored as unusable,
// so its error is reported once per name and never retried. The request is built from the first
// entry seen for a name; later entries with that name but a different face or height reuse it.
ScreenFontC* ScreenTextC::FontFor(const TextEntryC& entry) {
  auto found = fonts_.find(entry.fontName);
  if (found != fonts_.end()) return found->second.get();
  auto font = std::make_unique<ScreenFontC>();
  fx::FontRequest request;
  request.face = entry.font->face;
  request.cellHeight = entry.font->height;
  request.weight = static_cast<int>(entry.font->weight);
  request.italic = entry.font->italic;
  std::string error;
  if (!font->font.Open(request, &error))
    ReportError(VP_METHOD("ScreenTextC::FontFor"), " could not create font ", entry.fontName, ": ",
                error);
  else
    font->usable = font->atlas.Create(font->font);
  ScreenFontC* result = font.get();
  fonts_.emplace(entry.fontName, std::move(font));
  return result;
}

// Returns the height in pixels of the laid-out lines, or 0 when nothing can be drawn. It issues
// one screen-mesh draw per visible glyph, with that glyph's rectangle and atlas position set just
// before the draw.
int ScreenTextC::DrawText(GraphicsDevC& device, const TextEntryC& entry) {
  if (entry.font == nullptr) {
    ReportError(VP_METHOD("RefC<struct ID3DX10Font>::Get"),
                " attempting to Get() NULL value in ReferenceC!");
    return 0;
  }
  const RenderResourcesC& r = GetRenderResources();
  // The program is looked up lazily from basicEffect and kept until Release.
  if (program_.IsNull() && !r.basicEffect.IsNull())
    program_ = r.basicEffect->GetGpuProgram("TextGlyph", 0);
  GpuProgramC* program = program_.Get();
  ScreenFontC* font = FontFor(entry);
  if (program == nullptr || font == nullptr || !font->usable || r.screenMesh.IsNull()) return 0;

  const fx::Font& f = font->font;
  SetHandle(program->GetSamplerHandle("glyphAtlas"), RefC<PixelBufferC>(&font->atlas));
  SetHandle(program->GetVector4Handle("textColor"),
            MakeVector4(entry.colour[0], entry.colour[1], entry.colour[2], entry.colour[3]));
  SetHandle(program->GetVector4Handle("textClip"),
            MakeVector4(float(entry.rect.left), float(entry.rect.top), float(entry.rect.right),
                        float(entry.rect.bottom)));
  SetHandle(program->GetVector4Handle("textScreen"),
            MakeVector4(float(r.screenWidth), float(r.screenHeight), float(f.AtlasWidth()),
                        float(f.AtlasHeight())));
  auto glyphRect = program->GetVector4Handle("glyphRect");
  auto glyphUv = program->GetVector4Handle("glyphUv");

  // count limits the characters drawn. A negative count becomes 0, giving an empty string, and a
  // count past the end keeps the whole text.
  const std::string text = entry.text.substr(0, static_cast<size_t>(std::max(0, entry.count)));
  // The pen runs in 64 bits: a rectangle may sit anywhere an int reaches, and a line or a glyph
  // further on must not wrap round to the other side. Glyphs wholly outside the rectangle or the
  // screen are not drawn (the shader would discard all their pixels).
  using Pixel = std::int64_t;
  const Pixel left = entry.rect.left, right = entry.rect.right;
  // The clip is the entry's rectangle cut to the screen. A rectangle with left -20 and right 900
  // on an 800-wide screen draws glyphs only between 0 and 800.
  const Pixel clipLeft = std::max<Pixel>(left, 0), clipTop = std::max<Pixel>(entry.rect.top, 0);
  const Pixel clipRight = std::min<Pixel>(right, r.screenWidth);
  const Pixel clipBottom = std::min<Pixel>(entry.rect.bottom, r.screenHeight);
  auto advanceOf = [&](unsigned char c) -> Pixel {
    const fx::Glyph* g = f.GetGlyph(c);
    return g != nullptr ? g->advance : 0;
  };
  // lines starts at 1, so text with no printable characters still reports one line's height.
  Pixel penX = left, lineTop = entry.rect.top, lines = 1;
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      penX = left;
      lineTop += f.LineHeight();
      ++lines;
      ++i;
      continue;
    }
    // Break before a word that would cross the right edge, unless it starts the line.
    if (c != ' ' && (i == 0 || text[i - 1] == ' ') && penX > left) {
      Pixel wordWidth = 0;
      for (size_t k = i; k < text.size() && text[k] != ' ' && text[k] != '\n'; ++k)
        wordWidth += advanceOf(static_cast<unsigned char>(text[k]));
      if (penX + wordWidth > right) {
        penX = left;
        lineTop += f.LineHeight();
        ++lines;
      }
    }
    const fx::Glyph* g = f.GetGlyph(c);
    const Pixel x = penX + (g != nullptr ? g->offsetX : 0);
    // The glyph sits the font's ascender below the line top, shifted by the glyph's own offsets.
    const Pixel y = lineTop + f.Ascender() + (g != nullptr ? g->offsetY : 0);
    // A glyph with an empty bitmap still advances the pen below. A glyph is drawn when it touches
    // the clip, edges included.
    if (g != nullptr && g->width > 0 && g->height > 0 && x <= clipRight && y <= clipBottom &&
        x + g->width >= clipLeft && y + g->height >= clipTop) {
      SetHandle(glyphRect, MakeVector4(float(x), float(y), float(g->width), float(g->height)));
      SetHandle(glyphUv,
                MakeVector4(float(g->atlasX), float(g->atlasY), float(g->width), float(g->height)));
      device.Draw(DrawCallC(r.screenMesh, program_));
    }
    penX += advanceOf(c);
    ++i;
  }
  // lines times line height is computed in 64 bits, so it is clamped to INT_MAX before the cast.
  return static_cast<int>(std::min<Pixel>(lines * f.LineHeight(), INT_MAX));
}

// Always empties the queue. Entries with a zero count are popped without drawing, and an entry
// that draws nothing is logged, then popped.
void ScreenTextC::DrawQueue(GraphicsDevC& device, TextDrawC& texts) {
  while (!texts.IsEmpty()) {
    const TextEntryC& entry = texts.Front();
    if (entry.count != 0 && DrawText(device, entry) == 0)
      gErrorStream << "ERROR RENDERING TEXT: " << entry.text << LineEnd;
    texts.PopFront();
  }
}
