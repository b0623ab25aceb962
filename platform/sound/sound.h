#pragma once
// The engine's sound layer: a small 3D sound system over OpenAL Soft (with its EFX extension)
// and libsndfile.
//
// What it does: one system per owner (each area has its own), sounds decoded whole from WAV,
// OGG or FLAC files, up to `maxChannels` channels playing them in 2D or 3D, a listener, custom
// rolloff curves, occlusion walls, one ambient reverb, and sync points read from a WAV file's
// cue and label chunks, reported through a per-channel callback.
//
// What it does not do: streaming, more than one listener, hardware voices, recording, DSP
// chains, channel groups, or any 3D rolloff other than the custom curve and one inverse curve.
//
// Conventions:
// - Every call answers a Result; the codes carry the numbers the engine prints, and ErrorString
//   gives a readable text for each.
// - Coordinates are left-handed (x right, y up, z into the screen), as the engine's world is;
//   the layer turns them into OpenAL's right-handed space itself.
// - Nothing is heard or moved until update: channel and listener attributes, rolloff and
//   occlusion are applied there, sync points are detected there, and the channel callback is
//   called from there, on the thread that calls update, never from a mixer thread.
// - A Channel is a handle held by value. When its channel ends or is stopped, the handle answers
//   kInvalidHandle; when a new play took its channel (the oldest channel is taken when all are
//   busy), it answers kChannelStolen. Only the last stolen handle of a channel is told apart;
//   older ones answer kInvalidHandle. No handle may outlive its system.
// - Sounds and geometries are objects of the system; release frees them (the system's release
//   frees those still alive). Playing channels of a released sound stop.
// - Occlusion: the engine's listener and emitters live in the plane z = 0, so a polygon counts
//   only where it cuts that plane, as a wall segment; polygons lying in the plane, or not
//   reaching it, occlude nothing. A 3D channel's path to the listener, taken in that plane, is
//   occluded by every segment it crosses; direct and reverb occlusion each combine as
//   1 − Π(1 − dᵢ) and are heard as a lower, duller level (EFX low-pass) on the direct sound and
//   on the reverb send.
// - A channel callback may call any channel or sound call, but must not release its system.
// - Every system has its own OpenAL context and makes it current for the calling thread on each
//   call, so systems may live side by side on different threads. One system must not be called
//   from two threads at once.
//
// Backends (SystemDesc::backend):
// - kDevice: the default output device. When it cannot be opened the system falls back to kNull
//   (one warning on stderr per process).
// - kNull: no output. getNumDrivers answers 0; everything else works, and channels advance with
//   the wall clock, so they still end and pass their sync points.
// - kLoopback: renders only when renderLoopback is called; made for tests and benchmarks.

#include <cstdint>
#include <string>
#include <vector>

