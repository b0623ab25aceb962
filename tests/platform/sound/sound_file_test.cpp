// Sounds: what loads and what does not, lengths, formats, sync point records.

#include <sndfile.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>

#include "platform/sound/sound.h"
#include "tests/platform/sound/sound_fixture.h"
#include "tests/support/test_support.h"

// The largest block operator new gave while gWatchBlocks was set: what a load asked of memory,
// seen without measuring the process.
namespace {
std::atomic<bool> gWatchBlocks{false};
std::atomic<std::size_t> gLargestBlock{0};
}  // namespace

// Every form that is not aligned is replaced, so each block is freed by the family that made it:
// a sanitizer's own nothrow or array new (std::stable_sort's buffer is a nothrow new) would
// otherwise be handed to this file's delete. Not inlined: the compiler would then see free() given
// what it takes for new's own memory.
namespace {
void* WatchedBlock(std::size_t size) noexcept {
  if (gWatchBlocks && size > gLargestBlock) gLargestBlock = size;
  return std::malloc(size == 0 ? 1 : size);
}
}  // namespace
[[gnu::noinline]] void* operator new(std::size_t size) {
  if (void* block = WatchedBlock(size)) return block;
  throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t size) {
  if (void* block = WatchedBlock(size)) return block;
  throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return WatchedBlock(size);
}
[[gnu::noinline]] void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return WatchedBlock(size);
}
[[gnu::noinline]] void operator delete(void* block) noexcept { std::free(block); }
[[gnu::noinline]] void operator delete(void* block, std::size_t) noexcept { std::free(block); }
[[gnu::noinline]] void operator delete(void* block, const std::nothrow_t&) noexcept {
  std::free(block);
}
[[gnu::noinline]] void operator delete[](void* block) noexcept { std::free(block); }
[[gnu::noinline]] void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
[[gnu::noinline]] void operator delete[](void* block, const std::nothrow_t&) noexcept {
  std::free(block);
}

namespace {

using namespace sound;
using soundtest::Fixture;
using soundtest::LoopbackSystem;

// Writes `seconds` of a stereo sine in the given libsndfile format.
void WriteTone(const std::string& path, int format, double seconds) {
  SF_INFO info{};
  info.samplerate = 22050;
  info.channels = 2;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  std::vector<float> samples(static_cast<std::size_t>(seconds * info.samplerate) * 2);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = 0.3f * std::sin(i * 0.05f);
  sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size() / 2));
  sf_close(file);
}

