#pragma once
// Compares an expected list of named entries with the actual one and describes every difference on
// its own line: missing, extra, out of order, named twice, and a second field (a label, a
// signature) that differs. Used by the tests that hold a registry against a checked-in catalogue,
// so a failure reads as a short list instead of two dumps.

#include <algorithm>
#include <cstddef>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace vptest {

struct ListEntryC {
  std::string name;
  std::string detail;
};

// The names of `a` that keep their relative order in `b` (a longest common subsequence).
inline std::set<std::string> NamesInOrder(const std::vector<std::string>& a,
                                          const std::vector<std::string>& b) {
  std::vector<std::vector<int>> length(a.size() + 1, std::vector<int>(b.size() + 1, 0));
  for (std::size_t i = a.size(); i-- > 0;)
    for (std::size_t j = b.size(); j-- > 0;)
      length[i][j] =
          a[i] == b[j] ? length[i + 1][j + 1] + 1 : std::max(length[i + 1][j], length[i][j + 1]);
  std::set<std::string> kept;
  for (std::size_t i = 0, j = 0; i < a.size() && j < b.size();) {
    if (a[i] == b[j]) {
      kept.insert(a[i]);
      ++i, ++j;
    } else if (length[i + 1][j] >= length[i][j + 1]) {
      ++i;
    } else {
      ++j;
    }
  }
  return kept;
}

// "" when the lists are equal; `detail` names the second field in the messages.
inline std::string ListDifferences(const std::vector<ListEntryC>& expected,
                                   const std::vector<ListEntryC>& actual, const char* detail) {
  std::map<std::string, std::size_t> expectedAt, actualAt;
  std::vector<std::string> expectedNames, actualNames;
  for (std::size_t i = 0; i < expected.size(); ++i) expectedAt.emplace(expected[i].name, i);
  for (std::size_t i = 0; i < actual.size(); ++i) actualAt.emplace(actual[i].name, i);
  for (const ListEntryC& e : expected)
    if (actualAt.count(e.name)) expectedNames.push_back(e.name);
  for (const ListEntryC& a : actual)
    if (expectedAt.count(a.name)) actualNames.push_back(a.name);
  const std::set<std::string> inOrder = NamesInOrder(expectedNames, actualNames);
  std::ostringstream out;
  for (const ListEntryC& e : expected) {
    const auto found = actualAt.find(e.name);
    if (found == actualAt.end()) {
      out << "  missing " << e.name << " (" << detail << " \"" << e.detail << "\")\n";
      continue;
    }
    if (!inOrder.count(e.name)) {
      out << "  out of order " << e.name << ": position " << found->second + 1 << ", expected "
          << expectedAt[e.name] + 1 << "\n";
    }
    if (actual[found->second].detail != e.detail) {
      out << "  wrong " << detail << " " << e.name << ": \"" << actual[found->second].detail
          << "\", expected \"" << e.detail << "\"\n";
    }
  }
  for (const ListEntryC& a : actual)
    if (!expectedAt.count(a.name)) out << "  extra " << a.name << "\n";
  for (std::size_t i = 0; i < actual.size(); ++i)
    if (actualAt[actual[i].name] != i) out << "  named twice " << actual[i].name << "\n";
  return out.str();
}

// The fields of one line of a tab-separated catalogue.
inline std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
    fields.push_back(line.substr(start, tab - start));
  fields.push_back(line.substr(start));
  return fields;
}

}  // namespace vptest
