#pragma once
// A memory figure of this process from /proc/self/status, in MiB: "VmRSS" (resident now) or
// "VmHWM" (the resident peak since the last reset); 0 when the line is not there.

#include <fstream>
#include <string>

namespace vpbench {

inline double ProcessStatusMiB(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string key = field + ":";
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::stod(line.substr(key.size())) / 1024.0;
  return 0.0;
}

}  // namespace vpbench
