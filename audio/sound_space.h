#pragma once
// The audio of one area: its own sound system, the sounds its actors load (one record per file
// name), the sound emitters and occluders of its objects, and the audio step of every frame.
//
// The area builds the space in place with its index, calls Initialize while it sets itself up,
// Update once a frame on its sprites-and-sound worker, and Release when it is torn down. Every
// other call runs on the main thread in the script phase; the area barrier keeps the two apart.
//
// Start-up never stops the area: a failed start leaves the space without a system, and the
// space then runs silently, reporting the missing system where it would have used it. Without a
// sound driver the system runs with no output and everything else works.

#include <cstdint>
#include <string>

#include "audio/channel.h"
#include "audio/sound.h"
#include "audio/sound_emitter.h"
#include "audio/sound_occlusion.h"
#include "audio/sound_refs.h"
#include "foundation/database.h"
#include "foundation/handle.h"
#include "foundation/vector.h"
#include "foundation/vorurozez_object_cache.h"
#include "space/subsystem.h"

// The oldest layer version the engine runs on.
inline constexpr unsigned kRequiredSoundVersion = 0x44401;
inline constexpr int kSoundChannels = 100;

class SoundSpaceC : public MinimalSubsystemC, public ChannelDirectoryC {
 public:
  // `desc` picks the output (a device, none, or rendering into memory for tests).
  explicit SoundSpaceC(uint32_t areaIndex, const sound::SystemDesc& desc = {});

  void Initialize();
  // The audio step: empty the hit lists, run the layer (which calls the channel callback for
  // every sync point passed), then move and tune every emitter's channels.
  void Update(double dt);
  // Releases every sound and the system. Emitters and occluders stay until the space goes; their
  // channels and geometry answer as gone from then on.
  void Release();

  HandleC<SoundC> GetSound(const std::string& fileName, int is3d);
  HandleC<SoundC> LoadSound(const std::string& fileName, int is3d);

  HandleC<SoundEmitterC> CreateSoundEmitter(int32_t hostUniqueId, int32_t hostObjectIndex);
  void DeleteSoundEmitter(HandleC<SoundEmitterC>& handle);
  HandleC<SoundOcclusionC> CreateSoundOcclusion(int32_t hostUniqueId, int32_t hostObjectIndex);
  void DeleteSoundOcclusion(HandleC<SoundOcclusionC>& handle);

  void SetAmbientReverb(const std::string& presetName);
  // Listener 0 at (x, y, 0), looking into the screen with y up.
  void SetListenerTransform(const Vector2& position, const Vector2& velocity);
  void Set3dSettings(float dopplerScale, float distanceFactor, float rolloffScale);

  // The start-up check: a failed call is printed and the user asked to go on.
  static void CheckFmodResult(sound::Result result);

  ChannelC* FindChannel(const sound::Channel& channel) override;

  const SoundSystemRefC& GetSystem() const { return system_; }
  VorurozezObjectCacheC<SoundEmitterC>& GetEmitterPool() { return soundEmitCache_; }
  VorurozezObjectCacheC<SoundOcclusionC>& GetOccluderPool() { return soundOccludeCache_; }
  DatabaseC<SoundC, std::string>& GetSoundDatabase() { return soundDatabase_; }

 private:
  bool InitFmodSystem();

  sound::SystemDesc desc_;
  VorurozezObjectCacheC<SoundEmitterC> soundEmitCache_;
  VorurozezObjectCacheC<SoundOcclusionC> soundOccludeCache_;
  SoundSystemRefC system_;
  DatabaseC<SoundC, std::string> soundDatabase_;
};
VP_CLASS_NAME(SoundSpaceC)