namespace sound {

enum Result : int {
  kOk = 0,
  kChannelStolen = 11,  // the channel was taken by a newer play
  kFileBad = 19,        // the file could not be read to its end
  kFileNotFound = 23,
  kFormat = 25,          // not a sound file libsndfile knows
  kInitialization = 31,  // the system is not initialized
  kInitialized = 32,     // the call must come before init
  kInternal = 33,        // OpenAL refused a call it should have taken
  kInvalidHandle = 36,   // the channel ended, was stopped, or never was
  kInvalidParam = 37,
  kInvalidSyncPoint = 40,
  kNeeds3d = 47,             // a 3D call on a 2D channel
  kOutputCreateBuffer = 56,  // the output cannot be made in the chosen speaker mode
  kOutputInit = 60,          // no output could be started at all
};

// A readable text for a code, never null; unknown codes get a generic text.
const char* ErrorString(Result result);

// The version getVersion answers.
inline constexpr unsigned kVersion = 0x00044401;

// Sound modes (createSound, Sound::getMode, Channel::getMode).
inline constexpr unsigned kModeLoopNormal = 0x2;  // channels loop by default (count -1)
inline constexpr unsigned kMode2d = 0x8;
inline constexpr unsigned kMode3d = 0x10;
inline constexpr unsigned kModeSoftware = 0x40;        // accepted; every voice is software
inline constexpr unsigned kModeAccurateTime = 0x4000;  // accepted; lengths are always exact
inline constexpr unsigned kMode3dCustomRolloff = 0x04000000;

// Driver capability bits (getDriverCaps).
inline constexpr unsigned kCapsHardwareEmulated = 0x2;

inline constexpr unsigned kInitNormal = 0;

enum class SpeakerMode : int {
  kRaw = 0,
  kMono = 1,
  kStereo = 2,
  kQuad = 3,
  kSurround = 4,
  k5Point1 = 5,
  k7Point1 = 6
};
enum class OutputType : int { kAutoDetect = 0, kNoSound = 2 };
enum class SoundFormat : int { kPcm16 = 2, kPcmFloat = 5 };
enum class Resampler : int { kNoInterpolation = 0, kLinear = 1, kCubic = 2, kSpline = 3 };
enum class TimeUnit : unsigned { kMs = 1, kPcm = 2 };
enum class ChannelCallbackType : int { kSyncPoint = 2 };

struct Vector {
  float x = 0, y = 0, z = 0;
};

enum class Backend { kDevice, kNull, kLoopback };

struct SystemDesc {
  Backend backend = Backend::kDevice;
  // Loopback only: the output rate, the speaker mode getDriverCaps answers, and the driver name
  // getDriverInfo answers.
  int loopbackRate = 44100;
  SpeakerMode loopbackSpeakerMode = SpeakerMode::kStereo;
  std::string loopbackDriverName = "Loopback";
  // Test seam: the first init answers kOutputCreateBuffer and changes nothing.
  bool failFirstInit = false;
};

// EFX reverb parameters; `environment` is -1 for no reverb, else a number that names the room.
struct ReverbProperties {
  int environment = -1;
  float density = 1, diffusion = 1, gain = 0.32f, gainHF = 0.89f, gainLF = 1;
  float decayTime = 1.49f, decayHFRatio = 0.83f, decayLFRatio = 1;
  float reflectionsGain = 0.05f, reflectionsDelay = 0.007f, reflectionsPan[3] = {0, 0, 0};
  float lateReverbGain = 1.26f, lateReverbDelay = 0.011f, lateReverbPan[3] = {0, 0, 0};
  float echoTime = 0.25f, echoDepth = 0, modulationTime = 0.25f, modulationDepth = 0;
  float airAbsorptionGainHF = 0.994f, hfReference = 5000, lfReference = 250;
  float roomRolloffFactor = 0;
  int decayHFLimit = 1;
};

// Rooms from OpenAL's EFX preset table; kOff switches the reverb off.
enum class ReverbPreset { kOff, kGeneric, kRoom, kBathroom, kStoneRoom, kCave, kArena, kForest };
ReverbProperties ReverbPresetProperties(ReverbPreset preset);

class System;
class Sound;
class Geometry;
struct SyncPoint;

class Channel;
// data1 is the sync point's index in its sound; data2 is 0.
using ChannelCallback = Result (*)(Channel channel, ChannelCallbackType type, std::intptr_t data1,
                                   std::intptr_t data2);

// Creates a system (and opens its device); call init before playing anything.
Result CreateSystem(System** system, const SystemDesc& desc = {});

class System {
 public:
  struct State;

  Result getVersion(unsigned* version);
  // 1 with an output device, 0 without one (kNull, or setOutput(kNoSound)).
  Result getNumDrivers(int* count);
  // Any pointer may be null. The output rate is the device's mixing rate.
  Result getDriverCaps(int id, unsigned* caps, int* outputRate, SpeakerMode* speakerMode);
  Result getDriverInfo(int id, char* name, int nameLength);
  // Before init: kNoSound closes the device and runs without output.
  Result setOutput(OutputType output);
  // Before init. With kLoopback it picks the rendered channel layout; modes OpenAL cannot
  // render there make init answer kOutputCreateBuffer.
  Result setSpeakerMode(SpeakerMode mode);
  // Before init; OpenAL Soft picks its own buffering, so this only checks its arguments.
  Result setDSPBufferSize(unsigned length, int count);
  // Before init: the mixing rate; the other arguments are checked and otherwise ignored.
  Result setSoftwareFormat(int rate, SoundFormat format, int outputChannels, int maxInputChannels,
                           Resampler resampler);
  Result init(int maxChannels, unsigned flags, void* extraDriverData);
  Result update();
  // Stops everything, frees every sound and geometry still alive, closes the device and frees
  // the system.
  Result release();

