#pragma once
// Counted handles into the slots of a protected object cache.
//
// A handle names a slot by index and remembers the unique id of the object it was made for, so
// it can tell when that object has died or its slot went to another object. Every slot has a
// handle count beside it; handles count themselves in when copied or assigned from a valid
// handle and out when a valid handle is destroyed or invalidated. A handle that went stale
// while held is never counted out, and a copy counts itself in even from a stale source: the
// caches rely on exactly these numbers (warnings on deletion, reuse of unreferenced buffers).
//
// Both builds test identity in full: a stale handle never reaches the object now in its slot,
// and nothing reads outside the cache's vectors. The release build drops the reports and
// traces (except the assignment trace).
//
// A copy of a stale handle still counts itself into its slot (the slot's count is reset when the
// slot is reused), but never into a slot that another object has since taken over.
//
// Handles deliberately have no move operations: a move would not count the way a copy does.

#include <cstdint>
#include <iostream>
#include <string_view>
#include <vector>

#include "foundation/config.h"
#include "foundation/element_traits.h"
#include "foundation/streams.h"
#include "foundation/type_name.h"

// The weak address of a pooled object: no count; it names the object only while its slot still
// holds an object with this id.
struct HostIdC {
  uint32_t uniqueId = 0;
  uint32_t index = 0;
};

template <class T, class Counts = std::vector<uint32_t>, class Slots = std::vector<T>>
class HandleC {
  using Traits = CacheElementTraitsC<T>;

 public:
  HandleC() = default;
  HandleC(uint32_t index, uint32_t uniqueId, Counts* counts, Slots* slots)
      : index(index), uniqueId(uniqueId), counts(counts), slots(slots) {
    if (counts != nullptr) IncrementHandleCount();
  }
  HandleC(const HandleC& other)
      : index(other.index),
        uniqueId(other.uniqueId),
        counts(other.counts),
        slots(other.slots),
        debugTag(other.debugTag) {
    // A copy counts itself in even from a stale source, except into a slot that another object
    // has taken over: that count would never be counted out again.
    if (slots != nullptr && !SlotTakenByOther()) IncrementHandleCount();
    Trace("copied handle");
  }
  HandleC& operator=(const HandleC& other) {
    if (debugTag != 0)
      std::cout << "copied handle via = "
                << "  " << debugTag << std::endl;
    if (index == other.index && uniqueId == other.uniqueId && slots == other.slots) return *this;
    if (IsValid()) DecrementHandleCount();
    if (other.IsValid()) other.IncrementHandleCount();
    index = other.index;
    uniqueId = other.uniqueId;
    counts = other.counts;
    slots = other.slots;
    debugTag = other.debugTag;
    return *this;
  }
  ~HandleC() { Invalidate(); }

  bool IsValid() const {
    const T* element = Slot();
    return element != nullptr && Traits::IsAlive(*element) &&
           Traits::GetUniqueId(*element) == uniqueId;
  }

  void Invalidate() {
    Trace("attempt invalidate");
    if (IsValid()) {
      Trace("invalidated");
      if ((*counts)[index] == 0) {
        // Counting below zero would wrap the slot's count; the release build skips the count
        // silently but still lets go of the handle.
        if constexpr (kChecked) {
          ReportError(MethodName("Invalidate").c_str(),
                      " attempting to invalidate a handle that points to an object with 0 handles "
                      "pointing to it. Something has gone horridly wrong");
          return;
        }
      } else {
        DecrementHandleCount();
      }
    }
    index = 0;
    uniqueId = 0;
    counts = nullptr;
    slots = nullptr;
    debugTag = 0;
  }

  void DebugAssertValid() const {
    if constexpr (kChecked) {
      const std::string method = MethodName("DebugAssertValid");
      if (counts == nullptr) {
        ReportError(method.c_str(), " handle to object with unique id: ", uniqueId, " was null!");
        return;
      }
      const T* element = Slot();
      if (element == nullptr) {
        ReportError(
            method.c_str(), " handle to object with unique id: ", uniqueId,
            " was flagged as non-existant! Object must have been deleted at an earlier time.");
        return;
      }
      if (!Traits::IsAlive(*element)) {
        ReportError(
            method.c_str(), " handle to object with unique id: ", uniqueId,
            " was flagged as non-existant! Object must have been deleted at an earlier time.");
      }
      if (Traits::GetUniqueId(*element) != uniqueId) {
        ReportError(method.c_str(), " handle to object with unique id: ", uniqueId,
                    " does not match referenced object with id: ", Traits::GetUniqueId(*element),
                    "!");
      }
      if (Traits::CheckValue(*element) != kCheckLive) {
        ReportError(method.c_str(), " handle to object with unique id: ", uniqueId,
                    " does not pass sanity check!");
      }
    }
  }

  uint32_t GetNumHandlesExist() const {
    if (IsValid()) return (*counts)[index];
    if constexpr (kChecked) {
      ReportError(MethodName("GetNumHandlesExist").c_str(),
                  " cannot call HandleC::GetNumHandlesExist() on a non-valid handle!");
    }
    return 0;
  }

  // The object in the slot; null for a handle that is not valid, so a stale handle never
  // reaches an object that took over its slot.
  T* operator->() const {
    DebugAssertValid();
    return IsValid() ? &(*slots)[index] : nullptr;
  }

  HostIdC GetHostId() const { return {uniqueId, index}; }

  uint32_t index = 0;
  uint32_t uniqueId = 0;
  Counts* counts = nullptr;
  Slots* slots = nullptr;
  int32_t debugTag = 0;

 private:
  // The element the handle points at; null without a cache or past the end of either vector.
  const T* Slot() const {
    if (counts == nullptr || slots == nullptr) return nullptr;
    if (index >= slots->size() || index >= counts->size()) return nullptr;
    return &(*slots)[index];
  }
  bool SlotTakenByOther() const {
    const T* element = Slot();
    return element != nullptr && Traits::IsAlive(*element) &&
           Traits::GetUniqueId(*element) != uniqueId;
  }
  void IncrementHandleCount() const {
    if (counts == nullptr || index >= counts->size()) return;
    TraceCount(++(*counts)[index]);
  }
  void DecrementHandleCount() const {
    if (counts == nullptr || index >= counts->size()) return;
    TraceCount(--(*counts)[index]);
  }
  void TraceCount(uint32_t count) const {
    if (kChecked && debugTag != 0)
      std::cout << "h count " << count << "  " << debugTag << std::endl;
  }
  void Trace(const char* text) const {
    if (kChecked && debugTag != 0) std::cout << text << "  " << debugTag << std::endl;
  }
  static std::string MethodName(std::string_view operation) {
    return TemplateMethodName<T>("HandleC", operation);
  }
};
