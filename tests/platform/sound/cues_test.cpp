// Reading sync points out of RIFF WAVE images, including broken ones.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sound/sound_internal.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Writes v little-endian, lowest byte first.
void Put32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
// Byte by byte: g++ 12 misreads range inserts into small vectors as overflows.
void Append(Bytes& b, const Bytes& data) {
  for (unsigned char c : data) b.push_back(c);
}
void PutTag(Bytes& b, const char* tag) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(tag[i]));
}
// Chunk layout: a tag, then the size of the data without any pad byte, then the data. A pad byte
// follows odd-sized data, so the next chunk starts on an even offset.
Bytes Chunk(const char* tag, const Bytes& data) {
  Bytes b;
  PutTag(b, tag);
  Put32(b, static_cast<std::uint32_t>(data.size()));
  Append(b, data);
  if (data.size() % 2) b.push_back(0);
  return b;
}
// Each cue record is 24 bytes: id, position, "data", chunk start, block start and sample offset.
// The frame is written both as position and as sample offset.
Bytes Cues(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& points) {  // id, frame
  Bytes b;
  Put32(b, static_cast<std::uint32_t>(points.size()));
  for (auto [id, frame] : points) {
    Put32(b, id);
    Put32(b, frame);
    PutTag(b, "data");
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, frame);
  }
  return Chunk("cue ", b);
}
Bytes Label(std::uint32_t id, const std::string& text) {
  Bytes b;
  Put32(b, id);
  for (char c : text) b.push_back(static_cast<unsigned char>(c));
  b.push_back(0);
  return Chunk("labl", b);
}
// The RIFF size counts "WAVE" plus every chunk, but not the 8-byte RIFF header itself.
Bytes Riff(const std::vector<Bytes>& chunks) {
  Bytes body;
  PutTag(body, "WAVE");
  for (const Bytes& c : chunks) Append(body, c);
  Bytes b;
  PutTag(b, "RIFF");
  Put32(b, static_cast<std::uint32_t>(body.size()));
  Append(b, body);
  return b;
}
Bytes Adtl(const std::vector<Bytes>& labels) {
  Bytes b;
  PutTag(b, "adtl");
  for (const Bytes& l : labels) Append(b, l);
  return Chunk("LIST", b);
}

// A cue without a label prints as "@frame", with an empty name.
std::string Describe(const std::vector<sound::SyncPoint>& points) {
  std::string text;
  for (const auto& p : points) text += p.name + "@" + std::to_string(p.frame) + " ";
  return text;
}

TEST(WaveCues, ReadsCuesInTimeOrderNamedByTheirLabels) {
  Bytes tail = Riff({Cues({{1, 10}})});
  // The file is 12 bytes of RIFF header plus 36 bytes of cue chunk. Cutting 6 bytes leaves the one
  // cue record incomplete, and no cue is expected at all.
  tail.resize(tail.size() - 6);  // the cue chunk runs past the end of the file
  Bytes overlong = Riff({Cues({{1, 10}}), Adtl({Label(1, "a")})});
  // The last 14 bytes are the labl chunk: its tag, then its size. size - 10 is the low byte of
  // that size, which now claims 127 bytes inside a 26-byte list, so the label is dropped and the
  // cue keeps no name.
  overlong[overlong.size() - 10] = 0x7f;  // a label longer than its list
  const struct {
    const char* why;
    Bytes file;
    std::string want;
  } rows[] = {
      {"cues out of order, labels by id",
       Riff({Cues({{7, 300}, {2, 100}, {5, 200}}),
             Adtl({Label(5, "mid"), Label(7, "late"), Label(2, "early")})}),
       "early@100 mid@200 late@300 "},
      {"a cue without a label has no name",
       Riff({Cues({{1, 5}, {2, 9}}), Adtl({Label(2, "named")})}), "@5 named@9 "},
      {"a label for no cue is ignored", Riff({Adtl({Label(4, "x")}), Cues({{1, 5}})}), "@5 "},
      {"odd-sized chunks are padded", Riff({Chunk("junk", Bytes(3, 1)), Cues({{1, 5}})}), "@5 "},
      {"a count larger than the chunk",
       [] {
         Bytes b = Riff({Cues({{1, 5}})});
         // After the 12-byte RIFF header come the cue tag at offset 12 and its size at 16, so the
         // count sits at 20. It now claims 200 records, but only the one present is read.
         b[20] = 200;  // the cue count
         return b;
       }(),
       "@5 "},
      {"a chunk cut short", tail, ""},
      {"a label longer than its list", overlong, "@10 "},
      {"not RIFF", Bytes{'f', 'L', 'a', 'C', 0, 0, 0, 0, 0, 0, 0, 0}, ""},
      {"empty", Bytes{}, ""},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(Describe(sound::ReadWaveCues(row.file)), row.want) << row.why;
  }
}

}  // namespace
