#pragma once
// Paths that the engine builds or scripts give were written with '\' separators. They are turned
// into this platform's form only where a file is opened; the text itself (database keys, names
// shown to scripts and in messages) stays as written.

#include <algorithm>
#include <string>

inline std::string ToOpenPath(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}
