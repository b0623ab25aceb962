// The effect-file format reader on any text: it must answer for every input, never read or write
// outside its buffers, never hang, and never refuse a text without saying why.

#include <cstdint>
#include <string>

#include "platform/fx/effect_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string errors;
  const bool ok = fx::ParseEffectText(std::string(reinterpret_cast<const char*>(data), size),
                                      "fuzz.fx", &errors);
  if (ok != errors.empty()) __builtin_trap();
  return 0;
}
