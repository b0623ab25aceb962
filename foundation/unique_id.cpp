/*
 * Issues ids from one atomic counter per environment index and records the most recent id issued
 * by any index.
 */
#include "foundation/unique_id.h"

#include <atomic>

#include "foundation/streams.h"

namespace {
std::atomic<unsigned int> gCounters[kUniqueIdIndexCount];
std::atomic<unsigned int> gLastId{0};
}  // namespace

unsigned int GetNewUniqueId(int index) {
  if (index < 0 || index >= kUniqueIdIndexCount) {
    if (kChecked) {
      ReportError(VP_METHOD("GetNewUniqueId"), " environment index out of range: ", index);
    }
    return 0;
  }
  // fetch_add yields the old value, so a fresh counter issues 1.
  const unsigned int id = gCounters[index].fetch_add(1) + 1;
  gLastId.store(id);
  return id;
}

unsigned int GetLastUniqueId() { return gLastId.load(); }
