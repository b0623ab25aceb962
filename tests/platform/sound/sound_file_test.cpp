// Sounds: what loads and what does not, lengths, formats, sync point records.

#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/sound/sound.h"
#include "tests/platform/sound/sound_fixture.h"
#include "tests/support/test_support.h"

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
