// Sounds: decoding through libsndfile, sync points from WAV cue chunks, the sound calls.

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/sound/sound_internal.h"

namespace sound {

namespace {

// Longer sounds would be streamed, which this layer does not do; a header claiming more is
// more likely broken than long. The limit counts the samples of every channel, as memory does.
constexpr sf_count_t kMaxSamples = sf_count_t{1} << 27;
// Above the frames one byte of a file can hold: the tightest format read here, FLAC, needs 12
// bytes for a block of 65535 silent frames (Vorbis and Opus a byte for 4096 or 5760). A header
// that claims more than its file can hold is broken, and the samples are allocated before any
// is read.
constexpr sf_count_t kMaxFramesPerByte = 8192;

// ---- libsndfile reading from memory

struct Memory {
  const std::vector<unsigned char>* bytes;
  sf_count_t position = 0;
};

sf_count_t MemoryLength(void* user) {
  return static_cast<sf_count_t>(static_cast<Memory*>(user)->bytes->size());
}

sf_count_t MemorySeek(sf_count_t offset, int whence, void* user) {
  auto* m = static_cast<Memory*>(user);
  sf_count_t size = static_cast<sf_count_t>(m->bytes->size());
  sf_count_t base = whence == SEEK_CUR ? m->position : whence == SEEK_END ? size : 0;
  m->position = std::clamp<sf_count_t>(base + offset, 0, size);
  return m->position;
}

sf_count_t MemoryRead(void* out, sf_count_t count, void* user) {
  auto* m = static_cast<Memory*>(user);
  sf_count_t size = static_cast<sf_count_t>(m->bytes->size());
  sf_count_t n = std::clamp<sf_count_t>(count, 0, size - m->position);
  // An empty file has no data pointer, and memcpy must not be given none even for 0 bytes.
  if (n > 0) std::memcpy(out, m->bytes->data() + m->position, static_cast<std::size_t>(n));
  m->position += n;
  return n;
}

sf_count_t MemoryWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t MemoryTell(void* user) { return static_cast<Memory*>(user)->position; }

// ---- RIFF reading

std::uint32_t Le32(const std::vector<unsigned char>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
         (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

bool Tag(const std::vector<unsigned char>& b, std::size_t at, const char* tag) {
  return std::memcmp(b.data() + at, tag, 4) == 0;
}

// Calls visit(tag position, data position, data size) for every whole chunk in [begin, end).
template <class Visit>
void ForEachChunk(const std::vector<unsigned char>& b, std::size_t begin, std::size_t end,
                  Visit visit) {
  std::size_t at = begin;
  while (at + 8 <= end) {
    std::size_t size = Le32(b, at + 4);
    if (size > end - at - 8) return;  // a chunk that runs past its parent: stop trusting the file
    visit(at, at + 8, size);
    at += 8 + size + (size & 1);
  }
}

// True when a RIFF WAVE image's data chunk promises more bytes than the file holds. libsndfile
// decodes such a file as far as it goes and says nothing; a sound cut short (or one whose size
// field is garbage) is a broken file, not a short sound.
bool WaveDataCut(const std::vector<unsigned char>& b) {
  if (b.size() < 12 || !Tag(b, 0, "RIFF") || !Tag(b, 8, "WAVE")) return false;
  std::size_t at = 12;
  while (at + 8 <= b.size()) {
    const std::size_t size = Le32(b, at + 4);
    const std::size_t held = b.size() - at - 8;
    if (Tag(b, at, "data")) return size > held;
    if (size >= held) return false;  // the chunks end before any data: libsndfile decides
    at += 8 + size + (size & 1);
  }
  return false;
}

}  // namespace

std::vector<SyncPoint> ReadWaveCues(const std::vector<unsigned char>& b) {
  std::vector<SyncPoint> points;
  if (b.size() < 12 || !Tag(b, 0, "RIFF") || !Tag(b, 8, "WAVE")) return points;
  std::size_t end = std::min<std::size_t>(b.size(), std::size_t{8} + Le32(b, 4));
  std::vector<std::uint32_t> ids;
  std::vector<std::pair<std::uint32_t, std::string>> labels;
  ForEachChunk(b, 12, end, [&](std::size_t tag, std::size_t data, std::size_t size) {
    if (Tag(b, tag, "cue ") && size >= 4) {
      std::size_t count = std::min<std::size_t>(Le32(b, data), (size - 4) / 24);
      for (std::size_t i = 0; i < count; ++i) {
        std::size_t point = data + 4 + i * 24;
        ids.push_back(Le32(b, point));
        points.push_back({"", Le32(b, point + 20)});  // the sample offset
      }
    } else if (Tag(b, tag, "LIST") && size >= 4 && Tag(b, data, "adtl")) {
      ForEachChunk(
          b, data + 4, data + size, [&](std::size_t sub, std::size_t text, std::size_t length) {
            if (!Tag(b, sub, "labl") || length < 4) return;
            const char* first = reinterpret_cast<const char*>(b.data() + text + 4);
            labels.emplace_back(Le32(b, text), std::string(first, strnlen(first, length - 4)));
          });
    }
  });
  for (const auto& [id, name] : labels) {
    auto it = std::find(ids.begin(), ids.end(), id);
    if (it != ids.end()) points[static_cast<std::size_t>(it - ids.begin())].name = name;
  }
  std::stable_sort(points.begin(), points.end(),
                   [](const SyncPoint& a, const SyncPoint& c) { return a.frame < c.frame; });
  return points;
}

// ---- Loading

Result System::createSound(const char* fileName, unsigned mode, Sound** sound) {
  State& s = *state_;
  if (sound != nullptr) *sound = nullptr;
  if (fileName == nullptr || sound == nullptr) return kInvalidParam;
  if ((mode & kMode2d) != 0 && (mode & kMode3d) != 0) return kInvalidParam;
  if (!s.initialized) return kInitialization;
  if (Result made = s.MakeContext(); made != kOk) return made;
  s.MakeCurrent();
  return s.LoadSound(fileName, mode, sound);
}

Result System::State::LoadSound(const char* fileName, unsigned mode, Sound** out) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(fileName, error)) return kFileNotFound;
  std::vector<unsigned char> bytes;
  {
    std::ifstream file(fileName, std::ios::binary);
    if (!file) return kFileNotFound;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (file.bad()) return kFileBad;
  }

