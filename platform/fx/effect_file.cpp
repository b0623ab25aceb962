// Reading effect text and building its programs.
//
// The format is line based: one directive per line outside blocks, raw GLSL lines inside a
// block up to a line that reads "end". Every stage is generated as the effect's declarations
// (its variables as uniforms, its constant buffers as std140 row-major blocks), the shared code,
// then the stage's own code under a #line directive, so the driver's messages carry the line
// numbers of the file. A constant buffer is declared only in the stages whose code (or the shared
// code) names it or one of its members: a std140 block counts as read wherever it is declared,
// and the driver then takes every new binding of it as new state for that stage too, which for
// the instanced sprites' blocks was a fragment-stage change at every draw.

#include <epoxy/gl.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "platform/fx/effect_file.h"

namespace fx {

namespace {

// One row per variable directive: the word that declares it, its kind, and the GLSL type it is
// declared with in every stage.
struct KindName {
  const char* word;
  VariableKind kind;
  const char* glsl;
};
constexpr KindName kKinds[] = {
    {"matrix", VariableKind::kMatrix, "mat4"},        {"vector4", VariableKind::kVector4, "vec4"},
    {"vector3", VariableKind::kVector3, "vec3"},      {"scalar", VariableKind::kScalar, "float"},
    {"texture", VariableKind::kTexture, "sampler2D"},
};

// Linear search over the five rows; null for any other word, though Directive only calls
// DeclareVariable with words from this table.
const KindName* FindKind(const std::string& word) {
  for (const KindName& k : kKinds)
    if (word == k.word) return &k;
  return nullptr;
}

const char* GlslType(VariableKind kind) {
  for (const KindName& k : kKinds)
    if (k.kind == kind) return k.glsl;
  return "float";
}

// A vertex-input semantic, the first attribute location it takes, and how many consecutive indices
// it allows: TEXTURE covers locations 6 to 13 for indices 0 to 7, every other semantic allows only
// index 0.
struct SemanticSlot {
  const char* name;
  int location;
  unsigned indices;
};
constexpr SemanticSlot kSemantics[] = {{"POSITION", 0, 1}, {"NORMAL", 1, 1},    {"TANGENT", 2, 1},
                                       {"COLOR", 3, 1},    {"POSITIONT", 4, 1}, {"PSIZE", 5, 1},
                                       {"TEXTURE", 6, 8}};

// A C-style name: "_x" and "tint2" pass, "2d", "a-b" and the empty string fail.
bool IsIdentifier(const std::string& word) {
  if (word.empty() || std::isdigit(static_cast<unsigned char>(word[0]))) return false;
  for (char c : word)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

// Splits on any whitespace, so tabs and repeated spaces separate words the same way and a blank
// line yields no words.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

struct Block {
  std::string text;
  int firstLine = 0;  // file line of the block's first text line
};

// Everything one pass directive gathers before the builder sees it; line is where "pass" stood,
// used for faults Finish finds later.
struct PassText {
  int line = 0;
  BlendMode blend = BlendMode::kNone;
  bool blendFirstOnly = false;
  std::vector<SamplerState> samplers;
  std::vector<std::pair<std::string, SignatureElement>> inputs;  // GLSL type, element
  Block vertex, fragment;
  bool hasVertex = false, hasFragment = false;
};

struct TechniqueText {
  std::string name;
  int line = 0;
  std::vector<PassText> passes;
};

struct EffectText {
  std::vector<std::pair<std::string, VariableKind>> variables;
  std::vector<std::pair<std::string, Block>> buffers;
  Block shared;
  std::vector<TechniqueText> techniques;
};

// Parses the text; false with one message per fault found before giving up on a line.
class Parser {
 public:
  Parser(const std::string& origin, std::string* errors) : origin_(origin), errors_(errors) {}

  // Lines are split first so a block can consume the lines after its directive; a trailing '\r' is
  // dropped so files with CRLF endings read the same.
  bool Parse(const std::string& source, EffectText* out) {
    std::istringstream in(source);
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    for (size_t i = 0; i < lines.size(); ++i) {
      std::vector<std::string> words = Words(lines[i]);
      // Blank lines and lines whose first word starts with '#' are skipped, but only outside
      // blocks: inside one they stay GLSL.
      if (words.empty() || words[0][0] == '#') continue;
      int number = static_cast<int>(i) + 1;
      // Directive returns null for one-line directives; a block pointer, possibly discard_, means
      // the following lines belong to it up to "end".
      Block* block = Directive(words, number, out);
      if (block == nullptr) continue;
      block->firstLine = number + 1;
      bool closed = false;
      for (++i; i < lines.size(); ++i) {
        std::vector<std::string> inner = Words(lines[i]);
        // Only a line holding the single word "end", with any surrounding whitespace, closes the
        // block; every other line is copied verbatim with its newline restored.
        if (inner.size() == 1 && inner[0] == "end") {
          closed = true;
          break;
        }
        block->text += lines[i] + "\n";
      }
      // The fault is reported at the directive's line; the inner loop has then used every
      // remaining line, so the outer loop ends too.
      if (!closed) Fail(number, "block '" + words[0] + "' has no 'end'");
    }
    // Runs even after faults, so one Parse call reports both line faults and whole-file faults.
    Finish(*out);
    return ok_;
  }

 private:
  // Every fault clears ok_ whether or not an error string was given, so Parse's result does not
  // depend on errors_.
  void Fail(int line, const std::string& message) {
    ok_ = false;
    if (errors_ != nullptr)
      *errors_ += origin_ + "(" + std::to_string(line) + "): error: " + message + "\n";
  }

  bool Expect(const std::vector<std::string>& words, size_t count, int line, const char* usage) {
    if (words.size() == count) return true;
    Fail(line, std::string("expected '") + usage + "'");
    return false;
  }

  // Variables and constant buffers share this map, so a cbuffer may not take a variable's name;
  // technique names are checked separately in BeginTechnique.
  bool NewName(const std::string& name, int line) {
    if (!IsIdentifier(name)) {
      Fail(line, "'" + name + "' is not a name");
      return false;
    }
    if (!names_.emplace(name, line).second) {
      Fail(line, "'" + name + "' is declared twice");
      return false;
    }
    return true;
  }

  // Stage, blend, sampler and input directives all attach to the last pass of the current
  // technique.
  PassText* CurrentPass(int line, const std::string& what) {
    if (technique_ == nullptr || technique_->passes.empty()) {
      Fail(line, "'" + what + "' outside a pass");
      return nullptr;
    }
    return &technique_->passes.back();
  }

  // One handler per directive word; each returns the block its lines fill, if it opens one.
  using Handler = Block* (Parser::*)(const std::vector<std::string>& w, int line, EffectText* out);
  struct DirectiveEntry {
    const char* word;
    Handler handler;
  };

  // The first word picks the handler; each handler sees the whole word list and checks its own
  // count.
  Block* Directive(const std::vector<std::string>& w, int line, EffectText* out) {
    static constexpr DirectiveEntry kDirectives[] = {
        {"matrix", &Parser::DeclareVariable},  {"vector4", &Parser::DeclareVariable},
        {"vector3", &Parser::DeclareVariable}, {"scalar", &Parser::DeclareVariable},
        {"texture", &Parser::DeclareVariable}, {"cbuffer", &Parser::OpenBuffer},
        {"shared", &Parser::OpenShared},       {"technique", &Parser::BeginTechnique},
        {"pass", &Parser::BeginPass},          {"vertex", &Parser::OpenStage},
        {"fragment", &Parser::OpenStage},      {"blend", &Parser::SetBlend},
        {"sampler", &Parser::AddSampler},      {"input", &Parser::AddInput},
    };
    for (const DirectiveEntry& entry : kDirectives)
      if (w[0] == entry.word) return (this->*entry.handler)(w, line, out);
    Fail(line, "unknown directive '" + w[0] + "'");
    return nullptr;
  }

  Block* DeclareVariable(const std::vector<std::string>& w, int line, EffectText* out) {
    const KindName* kind = FindKind(w[0]);
    // Directive dispatched here only on a kind word, so kind is non-null; a refused declaration
    // adds nothing and opens no block.
    if (!Expect(w, 2, line, (w[0] + " NAME").c_str()) || !NewName(w[1], line)) return nullptr;
    // The counter rises only for textures; the first texture past gpu::kShaderResourceSlots fails
    // and so does each after it, though the variable is still recorded so later lines are checked.
    if (kind->kind == VariableKind::kTexture && ++textures_ > gpu::kShaderResourceSlots)
      Fail(line, "more than " + std::to_string(gpu::kShaderResourceSlots) + " textures");
    out->variables.emplace_back(w[1], kind->kind);
    return nullptr;
  }

  Block* OpenBuffer(const std::vector<std::string>& w, int line, EffectText* out) {
    // A refused cbuffer still consumes its block, into discard_, so its GLSL lines are not read as
    // directives.
    if (!Expect(w, 2, line, "cbuffer NAME") || !NewName(w[1], line)) return &discard_;
    out->buffers.emplace_back(w[1], Block{});
    return &out->buffers.back().second;
  }

  Block* OpenShared(const std::vector<std::string>& w, int line, EffectText* out) {
    if (!Expect(w, 1, line, "shared")) return &discard_;
    return &out->shared;
  }

  Block* BeginTechnique(const std::vector<std::string>& w, int line, EffectText* out) {
    // Cleared first so that after a refused header, later "pass" lines fail as outside a technique
    // instead of joining the previous one.
    technique_ = nullptr;
    if (!Expect(w, 2, line, "technique NAME")) return nullptr;
    // A faulty technique is still read, so its passes report only their own faults.
    for (const TechniqueText& t : out->techniques)
      if (t.name == w[1]) Fail(line, "technique '" + w[1] + "' is declared twice");
    if (!IsIdentifier(w[1])) Fail(line, "'" + w[1] + "' is not a name");
    // technique_ points into out->techniques; each push here resets it to the new last element.
    out->techniques.push_back({w[1], line, {}});
    technique_ = &out->techniques.back();
    return nullptr;
  }

  Block* BeginPass(const std::vector<std::string>& w, int line, EffectText*) {
    if (!Expect(w, 2, line, "pass NUMBER")) return nullptr;
    if (technique_ == nullptr) {
      Fail(line, "'pass' outside a technique");
      return nullptr;
    }
    // The number is compared as text with the count of passes so far: the first must be "pass 0",
    // then "pass 1"; "pass 01" fails.
    if (w[1] != std::to_string(technique_->passes.size())) {
      Fail(line, "passes must be numbered 0, 1, 2... in order; expected pass " +
                     std::to_string(technique_->passes.size()));
      return nullptr;
    }
    technique_->passes.push_back({});
    technique_->passes.back().line = line;
    return nullptr;
  }

  Block* OpenStage(const std::vector<std::string>& w, int line, EffectText*) {
    const std::string& word = w[0];
    PassText* pass = CurrentPass(line, word);
    // The pass check comes first so a stage outside a pass reports that rather than a word count;
    // either refusal sends the lines to discard_.
    if (pass == nullptr || !Expect(w, 1, line, word.c_str())) return &discard_;
    const bool vertex = word == "vertex";
    bool& seen = vertex ? pass->hasVertex : pass->hasFragment;
    if (seen) Fail(line, "a second " + word + " stage in one pass");
    seen = true;
    return vertex ? &pass->vertex : &pass->fragment;
  }

  Block* SetBlend(const std::vector<std::string>& w, int line, EffectText*) {
    PassText* pass = CurrentPass(line, w[0]);
    if (pass == nullptr) return nullptr;
    // "blend alpha first" gives kAlpha with firstOnly; three words whose last is not "first" are
    // measured against two and fail with the usage text.
    const bool firstOnly = w.size() == 3 && w[2] == "first";
    if (!Expect(w, firstOnly ? 3 : 2, line, "blend none|alpha|premultiplied|additive [first]"))
      return nullptr;
    static const std::map<std::string, BlendMode> kModes = {
        {"none", BlendMode::kNone},
        {"alpha", BlendMode::kAlpha},
        {"premultiplied", BlendMode::kPremultiplied},
        {"additive", BlendMode::kAdditive}};
    auto mode = kModes.find(w[1]);
    if (mode == kModes.end()) {
      Fail(line, "unknown blend mode '" + w[1] + "'");
      return nullptr;
    }
    if (firstOnly && mode->second == BlendMode::kNone) {
      Fail(line, "'blend none' takes no 'first'");
      return nullptr;
    }
    pass->blend = mode->second;
    pass->blendFirstOnly = firstOnly;
    return nullptr;
  }

  Block* AddSampler(const std::vector<std::string>& w, int line, EffectText*) {
    PassText* pass = CurrentPass(line, w[0]);
    if (pass == nullptr || !Expect(w, 4, line, "sampler TEXTURE point|linear clamp|wrap"))
      return nullptr;
    // The texture name is not checked here, because a texture may be declared later in the file;
    // Finish checks it.
    bool filterOk = w[2] == "point" || w[2] == "linear";
    bool addressOk = w[3] == "clamp" || w[3] == "wrap";
    if (!filterOk || !addressOk) {
      Fail(line, "expected 'sampler TEXTURE point|linear clamp|wrap'");
      return nullptr;
    }
    pass->samplers.push_back({w[1], w[2] == "linear", w[3] == "wrap"});
    return nullptr;
  }

  Block* AddInput(const std::vector<std::string>& w, int line, EffectText*) {
    PassText* pass = CurrentPass(line, w[0]);
    if (pass == nullptr || !Expect(w, 3, line, "input float|vec2|vec3|vec4 SEMANTICn"))
      return nullptr;
    if (w[1] != "float" && w[1] != "vec2" && w[1] != "vec3" && w[1] != "vec4") {
      Fail(line, "input type must be float, vec2, vec3 or vec4");
      return nullptr;
    }
    // Index of the first trailing digit: for "TEXTURE3" it is 7, splitting into "TEXTURE" and "3";
    // for an all-digit word find_last_not_of gives npos, and npos + 1 wraps to 0.
    size_t digits = w[2].find_last_not_of("0123456789") + 1;
    SignatureElement element{w[2].substr(0, digits), 0};
    // Refused: no index digits ("COLOR" must be written "COLOR0"), no semantic, or more than two
    // index digits; otherwise the comma expression stores the index and the semantic must map to a
    // location, so "TEXTURE8" and "NORMAL1" fail.
    if (digits == w[2].size() || digits == 0 || w[2].size() - digits > 2 ||
        (element.index = static_cast<unsigned>(std::stoul(w[2].substr(digits))),
         AttributeLocation(element.semantic, element.index) < 0)) {
      Fail(line, "'" + w[2] + "' is not a known semantic with its index");
      return nullptr;
    }
    // A repeated semantic and index is reported, yet the input is still added, once per
    // occurrence.
    for (const auto& input : pass->inputs)
      if (input.second.semantic == element.semantic && input.second.index == element.index)
        Fail(line, "input '" + w[2] + "' is read twice");
    pass->inputs.emplace_back(w[1], element);
    return nullptr;
  }

  // Checks what needs the whole file: samplers name textures, passes have both stages.
  void Finish(const EffectText& text) {
    // Faults here carry the technique's or pass's own line, since the offending directive may be
    // anywhere in the file.
    for (const TechniqueText& t : text.techniques) {
      if (t.passes.empty()) Fail(t.line, "technique '" + t.name + "' has no pass");
      for (const PassText& p : t.passes) {
        if (!p.hasVertex || !p.hasFragment)
          Fail(p.line, "a pass needs a vertex and a fragment stage");
        for (const SamplerState& s : p.samplers) {
          bool found = false;
          // The name must belong to a variable of texture kind; a scalar or matrix of that name
          // does not count.
          for (const auto& v : text.variables)
            found = found || (v.first == s.texture && v.second == VariableKind::kTexture);
          if (!found) Fail(p.line, "sampler for '" + s.texture + "', which is no texture");
        }
      }
    }
  }

  std::string origin_;
  std::string* errors_;
  bool ok_ = true;
  unsigned textures_ = 0;
  // Name to the line that declared it, for variables and constant buffers.
  std::map<std::string, int> names_;
  TechniqueText* technique_ = nullptr;
  // Sink for the text of refused blocks; never read.
  Block discard_;  // lines of a block that was refused
};

bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// Whether `name` stands in `code` as a whole word.
bool Mentions(const std::string& code, const std::string& name) {
  // Each hit is tried, stepping one character past it: in "uv2 + uv" the first "uv" is followed by
  // a name character and rejected, the second is accepted.
  for (size_t at = code.find(name); at != std::string::npos; at = code.find(name, at + 1)) {
    const size_t end = at + name.size();
    if ((at == 0 || !IsNameChar(code[at - 1])) && (end == code.size() || !IsNameChar(code[end])))
      return true;
  }
  return false;
}

// The block's name or any name declared in it (the last name before each '[', ',' or ';').
bool MentionsBlock(const std::string& code, const std::string& name, const Block& block) {
  // Scans the block's GLSL for identifiers; for "mat4 world; vec4 tint, fog;" the names tried are
  // world (at ';'), tint (at ',') and fog (at ';').
  if (Mentions(code, name)) return true;
  std::string last;
  for (size_t i = 0; i < block.text.size(); ++i) {
    const char c = block.text[i];
    if (IsNameChar(c)) {
      size_t end = i;
      while (end < block.text.size() && IsNameChar(block.text[end])) ++end;
      last = block.text.substr(i, end - i);
      // Jumps to the identifier's last character so the loop's increment lands just past it.
      i = end - 1;
    } else if ((c == '[' || c == ',' || c == ';') && !last.empty()) {
      if (Mentions(code, last)) return true;
      last.clear();
    }
  }
  return false;
}

// What precedes the code of a stage: the uniforms, the blocks the stage or the shared code
// reads, the shared code.
std::string Declarations(const EffectText& text, const std::string& stageCode) {
  std::string out;
  // Every variable is declared in every stage, used there or not.
  for (const auto& [name, kind] : text.variables)
    out += std::string("uniform ") + GlslType(kind) + " " + name + ";\n";
  for (const auto& [name, block] : text.buffers) {
    // A block is kept when either the stage's own code or the shared code names it or a member,
    // since the shared code is pasted into both stages.
    if (!MentionsBlock(stageCode, name, block) && !MentionsBlock(text.shared.text, name, block))
      continue;
    out += "layout(std140, row_major) uniform " + name + " {\n#line " +
           std::to_string(block.firstLine) + "\n" + block.text + "};\n";
  }
  // Shared code comes after the uniforms and blocks, so it can use them, and gets its own #line.
  if (!text.shared.text.empty())
    out += "#line " + std::to_string(text.shared.firstLine) + "\n" + text.shared.text;
  return out;
}

std::string StageCode(const Block& block) {
  return "#line " + std::to_string(block.firstLine) + "\n" + block.text;
}

bool ReadFile(const std::string& path, std::string* out) {
  // Binary mode keeps the bytes as they are; Parse removes the '\r' of CRLF line ends itself.
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

// TEXTURE with index 3 gives 6 + 3 = 9; an index past the semantic's count or an unknown semantic
// gives -1.
int AttributeLocation(const std::string& semantic, unsigned index) {
  for (const SemanticSlot& s : kSemantics)
    if (semantic == s.name) return index < s.indices ? s.location + static_cast<int>(index) : -1;
  return -1;
}

// Bytes of tightly packed floats: a matrix is 16 floats, 64 bytes; a vector3 is 3 floats, 12
// bytes.
size_t VariableSize(VariableKind kind) {
  switch (kind) {
    case VariableKind::kMatrix: return 64;
    case VariableKind::kVector4: return 16;
    case VariableKind::kVector3: return 12;
    case VariableKind::kScalar: return 4;
    case VariableKind::kTexture: return 0;
  }
  return 0;
}

class EffectBuilder {
 public:
  static gpu::Result Build(const std::string& source, const std::string& origin,
                           gpu::Device* device, Effect** out, std::string* errors,
                           gpu::ProgramLink link) {
    *out = nullptr;
    // Checked before parsing, so no device means no error text.
    if (device == nullptr) return gpu::Result::kInvalidArg;
    EffectText text;
    // A format fault stops before anything is allocated.
    if (!Parser(origin, errors).Parse(source, &text)) return gpu::Result::kFail;
    auto* effect = new Effect(device);
    unsigned units = 0;
    // Texture units count only textures, in declaration order: matrix, texture A, scalar, texture
    // B gives A unit 0, B unit 1, and -1 to both values.
    for (const auto& [name, kind] : text.variables)
      effect->variables_.emplace_back(new Variable(
          name, kind, kind == VariableKind::kTexture ? static_cast<int>(units++) : -1));
    // A buffer's slot is the number of buffers created before it, so slots run 0, 1, 2... in
    // declaration order.
    for (const auto& [name, block] : text.buffers)
      effect->buffers_.emplace_back(
          new ConstantBuffer(name, static_cast<unsigned>(effect->buffers_.size())));
    bool ok = true;
    for (const TechniqueText& t : text.techniques) {
      auto* technique = new Technique(t.name);
      effect->techniques_.emplace_back(technique);
      for (size_t p = 0; p < t.passes.size(); ++p) {
        // The pass joins its technique before it is built, so a pass that fails to build is still
        // owned by the effect and freed with it.
        technique->passes_.emplace_back(new Pass(effect));
        std::string log;
        // Every pass is built even after one fails, so a single call collects every failing
        // stage's log.
        if (!BuildPass(t.passes[p], text, *effect, technique->passes_.back().get(), link, &log)) {
          ok = false;
          if (errors != nullptr)
            *errors += origin + ": technique '" + t.name + "' pass " + std::to_string(p) + ": " +
                       log + (log.empty() || log.back() != '\n' ? "\n" : "");
        }
      }
    }
    if (!ok) {
      // Release drops the builder's only reference, taking the techniques, passes and variables
      // built so far with the effect.
      effect->Release();
      return gpu::Result::kFail;
    }
    *out = effect;
    return gpu::Result::kOk;
  }

 private:
  static bool BuildPass(const PassText& text, const EffectText& effectText, Effect& effect,
                        Pass* pass, gpu::ProgramLink link, std::string* log) {
    std::string inputs;
    for (const auto& [type, element] : text.inputs) {
      // Inputs are named by semantic and index: "input vec2 TEXTURE3" becomes "layout(location =
      // 9) in vec2 TEXTURE3;" at the top of the vertex stage only.
      inputs += "layout(location = " +
                std::to_string(AttributeLocation(element.semantic, element.index)) + ") in " +
                type + " " + element.semantic + std::to_string(element.index) + ";\n";
      pass->signature_.push_back(element);
    }
    gpu::Device* device = effect.GetDevice();
    // Each stage receives its own declarations, so a constant buffer appears only in the stages
    // that read it; link tells the device whether to link now or at first use.
    if (gpu::Failed(device->CreateProgram(
            inputs + Declarations(effectText, text.vertex.text) + StageCode(text.vertex),
            Declarations(effectText, text.fragment.text) + StageCode(text.fragment),
            &pass->program_, log, link)))
      return false;
    pass->blend_ = text.blend;
    pass->blendFirstOnly_ = text.blendFirstOnly;
    pass->samplers_ = text.samplers;
    // With linking deferred, Prepare is left for the first Apply, which is when the program is
    // first linked.
    if (link == gpu::ProgramLink::kNow) pass->Prepare();
    // One sampler object per texture unit; 0 leaves the unit with the texture's own sampling
    // state.
    pass->samplerObjects_.assign(gpu::kShaderResourceSlots, 0);
    for (const SamplerState& s : text.samplers) {
      // Finish made sure the name is a texture variable, and the parser's slot limit keeps its
      // unit below gpu::kShaderResourceSlots, so the index stays in range.
      Variable* texture = effect.GetVariableByName(s.texture);
      GLuint& sampler = pass->samplerObjects_[static_cast<size_t>(texture->unit_)];
      // Two sampler lines for one texture in a pass share one object, and the later line's
      // parameters win.
      if (sampler == 0) glGenSamplers(1, &sampler);
      GLint filter = s.linear ? GL_LINEAR : GL_NEAREST;
      GLint address = s.wrap ? GL_REPEAT : GL_CLAMP_TO_EDGE;
      glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, filter);
      glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, filter);
      glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, address);
      glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, address);
    }
    return true;
  }
};