  // `mode` holds kMode2d or kMode3d (2D when neither). 3D sounds are mixed down to mono.
  Result createSound(const char* fileName, unsigned mode, Sound** sound);
  // Always picks a free channel, taking the oldest one when none is free.
  Result playSound(Sound* sound, bool paused, Channel* channel);
  Result createGeometry(int maxPolygons, int maxVertices, Geometry** geometry);
  // Listener 0 only.
  Result set3DListenerAttributes(int listener, const Vector* position, const Vector* velocity,
                                 const Vector* forward, const Vector* up);
  // dopplerScale scales the doppler shift, distanceFactor is world units per metre (for the
  // speed of sound, and for the reverb, which is heard as in metres whatever the factor; it is
  // held within 1e-6 to 1e6), rolloffScale scales the inverse rolloff (not custom curves).
  Result set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale);
  // Each parameter outside what OpenAL's reverb takes is brought to the nearest end of its range;
  // a NaN takes the generic room's value.
  Result setReverbProperties(const ReverbProperties* properties);

  // kLoopback only: mixes `frames` frames into `interleaved` (resized to frames × channels).
  Result renderLoopback(int frames, std::vector<float>* interleaved, int* channels);

  State& state() { return *state_; }  // the layer's own use

 private:
  friend Result CreateSystem(System**, const SystemDesc&);
  explicit System(State* state) : state_(state) {}
  ~System();
  State* state_;
};

class Sound {
 public:
  struct State;

  Result getMode(unsigned* mode);
  Result getLength(unsigned* length, TimeUnit unit);
  Result getNumSyncPoints(int* count);
  // Sync points are in time order; the handle stays valid while the sound lives.
  Result getSyncPoint(int index, SyncPoint** point);
  // `name` receives at most nameLength - 1 characters and a terminator; any out pointer may be
  // null.
  Result getSyncPointInfo(SyncPoint* point, char* name, int nameLength, unsigned* offset,
                          TimeUnit unit);
  // Points of (distance, volume, unused), distances ascending; the volume is interpolated
  // linearly between them and held past the last. The points are copied.
  Result set3DCustomRolloff(const Vector* points, int count);
  Result release();

  State& state() { return *state_; }

 private:
  friend struct System::State;
  explicit Sound(State* state) : state_(state) {}
  ~Sound();
  State* state_;
};

class Channel {
 public:
  Channel() = default;

  // A paused channel counts as playing; a channel that has reached its end does not.
  Result isPlaying(bool* playing) const;
  Result getMode(unsigned* mode) const;
  Result setVolume(float volume) const;    // clamped to 0..1
  Result setFrequency(float hertz) const;  // above 0; the sound's own rate plays it as recorded
  Result setPaused(bool paused) const;
  Result stop() const;
  // -1 repeats forever, 0 plays once, n plays n more times after the first.
  Result setLoopCount(int count) const;
  Result set3DAttributes(const Vector* position, const Vector* velocity) const;
  Result setUserData(void* data) const;
  Result getUserData(void** data) const;
  // Null removes it. Called from System::update for every sync point the channel passed.
  Result setCallback(ChannelCallback callback) const;

  bool operator==(const Channel&) const = default;

 private:
  friend struct System::State;
  Channel(System* system, std::uint32_t slot, std::uint32_t generation)
      : system_(system), slot_(slot), generation_(generation) {}
  System* system_ = nullptr;
  std::uint32_t slot_ = 0;
  std::uint32_t generation_ = 0;
};

class Geometry {
 public:
  struct State;

  // Direct and reverb occlusion run 0 (none) to 1 (full). A one-sided polygon occludes only
  // sound from an emitter on its front side, the side its normal (v1 - v0) × (v2 - v0) points to.
  Result addPolygon(float directOcclusion, float reverbOcclusion, bool doubleSided, int numVertices,
                    const Vector* vertices, int* polygonIndex);
  Result getPolygonAttributes(int index, float* directOcclusion, float* reverbOcclusion,
                              bool* doubleSided);
  Result setPolygonAttributes(int index, float directOcclusion, float reverbOcclusion,
                              bool doubleSided);
  // World vertex = position + rotation × (scale × local vertex). The rotation takes local z to
  // `forward`, local y to `up` and local x to up × forward; both must be unit length and
  // perpendicular. Turning by an angle a about z (x towards y): forward (0, 0, 1),
  // up (−sin a, cos a, 0).
  Result setPosition(const Vector* position);
  Result setRotation(const Vector* forward, const Vector* up);
  Result setScale(const Vector* scale);
  Result release();

  State& state() { return *state_; }

 private:
  friend struct System::State;
  explicit Geometry(State* state) : state_(state) {}
  ~Geometry();
  State* state_;
};

}  // namespace sound
