#pragma once
// Shared references in slots whose indices stay stable while the reference is held, found by
// the referenced object's unique id. Users keep per-object data in vectors parallel to the
// slots, so a new reference takes over the lowest freed index (and with it those entries), and
// the vector grows only when no freed slot is left.

#include <cstdint>
#include <functional>
#include <queue>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/config.h"
#include "foundation/object_cache.h"
#include "foundation/ref.h"
#include "foundation/streams.h"
#include "foundation/type_name.h"

template <class T>
class VorurozezReferenceCacheC {
 public:
  uint32_t AddReference(RefC<T> reference) {
    if (reference.IsNull()) {
      Report("AddReference",
             " tried to pass NULL reference to VorurozezReferenceCacheC::AddReference");
      return kNoIndex;
    }
    if (GetReferenceIndex(reference) != kNoIndex) {
      if constexpr (kChecked) {
        ReportError(MethodName("AddReference").c_str(),
                    " reference to object with unique id: ", IdOf(reference),
                    " already exists in reference cache!");
      }
      return kNoIndex;
    }
    uint32_t index;
    if (!freeIndices_.empty()) {
      index = freeIndices_.top();
      freeIndices_.pop();
      references_[index] = reference;
    } else {
      index = static_cast<uint32_t>(references_.size());
      references_.push_back(reference);
    }
    lookup_[IdOf(reference)] = index;
    return index;
  }

  // Drops the slot's share of the reference; the object itself stays (references never free).
  uint32_t RemoveReference(RefC<T> reference) {
    if (reference.IsNull()) {
      Report("RemoveReference",
             " tried to pass NULL reference to VorurozezReferenceCacheC::RemoveReference");
      return kNoIndex;
    }
    auto entry = lookup_.find(IdOf(reference));
    if (entry == lookup_.end()) {
      if constexpr (kChecked) {
        ReportError(MethodName("RemoveReference").c_str(),
                    " reference to object with unique id: ", IdOf(reference),
                    " did not exist in reference cache during call to "
                    "VorurozezReferenceCacheC::RemoveReference!");
      }
      return kNoIndex;
    }
    const uint32_t index = entry->second;
    lookup_.erase(entry);
    references_[index] = RefC<T>();
    freeIndices_.push(index);
    return index;
  }

  uint32_t GetReferenceIndex(const RefC<T>& reference) const {
    if (reference.IsNull()) {
      Report(
          "GetReferenceIndex",
          " attempted to call VorurozezReferenceCacheC::GetReferenceIndex() with a NULL pointer!");
      return kNoIndex;
    }
    auto entry = lookup_.find(IdOf(reference));
    return entry != lookup_.end() ? entry->second : kNoIndex;
  }

  // An index past the slots is reported and answered with an empty reference.
  RefC<T>& operator[](uint32_t index) {
    if (index >= references_.size()) {
      if constexpr (kChecked) {
        ReportError(
            MethodName("operator []").c_str(),
            " index was over maximum in VorurozezReferenceCacheC::operator[]. Index was: ", index);
      }
      thread_local RefC<T> empty;
      empty = RefC<T>();
      return empty;
    }
    return references_[index];
  }

  uint32_t size() const { return static_cast<uint32_t>(references_.size()); }

 private:
  static uint32_t IdOf(const RefC<T>& reference) { return reference.GetPtr()->GetUniqueId(); }
  static std::string MethodName(const char* operation) {
    return TemplateMethodName<T>("VorurozezReferenceCacheC", operation);
  }
  static void Report(const char* operation, const char* message) {
    if constexpr (kChecked) ReportError(MethodName(operation).c_str(), message);
  }

  std::vector<RefC<T>> references_;
  std::unordered_map<uint32_t, uint32_t> lookup_;
  std::priority_queue<uint32_t, std::vector<uint32_t>, std::greater<uint32_t>> freeIndices_;
};
