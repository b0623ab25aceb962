#pragma once
// Reading what a run printed, line by line.

#include <sstream>
#include <string>

namespace vptest {

// The last line of `output` that starts with `prefix`, or "".
inline std::string LineStarting(const std::string& output, const std::string& prefix) {
  std::istringstream in(output);
  std::string line, found;
  while (std::getline(in, line)) {
    if (line.rfind(prefix, 0) == 0) found = line;
  }
  return found;
}

}  // namespace vptest