gpu::Result CreateEffectFromFile(const std::string& path, gpu::Device* device, Effect** out,
                                 std::string* errors) {
  *out = nullptr;
  // Cleared before any check, so on a missing device or file *errors is left empty.
  if (errors != nullptr) errors->clear();
  if (device == nullptr) return gpu::Result::kInvalidArg;
  std::string source;
  if (!ReadFile(path, &source)) return gpu::Result::kFileNotFound;
  // The path is the origin of the error text, and programs link here rather than at first use.
  return EffectBuilder::Build(source, path, device, out, errors, gpu::ProgramLink::kNow);
}

gpu::Result CreateEffectFromMemory(const void* data, size_t size, gpu::Device* device, Effect** out,
                                   std::string* errors, const std::string& origin) {
  *out = nullptr;
  if (errors != nullptr) errors->clear();
  // Null data is allowed only with no bytes, which yields an empty source and so an effect with no
  // techniques.
  if (data == nullptr && size != 0) return gpu::Result::kInvalidArg;
  std::string source =
      size == 0 ? std::string() : std::string(static_cast<const char*>(data), size);
  return EffectBuilder::Build(source, origin, device, out, errors, gpu::ProgramLink::kAtFirstUse);
}

// The parsed text is thrown away; only the verdict and the messages are kept.
bool ParseEffectText(const std::string& source, const std::string& origin, std::string* errors) {
  EffectText text;
  return Parser(origin, errors).Parse(source, &text);
}

}  // namespace fx
