#pragma once
// The byte encodings of map files: base64 text and zlib or gzip streams. Each is bounded by the
// caller's limit, so a small file that would inflate to gigabytes stops at the limit instead.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

// Decodes base64, skipping whitespace. False on any other character or a broken tail.
bool DecodeBase64(std::string_view text, std::string& out);

enum class InflateResultE { kOk, kCorrupt, kTooLarge };

// Inflates one zlib or gzip stream (told apart by its header) into `out`, which never grows
// past `maxBytes`. Bytes after the stream's end are ignored.
InflateResultE InflateBytes(std::string_view in, std::size_t maxBytes, std::string& out);

// The same into a buffer of a size known beforehand (a layer's cells), with no growing copy in
// between: `size` says how much of `out` the stream filled.
InflateResultE InflateInto(std::string_view in, std::span<char> out, std::size_t& size);

// True when the bytes start as a gzip stream does.
bool IsGzip(std::string_view bytes);
