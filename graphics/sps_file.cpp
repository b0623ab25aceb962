#include "graphics/sps_file.h"
#include "foundation/path.h"

#include <fstream>
#include <limits>

#include "foundation/streams.h"
#include "foundation/text_number.h"

// The reader never stops the program. The end of the file, or a value that cannot be read, ends
// the current list, its section and every later section: what was read completely stays.

namespace {

// Records past this many in one section are still read, but each one is reported: a file this
// large is almost certainly not a sprite sheet.
constexpr std::size_t kSanityLimit = 100000;

void ReportSanityFailure() {
  gErrorStream << "ERROR: sanity check fained in " << VP_METHOD("SpsFileC::LoadFromFile")
               << LineEnd;
}

void SkipLine(std::istream& in) { in.ignore(std::numeric_limits<std::streamsize>::max(), '\n'); }

// A line as written: files saved on Windows keep a carriage return before each line end.
std::string ReadLine(std::istream& in) {
  std::string line;
  std::getline(in, line);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// True while the next non-blank character opens another record, false at a terminator or at
// the end of readable input.
bool MoreRecords(std::istream& in) {
  const char next = PeekNonSpace(in);
  return next != '$' && next != 0;
}

bool AtTerminator(std::istream& in) { return PeekNonSpace(in) == '$'; }

std::istream& operator>>(std::istream& in, AbsoluteFrameC& frame) {
  return in >> frame.pivotX >> frame.pivotY >> frame.top >> frame.bottom >> frame.left >>
         frame.right;
}

std::istream& operator>>(std::istream& in, NormalizedFrameC& frame) {
  return in >> frame.pivotX >> frame.pivotY >> frame.top >> frame.bottom >> frame.left >>
         frame.right;
}

// Sections 1 and 2: records until the terminator, each past the sanity limit reported.
template <class Record>
bool ReadRecordSection(std::istream& in, std::vector<Record>& records) {
  while (MoreRecords(in)) {
    Record record;
    if (!(in >> record)) return false;
    records.push_back(record);
    if (records.size() > kSanityLimit) ReportSanityFailure();
  }
  if (!AtTerminator(in)) return false;
  SkipLine(in);
  return true;
}

// Sections 3 and 4: lists of values, each list and then the section ended by a terminator.
template <class Value>
bool ReadListSection(std::istream& in, std::vector<std::vector<Value>>& lists) {
  while (MoreRecords(in)) {
    std::vector<Value> list;
    bool complete = true;
    while (complete && MoreRecords(in)) {
      Value value;
      if (in >> value) {
        list.push_back(value);
      } else {
        complete = false;
      }
    }
    if (!list.empty()) lists.push_back(std::move(list));
    if (!complete || !AtTerminator(in)) return false;
    SkipLine(in);
  }
  if (!AtTerminator(in)) return false;
  SkipLine(in);
  return true;
}

bool ReadAnimationSection(std::istream& in, std::vector<SpriteAnimationC>& animations) {
  while (MoreRecords(in)) {
    SpriteAnimationC animation;
    in >> animation;
    animations.push_back(animation);
  }
  if (!AtTerminator(in)) return false;
  SkipLine(in);
  return true;
}

}  // namespace

char PeekNonSpace(std::istream& in) {
  if (!in) return 0;
  in >> std::ws;
  const int next = in.peek();
  if (!in || next == std::char_traits<char>::eof()) return 0;
  return static_cast<char>(next);
}

std::istream& operator>>(std::istream& in, Vector2& point) { return in >> point.x >> point.y; }

std::ostream& operator<<(std::ostream& out, const Vector2& point) {
  return out << point.x << " " << point.y << " ";
}

NormalizedFrameC::NormalizedFrameC(const AbsoluteFrameC& frame, int width, int height) {
  if (width == 0 || height == 0) {
    ReportError(VP_METHOD("NormalizedFrameC::NormalizedFrameC"),
                " image size for normalized frame constructor was 0!");
  }
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  pivotX = static_cast<float>(frame.pivotX) / w;
  pivotY = static_cast<float>(frame.pivotY) / h;
  top = static_cast<float>(frame.top) / h;
  bottom = static_cast<float>(frame.bottom) / h;
  left = static_cast<float>(frame.left) / w;
  right = static_cast<float>(frame.right) / w;
}

// ---- SpriteAnimationC ----------------------------------------------------------------------

int SpriteAnimationC::GetFrameByIndex(unsigned int position) const {
  if (position < frames_.size()) return frames_[position];
  ReportError(VP_METHOD("SpriteAnimationC::GetFrameByIndex"),
              " index out of bounds in SpriteAnimationC::GetFrameByIndex. Index was: ", position,
              ". Max index was: ", static_cast<int>(frames_.size()) - 1);
  return 0;
}

float SpriteAnimationC::GetDuration() const {
  if (framesPerSecond_ == 0) return 0.0f;
  return static_cast<float>(frames_.size()) * (1.0f / static_cast<float>(framesPerSecond_));
}

std::istream& operator>>(std::istream& in, SpriteAnimationC& animation) {
  in >> std::ws;
  animation.name_ = ReadLine(in);
  const std::string rate = ReadLine(in);
  if (!IsIntegerString(rate)) {
    ReportError(VP_METHOD("operator >>"),
                " fps variable extracted from file was not an integer! Token was:", rate);
  }
  animation.framesPerSecond_ = static_cast<unsigned int>(StringToInt(rate));
  // The end of the input ends the frames as a failed stream, never as one more empty line.
  for (char next = 0; in.good() && (next = PeekNonSpace(in)) != '$' && next != 0;) {
    const std::string text = ReadLine(in);
    if (!IsIntegerString(text)) {
      ReportError(VP_METHOD("operator >>"),
                  " frame variable extracted from file was not an integer! Token was:", text);
    }
    const int frame = StringToInt(text);
    if (frame < 0) ReportError(VP_METHOD("operator >>"), " value for frame was: ", frame);
    animation.frames_.push_back(frame);
  }
  if (!in.good()) {
    gWarningStream << "WARNING: stream corruption for frame loading of animation: "
                   << animation.name_ << " was detected" << LineEnd;
  }
  SkipLine(in);
  return in;
}

// ---- SpsFileC ------------------------------------------------------------------------------

std::string SpsTexturePath(const std::string& spsFileName) {
  std::string base;
  std::size_t examined = 0;
  for (std::size_t i = spsFileName.size(); i-- > 1;) {
    if (++examined > kSanityLimit) ReportSanityFailure();
    if (spsFileName[i] == '.' || spsFileName[i] == '\\') {
      base = spsFileName.substr(0, i);
      break;
    }
  }
  return base + ".png";
}

void SpsFileC::LoadFromFile(const std::string& fileName) {
  gDebugStream << "opening sps file" << LineEnd;
  texturePath_.clear();
  std::ifstream in(ToOpenPath(fileName));
  if (!in) {
    ReportError(VP_METHOD("SpsFileC::LoadFromFile"), " problem opening file: ", fileName,
                " for sps loading");
    return;
  }
  texturePath_ = SpsTexturePath(fileName);
  // Each section runs only while every earlier one ended on its terminator.
  (void)(ReadRecordSection(in, absoluteFrames_) && ReadRecordSection(in, normalizedFrames_) &&
         ReadListSection(in, pointLists_) && ReadListSection(in, indexLists_) &&
         ReadAnimationSection(in, animations_));
  // The read ends quietly either way, but a sheet cut from such a file shows nothing (or less
  // than its author drew), so the file is named once. A stream that failed before its end met
  // a value it could not read; the end itself is a normal end.
  if (in.fail() && !in.eof()) {
    ReportError(VP_METHOD("SpsFileC::LoadFromFile"), " problem reading file: ", fileName,
                " for sps loading");
  } else if (absoluteFrames_.empty()) {
    ReportError(VP_METHOD("SpsFileC::LoadFromFile"), " no frames in file: ", fileName,
                " for sps loading");
  }
  in.close();
  gDebugStream << "end opening sps file" << LineEnd;
}

namespace {

template <class Record>
const Record& SectionRecord(const std::vector<Record>& records, std::size_t index,
                            const char* getter) {
  static const Record empty{};
  if (index < records.size()) return records[index];
  ReportError(VP_METHOD(getter), " index over max in ", getter, "(). Max was: ", records.size(),
              ". Index was: ", index);
  return empty;
}

}  // namespace

const AbsoluteFrameC& SpsFileC::GetAbsoluteFrame(std::size_t index) const {
  return SectionRecord(absoluteFrames_, index, "SpsFileC::GetAbsoluteFrame");
}
const NormalizedFrameC& SpsFileC::GetNormalizedFrame(std::size_t index) const {
  return SectionRecord(normalizedFrames_, index, "SpsFileC::GetNormalizedFrame");
}
const PointListC& SpsFileC::GetVectorList(std::size_t index) const {
  return SectionRecord(pointLists_, index, "SpsFileC::GetVectorList");
}
const IndexListC& SpsFileC::GetIndexList(std::size_t index) const {
  return SectionRecord(indexLists_, index, "SpsFileC::GetIndexList");
}
const SpriteAnimationC& SpsFileC::GetSpriteAnimation(std::size_t index) const {
  return SectionRecord(animations_, index, "SpsFileC::GetSpriteAnimation");
}