  if (WaveDataCut(bytes)) return kFileBad;

  Memory memory{&bytes};
  SF_VIRTUAL_IO io{MemoryLength, MemorySeek, MemoryRead, MemoryWrite, MemoryTell};
  SF_INFO info{};
  SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &memory);
  if (file == nullptr) return kFormat;
  // A sound without samples would play nothing and never say why.
  if (info.channels < 1 || info.samplerate < 1 || info.frames < 1) {
    sf_close(file);
    return info.frames == 0 ? kFileBad : kFormat;
  }
  const auto fileBytes = static_cast<sf_count_t>(bytes.size());
  if (info.frames > kMaxSamples / info.channels || info.frames / kMaxFramesPerByte >= fileBytes) {
    sf_close(file);
    return kFileBad;
  }
  std::vector<float> decoded(static_cast<std::size_t>(info.frames) * info.channels);
  sf_count_t got = sf_readf_float(file, decoded.data(), info.frames);
  sf_close(file);
  if (got != info.frames) return kFileBad;

  // OpenAL places only mono sources, so 3D sounds are mixed down; 2D sounds keep two channels.
  bool is3d = (mode & kMode3d) != 0;
  int outChannels = is3d || info.channels == 1 ? 1 : 2;
  std::vector<std::int16_t> pcm(static_cast<std::size_t>(info.frames) * outChannels);
  for (sf_count_t f = 0; f < info.frames; ++f) {
    const float* in = decoded.data() + f * info.channels;
    for (int c = 0; c < outChannels; ++c) {
      float v = 0;
      if (outChannels == 1) {
        for (int k = 0; k < info.channels; ++k) v += in[k];
        v /= static_cast<float>(info.channels);
      } else {
        v = in[c];
      }
      pcm[f * outChannels + c] =
          static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
    }
  }