TEST(SoundFile, LoadsWaveOggAndFlacWithExactLengths) {
  vptest::TempWorkDir dir;
  LoopbackSystem system;
  const struct {
    const char* name;
    int format;
  } rows[] = {{"tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
              {"tone.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
              {"tone.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    WriteTone(row.name, row.format, 1.5);
    for (unsigned mode : {kMode2d, kMode3d | kMode3dCustomRolloff}) {
      Sound* sound = nullptr;
      ASSERT_EQ(system->createSound(row.name, mode, &sound), kOk);
      unsigned length = 0, got = 0;
      EXPECT_EQ(sound->getLength(&length, TimeUnit::kMs), kOk);
      EXPECT_EQ(length, 1500u);
      EXPECT_EQ(sound->getLength(&length, TimeUnit::kPcm), kOk);
      EXPECT_EQ(length, 33075u);
      EXPECT_EQ(sound->getMode(&got), kOk);
      EXPECT_EQ(got, mode);
      int count = -1;
      EXPECT_EQ(sound->getNumSyncPoints(&count), kOk);
      EXPECT_EQ(count, 0);
      // A stereo file heard in 3D is placed as one voice: it plays like any other.
      Channel channel;
      EXPECT_EQ(system->playSound(sound, false, &channel), kOk);
      EXPECT_GT(system.Run(0.05, 0.02), 0.01);
      EXPECT_EQ(sound->release(), kOk);
      bool playing = true;
      EXPECT_EQ(channel.isPlaying(&playing), kInvalidHandle) << "released with its sound";
    }
  }
}

// A 16-bit mono WAV image at 8000 Hz whose data chunk says `declared` bytes and holds `held`.
std::string WaveImage(std::uint32_t declared, std::size_t held) {
  auto le32 = [](std::uint32_t v) {
    return std::string{char(v & 0xff), char(v >> 8 & 0xff), char(v >> 16 & 0xff), char(v >> 24)};
  };
  std::string fmt = std::string("fmt ") + le32(16) + std::string("\x01\x00\x01\x00", 4) +
                    le32(8000) + le32(16000) + std::string("\x02\x00\x10\x00", 4);
  std::string data = "data" + le32(declared) + std::string(held, '\x10');
  return "RIFF" + le32(static_cast<std::uint32_t>(4 + fmt.size() + data.size())) + "WAVE" + fmt +
         data;
}

TEST(SoundFile, WhatCannotBeLoadedSaysWhy) {
  vptest::TempWorkDir dir;
  dir.WriteFile("notes.wav", "this is text, not sound");
  // Sixty bytes whose data chunk promises a second; a data size of 0x7fffffff; no samples.
  dir.WriteFile("short.wav", WaveImage(16000, 16));
  dir.WriteFile("huge.wav", WaveImage(0x7fffffff, 16));
  dir.WriteFile("empty.wav", WaveImage(0, 0));
  dir.WriteFile("nothing.wav", "");  // no bytes at all: libsndfile reads from no memory
  ASSERT_EQ(std::filesystem::file_size("short.wav"), 60u);
  std::filesystem::create_directory("folder.wav");
  WriteTone("cut.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1);
  std::filesystem::resize_file("cut.wav", 3000);  // the header still promises a whole second
  LoopbackSystem system;
  const struct {
    const char* file;
    unsigned mode;
    Result want;
  } rows[] = {
      {"missing.wav", kMode2d, kFileNotFound},
      {"folder.wav", kMode2d, kFileNotFound},
      {"notes.wav", kMode2d, kFormat},
      {"short.wav", kMode2d, kFileBad},
      {"huge.wav", kMode3d, kFileBad},
      {"cut.wav", kMode2d, kFileBad},
      {"empty.wav", kMode2d, kFileBad},
      {"nothing.wav", kMode2d, kFormat},
      {Fixture("tone_cues.wav").c_str(), kMode2d | kMode3d, kInvalidParam},
  };
  for (const auto& row : rows) {
    Sound* sound = reinterpret_cast<Sound*>(1);
    EXPECT_EQ(system->createSound(row.file, row.mode, &sound), row.want) << row.file;
    EXPECT_EQ(sound, nullptr);
  }
  // The same image whole loads: only the missing bytes make it bad.
  dir.WriteFile("whole.wav", WaveImage(16, 16));
  Sound* whole = nullptr;
  ASSERT_EQ(system->createSound("whole.wav", kMode2d, &whole), kOk);
  unsigned frames = 0;
  EXPECT_EQ(whole->getLength(&frames, TimeUnit::kPcm), kOk);
  EXPECT_EQ(frames, 8u);

  System* fresh = nullptr;
  ASSERT_EQ(CreateSystem(&fresh), kOk);
  Sound* early = nullptr;
  EXPECT_EQ(fresh->createSound(Fixture("tone_cues.wav").c_str(), kMode2d, &early), kInitialization);
  EXPECT_EQ(fresh->release(), kOk);
}

// A FLAC file of its STREAMINFO block alone, 42 bytes: a claim of `frames` frames of
// `channels` channels at 44100 Hz, 16 bits, and no audio.
std::string FlacClaim(std::uint64_t frames, unsigned channels) {
  std::string file = "fLaC";
  auto put = [&file](std::uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) file += static_cast<char>(value >> (8 * i) & 0xff);
  };
  put(0x80000022, 4);  // the last block, STREAMINFO, 34 bytes
  put(0x10001000, 4);  // block sizes 4096 to 4096
  put(0, 6);           // frame sizes unknown
  put(std::uint64_t{44100} << 44 | std::uint64_t{channels - 1} << 41 | std::uint64_t{15} << 36 |
          frames,
      8);
  return file + std::string(16, '\0');  // no MD5
}

// The samples are allocated before they are read, so a claim is checked first: against every
// channel's samples (the limit once counted frames, and 42 bytes claiming 2^27 - 1 frames of 8
// channels had 4 GiB zeroed before the read failed) and against what the file can hold.
TEST(SoundFile, AClaimTheFileCannotHoldIsRefusedBeforeItsSamplesAreAllocated) {
  vptest::TempWorkDir dir;
  LoopbackSystem system;
  const struct {
    const char* name;
    std::uint64_t frames;
    unsigned channels;
  } rows[] = {{"eight.flac", (1u << 27) - 1, 8}, {"mono.flac", 1u << 26, 1}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    dir.WriteFile(row.name, FlacClaim(row.frames, row.channels));
    ASSERT_EQ(std::filesystem::file_size(row.name), 42u);
    Sound* sound = reinterpret_cast<Sound*>(1);
    gLargestBlock = 0;
    gWatchBlocks = true;
    const Result result = system->createSound(row.name, kMode2d, &sound);
    gWatchBlocks = false;
    EXPECT_EQ(result, kFileBad);
    EXPECT_EQ(sound, nullptr);
    EXPECT_LT(gLargestBlock, std::size_t{1} << 20);
  }
}

TEST(SoundFile, SyncPointRecordsComeFromTheCueAndLabelChunks) {
  LoopbackSystem system;
  Sound* tone = system.Load("tone_cues.wav", kMode2d);
  int count = 0;
  ASSERT_EQ(tone->getNumSyncPoints(&count), kOk);
  ASSERT_EQ(count, 3);
  const struct {
    const char* name;
    unsigned ms, frame;
  } rows[] = {{"alpha", 100, 800}, {"beta", 400, 3200}, {"gamma", 700, 5600}};
  for (int i = 0; i < 3; ++i) {
    SyncPoint* point = nullptr;
    ASSERT_EQ(tone->getSyncPoint(i, &point), kOk);
    char name[256];
    unsigned ms = 0, frame = 0;
    EXPECT_EQ(tone->getSyncPointInfo(point, name, sizeof name, &ms, TimeUnit::kMs), kOk);
    EXPECT_EQ(tone->getSyncPointInfo(point, nullptr, 0, &frame, TimeUnit::kPcm), kOk);
    EXPECT_STREQ(name, rows[i].name);
    EXPECT_EQ(ms, rows[i].ms);
    EXPECT_EQ(frame, rows[i].frame);
  }
  SyncPoint* point = nullptr;
  EXPECT_EQ(tone->getSyncPoint(3, &point), kInvalidParam);
  EXPECT_EQ(tone->getSyncPoint(-1, &point), kInvalidParam);
  Sound* other = system.Load("tone_cues.wav", kMode2d);
  ASSERT_EQ(other->getSyncPoint(0, &point), kOk);
  char name[3];
  EXPECT_EQ(tone->getSyncPointInfo(point, name, sizeof name, nullptr, TimeUnit::kMs),
            kInvalidSyncPoint)
      << "a point of another sound";
  EXPECT_EQ(other->getSyncPointInfo(point, name, sizeof name, nullptr, TimeUnit::kMs), kOk);
  EXPECT_STREQ(name, "al");
}

}  // namespace
