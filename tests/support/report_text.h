#pragma once
// The exact console text of the reports, as each build writes it.

#include <string>

#include "foundation/config.h"

namespace vptest {

// A two-line report: prefix and method name (empty in the release build), then the message.
inline std::string TwoLine(const std::string& prefix, const std::string& method,
                           const std::string& message) {
  return prefix + (kChecked ? method : std::string()) + "\n" + message + "\n";
}

inline std::string ErrorText(const std::string& method, const std::string& message) {
  return TwoLine("ERROR: ", method, message);
}

// A report the release build drops altogether.
inline std::string CheckedOnly(const std::string& text) { return kChecked ? text : std::string(); }

}  // namespace vptest