  auto* state = new Sound::State;
  state->system = this;
  state->mode = (mode & kMode3d) != 0 ? mode : (mode | kMode2d);
  state->rate = info.samplerate;
  state->frames = static_cast<std::uint32_t>(info.frames);
  alGetError();
  alGenBuffers(1, &state->buffer);
  alBufferData(state->buffer, outChannels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, pcm.data(),
               static_cast<ALsizei>(pcm.size() * sizeof(std::int16_t)), info.samplerate);
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &state->buffer);
    delete state;
    return kFormat;
  }
  state->syncPoints = ReadWaveCues(bytes);
  for (SyncPoint& point : state->syncPoints) point.frame = std::min(point.frame, state->frames);

  Sound* created = new Sound(state);
  state->self = created;
  sounds.push_back(created);
  *out = created;
  return kOk;
}

void System::State::ForgetSound(Sound::State& sound) {
  MakeCurrent();
  for (ChannelSlot& slot : slots) {
    if (slot.active && slot.sound == &sound) FreeSlot(slot, false);
  }
  if (sound.buffer != 0) alDeleteBuffers(1, &sound.buffer);
  sounds.erase(std::remove(sounds.begin(), sounds.end(), sound.self), sounds.end());
}

// ---- Sound calls

Sound::~Sound() { delete state_; }

float Sound::State::CustomRolloff(float distance) const {
  if ((mode & kMode3dCustomRolloff) == 0 || rolloff.empty()) return -1;
  if (distance <= rolloff.front().x) return rolloff.front().y;
  for (std::size_t i = 1; i < rolloff.size(); ++i) {
    const Vector& a = rolloff[i - 1];
    const Vector& b = rolloff[i];
    if (distance <= b.x) {
      float span = b.x - a.x;
      return span > 0 ? a.y + (b.y - a.y) * (distance - a.x) / span : b.y;
    }
  }
  return rolloff.back().y;
}

Result Sound::getMode(unsigned* mode) {
  if (mode == nullptr) return kInvalidParam;
  *mode = state_->mode;
  return kOk;
}

Result Sound::getLength(unsigned* length, TimeUnit unit) {
  if (length == nullptr) return kInvalidParam;
  if (unit == TimeUnit::kPcm) {
    *length = state_->frames;
  } else if (unit == TimeUnit::kMs) {
    *length = static_cast<unsigned>(std::uint64_t{state_->frames} * 1000 / state_->rate);
  } else {
    return kInvalidParam;
  }
  return kOk;
}

Result Sound::getNumSyncPoints(int* count) {
  if (count == nullptr) return kInvalidParam;
  *count = static_cast<int>(state_->syncPoints.size());
  return kOk;
}

Result Sound::getSyncPoint(int index, SyncPoint** point) {
  if (point != nullptr) *point = nullptr;
  if (point == nullptr || index < 0 || index >= static_cast<int>(state_->syncPoints.size())) {
    return kInvalidParam;
  }
  *point = &state_->syncPoints[index];
  return kOk;
}

Result Sound::getSyncPointInfo(SyncPoint* point, char* name, int nameLength, unsigned* offset,
                               TimeUnit unit) {
  std::vector<SyncPoint>& points = state_->syncPoints;
  if (point == nullptr || points.empty() || point < points.data() ||
      point >= points.data() + points.size()) {
    return kInvalidSyncPoint;
  }
  if (unit != TimeUnit::kMs && unit != TimeUnit::kPcm) return kInvalidParam;
  if (name != nullptr && nameLength > 0) {
    std::size_t n = std::min(point->name.size(), static_cast<std::size_t>(nameLength - 1));
    std::memcpy(name, point->name.data(), n);
    name[n] = '\0';
  }
  if (offset != nullptr) {
    *offset = unit == TimeUnit::kPcm
                  ? point->frame
                  : static_cast<unsigned>(std::uint64_t{point->frame} * 1000 / state_->rate);
  }
  return kOk;
}

Result Sound::set3DCustomRolloff(const Vector* points, int count) {
  if (points == nullptr || count <= 0) {
    state_->rolloff.clear();
    return kOk;
  }
  for (int i = 0; i < count; ++i) {
    if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y) || points[i].x < 0 ||
        (i > 0 && points[i].x < points[i - 1].x)) {
      return kInvalidParam;
    }
  }
  state_->rolloff.assign(points, points + count);
  return kOk;
}

Result Sound::release() {
  state_->system->ForgetSound(*state_);
  delete this;
  return kOk;
}

}  // namespace sound
