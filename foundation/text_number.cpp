#include "foundation/text_number.h"

#include <sstream>

int StringToInt(const std::string& text) {
  std::istringstream stream(text);
  int value = 0;
  stream >> value;  // on failure the stream stores 0, on overflow the nearest limit
  return value;
}

bool IsIntegerString(const std::string& text) {
  for (char c : text)
    if (!((c >= '0' && c <= '9') || c == '-')) return false;
  return true;
}
