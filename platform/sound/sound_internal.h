#pragma once
// The sound layer's private state, shared by its source files.

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/sound/sound.h"

namespace sound {

struct SyncPoint {
  std::string name;
  std::uint32_t frame = 0;
};

// Sync points of a RIFF WAVE image: its cue chunk, named by the labels of its adtl list, in time
// order. Anything that is not such an image, or has no cues, gives none.
std::vector<SyncPoint> ReadWaveCues(const std::vector<unsigned char>& file);

struct Sound::State {
  System::State* system = nullptr;
  Sound* self = nullptr;
  unsigned mode = 0;
  ALuint buffer = 0;
  int rate = 0;
  std::uint32_t frames = 0;
  std::vector<SyncPoint> syncPoints;
  std::vector<Vector> rolloff;

  bool Is3d() const { return (mode & kMode3d) != 0; }
  // The custom curve's volume at a distance, or -1 when the sound has no custom curve.
  float CustomRolloff(float distance) const;
};

struct Geometry::State {
  struct Polygon {
    float direct = 0, reverb = 0;
    bool doubleSided = true;
    std::vector<Vector> vertices;
  };
  System::State* system = nullptr;
  Geometry* self = nullptr;
  int maxPolygons = 0, maxVertices = 0, usedVertices = 0;
  std::vector<Polygon> polygons;
  Vector position{}, forward{0, 0, 1}, up{0, 1, 0}, scale{1, 1, 1};

  Vector ToWorld(const Vector& local) const;
};

// Where one polygon cuts the plane z = 0, in which the engine's listener and emitters live.
struct Occluder {
  float ax, ay, bx, by;
  float direct, reverb;
  bool doubleSided;
  float nx, ny;  // front-side normal in the plane, for one-sided polygons
  float minX, maxX, minY, maxY;
};
// Appends the occluders of a geometry's polygons (polygons that do not cross the plane, or lie
// in it, occlude nothing).
void AppendOccluders(const Geometry::State& geometry, std::vector<Occluder>& out);
// Direct and reverb occlusion of the path from listener to emitter, each 1 − Π(1 − dᵢ) over the
// occluders the path crosses.
void PathOcclusion(const std::vector<Occluder>& occluders, float lx, float ly, float ex, float ey,
                   float* direct, float* reverb);

// What was last handed to OpenAL for a source, so unchanged values are not sent again.
struct Applied {
  float gain = -1, pitch = -1, directGain = -1, reverbGain = -1;
  Vector position{1e30f, 0, 0}, velocity{1e30f, 0, 0};
  int relative = -1, looping = -1;
};

struct ChannelSlot {
  ALuint source = 0;
  std::uint32_t generation = 1;
  std::uint32_t stolenGeneration = 0;
  bool active = false;
  Sound::State* sound = nullptr;
  std::uint64_t order = 0;     // play order, for taking the oldest
  bool paused = false;         // what the owner asked for
  bool sourcePlaying = false;  // whether OpenAL was told to play
  float volume = 1, frequency = 0;
  int loopsLeft = 0;
  Vector position{}, velocity{};
  void* userData = nullptr;
  ChannelCallback callback = nullptr;
  std::uint32_t lastFrame = 0;  // play position at the last update
  Applied applied;
  // The occlusion last found, and what it was found for.
  float direct = 0, reverb = 0;
  Vector occludedFrom{1e30f, 0, 0}, occludedAt{1e30f, 0, 0};
  std::uint64_t occludedBy = 0;
};

struct System::State {
  System* self = nullptr;
  SystemDesc desc;
  Backend backend = Backend::kDevice;
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  std::vector<ALCint> contextAttributes;  // zero-ended, as init worked them out
  int channelCount = 0;
  std::optional<ReverbProperties> pendingReverb;  // set before the context was made
  std::uint64_t serial = 0;
  bool initialized = false;
  bool failInitPending = false;
  SpeakerMode speakerMode = SpeakerMode::kStereo;
  int mixRate = 0;  // 0: the device's own

  std::vector<ChannelSlot> slots;
  std::uint64_t playCounter = 0;
  std::vector<Sound*> sounds;
  std::vector<Geometry*> geometries;
  bool geometryDirty = true;
  std::vector<Occluder> occluders;
  std::uint64_t occludersVersion = 1;

  Vector listenerPosition{}, listenerVelocity{}, listenerForward{0, 0, 1}, listenerUp{0, 1, 0};
  bool listenerDirty = true;
  float dopplerScale = 1, distanceFactor = 1, rolloffScale = 1;

  bool efx = false;
  ALuint filter = 0, reverbEffect = 0, reverbSlot = 0;
  ALenum reverbType = 0;

  struct SyncEvent {
    std::uint32_t slot, generation;
    int index;
  };
  std::vector<SyncEvent> events;

  std::int64_t clockLast = 0;  // kNull: the counter at the last render
  double nullFramesOwed = 0;   // kNull: time passed but not yet rendered, in frames
  std::vector<float> scratch;
  // kLoopback: frames rendered ahead of the caller (interleaved), handed out first next time.
  std::vector<float> loopbackAhead;

  // Made by init, or on the null output by the first sound; kOutputInit when OpenAL refuses.
  Result MakeContext();
  // Every entry point that touches OpenAL calls this first.
  void MakeCurrent();
  Result ApplyReverb(const ReverbProperties& properties);
  // The slot of a live handle (its system made current), or why there is none.
  static Result Resolve(const Channel& channel, ChannelSlot** slot);
  Channel Handle(std::size_t index) {
    return Channel(self, static_cast<std::uint32_t>(index), slots[index].generation);
  }
  void FreeSlot(ChannelSlot& slot, bool stolen);
  Result Play(Sound::State& sound, bool paused, Channel* channel);
  Result LoadSound(const char* fileName, unsigned mode, Sound** out);
  Result NewGeometry(int maxPolygons, int maxVertices, Geometry** out);
  void ForgetSound(Sound::State& sound);
  void ForgetGeometry(Geometry::State& geometry);

  // The parts of update, in order.
  void RenderNull();
  void TrackChannels(std::vector<std::uint32_t>& ended);  // fills events
  void CallBack();
  void ApplyChannels();
  void SetListenerVectors();
  void ApplyChannel(ChannelSlot& slot);
};

}  // namespace sound
