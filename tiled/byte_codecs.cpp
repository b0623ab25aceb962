#include "tiled/byte_codecs.h"

#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstring>

namespace {

// 0-63 for the alphabet, 64 for '=', 65 for whitespace, 255 for anything else.
constexpr std::array<std::uint8_t, 256> MakeBase64Table() {
  std::array<std::uint8_t, 256> table{};
  for (auto& entry : table) entry = 255;
  constexpr std::string_view alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < alphabet.size(); ++i)
    table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::uint8_t>(i);
  table['='] = 64;
  for (char c : std::string_view(" \t\r\n\f\v")) table[static_cast<unsigned char>(c)] = 65;
  return table;
}
constexpr auto kBase64 = MakeBase64Table();

}  // namespace

bool DecodeBase64(std::string_view text, std::string& out) {
  out.clear();
  out.reserve(text.size() / 4 * 3);
  std::uint32_t bits = 0;
  int count = 0;    // sextets in `bits`
  int padding = 0;  // '=' seen; only more '=' or whitespace may follow
  for (char c : text) {
    std::uint8_t value = kBase64[static_cast<unsigned char>(c)];
    if (value == 65) continue;
    if (value == 255) return false;
    if (value == 64) {
      ++padding;
      continue;
    }
    if (padding) return false;
    bits = (bits << 6) | value;
    if (++count == 4) {
      out.push_back(static_cast<char>(bits >> 16));
      out.push_back(static_cast<char>(bits >> 8));
      out.push_back(static_cast<char>(bits));
      bits = 0;
      count = 0;
    }
  }
  // A tail of two or three sextets carries one or two bytes; one sextet carries none.
  if (count == 1 || padding > 2) return false;
  if (count == 2) out.push_back(static_cast<char>(bits >> 4));
  if (count == 3) {
    out.push_back(static_cast<char>(bits >> 10));
    out.push_back(static_cast<char>(bits >> 2));
  }
  return true;
}

bool IsGzip(std::string_view bytes) {
  return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1f &&
         static_cast<unsigned char>(bytes[1]) == 0x8b;
}

namespace {

// Inflates one stream a piece at a time into `take`, which says false when it would hold more
// than its caller allows.
template <class Take>
InflateResultE Inflate(std::string_view in, Take&& take) {
  z_stream stream{};
  // 15 + 32: the largest window, and zlib or gzip headers recognised on their own.
  if (inflateInit2(&stream, 15 + 32) != Z_OK) return InflateResultE::kCorrupt;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  stream.avail_in = static_cast<uInt>(in.size());
  std::array<char, 16384> chunk;
  int status = Z_OK;
  InflateResultE result = InflateResultE::kOk;
  while (status != Z_STREAM_END) {
    stream.next_out = reinterpret_cast<Bytef*>(chunk.data());
    stream.avail_out = static_cast<uInt>(chunk.size());
    status = inflate(&stream, Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END) {
      result =
          InflateResultE::kCorrupt;  // also a stream cut short (Z_BUF_ERROR with no input left)
      break;
    }
    std::size_t produced = chunk.size() - stream.avail_out;
    if (!take(chunk.data(), produced)) {
      result = InflateResultE::kTooLarge;
      break;
    }
    if (status == Z_OK && stream.avail_in == 0 && produced == 0) {
      result = InflateResultE::kCorrupt;
      break;
    }
  }
  inflateEnd(&stream);
  return result;
}

}  // namespace

InflateResultE InflateBytes(std::string_view in, std::size_t maxBytes, std::string& out) {
  out.clear();
  InflateResultE result = Inflate(in, [&](const char* bytes, std::size_t size) {
    if (size > maxBytes - out.size()) return false;
    out.append(bytes, size);
    return true;
  });
  if (result != InflateResultE::kOk) out.clear();
  return result;
}

InflateResultE InflateInto(std::string_view in, std::span<char> out, std::size_t& size) {
  size = 0;
  return Inflate(in, [&](const char* bytes, std::size_t count) {
    if (count > out.size() - size) return false;
    std::memcpy(out.data() + size, bytes, count);
    size += count;
    return true;
  });
}
