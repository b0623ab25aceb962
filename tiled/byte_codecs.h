#pragma once
// The byte encodings of map files: base64 text and zlib or gzip streams. Each is bounded by the
// caller's limit, so a small file that would inflate to gigabytes stops at the limit instead.

#include <cstddef>
#include <string>
#include <string_view>

// Decodes base64, skipping whitespace. False on any other character or a broken tail.
bool DecodeBase64(std::string_view text, std::string& out);

enum class InflateResult { Ok, Corrupt, TooLarge };

// Inflates one zlib or gzip stream (told apart by its header) into `out`, which never grows
// past `maxBytes`. Bytes after the stream's end are ignored.
InflateResult InflateBytes(std::string_view in, std::size_t maxBytes, std::string& out);

// True when the bytes start as a gzip stream does.
bool IsGzip(std::string_view bytes);
