// The sound reader: any bytes, loaded as a sound file in 2D and in 3D, either load or are refused
// with a result. It must never read or write outside a buffer, never hang, and never ask memory
// for more samples than the file can hold (libFuzzer stops a run on a block past its limit).

#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "platform/sound/sound.h"

namespace {

// In the working directory, which tools/test.sh makes a scratch folder in memory.
const std::string& ScratchFile() {
  static const std::string path = "vorpane-fuzz-" + std::to_string(getpid()) + ".sound";
  return path;
}

// One loopback system for the whole run: it opens no device and renders nothing unless asked.
sound::System* LoopbackSystem() {
  sound::SystemDesc desc;
  desc.backend = sound::Backend::kLoopback;
  sound::System* system = nullptr;
  if (sound::CreateSystem(&system, desc) != sound::kOk ||
      system->init(8, sound::kInitNormal, nullptr) != sound::kOk)
    __builtin_trap();
  return system;
}

// Walks everything a loaded sound answers, one past the end of its sync points too.
void ReadBack(sound::Sound& sound) {
  unsigned length = 0;
  sound.getLength(&length, sound::TimeUnit::kPcm);
  sound.getLength(&length, sound::TimeUnit::kMs);
  int count = 0;
  sound.getNumSyncPoints(&count);
  for (int i = 0; i <= count; ++i) {
    sound::SyncPoint* point = nullptr;
    if (sound.getSyncPoint(i, &point) != sound::kOk) continue;
    char name[64];
    unsigned offset = 0;
    sound.getSyncPointInfo(point, name, sizeof name, &offset, sound::TimeUnit::kMs);
  }
}

}  // namespace

// libsndfile's Ogg reader drops the Vorbis codec set-up it made for a stream it then refuses
// (a broken header): a fault of the system libraries, found by this target, that the reader here
// cannot free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libvorbis.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static sound::System* const system = LoopbackSystem();
  std::ofstream(ScratchFile(), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  for (unsigned mode : {sound::kMode2d, sound::kMode3d}) {
    sound::Sound* sound = nullptr;
    if (system->createSound(ScratchFile().c_str(), mode, &sound) != sound::kOk) continue;
    ReadBack(*sound);
    sound->release();
  }
  return 0;
}
