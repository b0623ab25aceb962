#pragma once
// The protected object pool: the only way objects enter and leave an ObjectCacheC, and the only
// source of counted handles into it.
//
// On top of the slot cache it keeps one handle count per slot (kept exact by the handles
// themselves), a lock flag that owners set around their walks, the conversion of host ids back
// into counted handles, and warnings when an object goes while other handles still reach it.
//
// The lock is a plain flag, not a thread lock: while it is set the checked build refuses
// creation and deletion; it never makes anyone wait and does not nest.
//
// The release build keeps the lock reports but drops the other reports and the lock test on
// creation and deletion. Identity stays tested there: deletion through a handle that is not
// valid for this cache, and host ids that no longer name their object, are refused silently.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/config.h"
#include "foundation/handle.h"
#include "foundation/object_cache.h"
#include "foundation/streams.h"
#include "foundation/type_name.h"

template <class T>
class VorurozezObjectCacheC : public ObjectCacheC<T> {
  using Base = ObjectCacheC<T>;
  using Traits = CacheElementTraitsC<T>;
  using Base::slots_;

 public:
  using Handle = HandleC<T>;
  using iterator = typename Base::iterator;

  explicit VorurozezObjectCacheC(std::string name) : Base(std::move(name)) {}
  VorurozezObjectCacheC(std::string name, uint32_t maxObjects)
      : Base(std::move(name), static_cast<int32_t>(maxObjects)) {
    handleCounts_.reserve(maxObjects);
  }
  // An independent cache with the same content; handles into the source keep pointing there.
  VorurozezObjectCacheC(const VorurozezObjectCacheC& other) : Base(other), locked_(other.locked_) {
    handleCounts_.reserve(other.handleCounts_.capacity());
    handleCounts_ = other.handleCounts_;
  }
  VorurozezObjectCacheC& operator=(const VorurozezObjectCacheC&) = delete;

  ~VorurozezObjectCacheC() override {
    if (kChecked && this->GetNumAlive() != 0) {
      StreamLockC lock(StreamMutex());
      gWarningStream << "WARNING: releaseing protected object cache (" << this->name
                     << ") that had lingering references in program: " << this->GetNumAlive()
                     << " detected" << LineEnd;
    }
  }

  void MarkProtected() override {}

  Handle CreateObject(T prototype) {
    if (RefusedWhileLocked("CreateObject")) return nullHandle_;
    const size_t slotCount = slots_.size();
    // Moved in, so that element types which must not be copied can still be pooled.
    const uint32_t uniqueId = Traits::GetUniqueId(prototype);
    const uint32_t index = this->AllocateObject(std::move(prototype));
    if (index == kNoIndex) return nullHandle_;
    if (slots_.size() > slotCount) {
      handleCounts_.push_back(0);
    } else {
      handleCounts_[index] = 0;  // forget the stale handles of the slot's former object
    }
    return Handle(index, uniqueId, &handleCounts_, &slots_);
  }

  Handle PushObjectHACK(const T& object) {
    if (RefusedWhileLocked("PushObjectHACK")) return nullHandle_;
    const uint32_t index = this->PushObject(object);
    if (index == kNoIndex) return nullHandle_;
    handleCounts_.push_back(0);
    return Handle(index, Traits::GetUniqueId(object), &handleCounts_, &slots_);
  }

  // Releases and frees the object the handle names and makes the handle null.
  void DeleteAndReleaseObject(Handle& handle, const std::string& context = "") {
    if (kChecked && locked_) {
      ReportError(MethodName("DeleteAndReleaseObject").c_str(),
                  " cannot delete object while protected container ", this->name,
                  " is locked in: ", context);
      return;
    }
    if (!handle.IsValid() || handle.counts != &handleCounts_) {
      if constexpr (kChecked) {
        ReportError(MethodName("DeleteAndReleaseObject").c_str(),
                    " attemped to delete an invalid reference in ", this->name,
                    " VorurozezObjectCacheC::DeleteObject! Id was: ", handle.uniqueId,
                    " in: ", context);
      }
      return;
    }
    const uint32_t index = handle.index;
    const uint32_t count = handleCounts_[index];
    if (kChecked && count != 1) {
      StreamLockC lock(StreamMutex());
      gWarningStream << "WARNING: deleted object in " << this->name
                     << " VorurozezObjectCacheC::DeleteObject that still had active program "
                        "handles! Id was: "
                     << handle.uniqueId
                     << ". Num handles still active was: " << static_cast<long>(count) - 1
                     << LineEnd;
    }
    handle.Invalidate();
    this->FreeObject(index, context);
  }

  void _Lock() {
    if (locked_) {
      ReportError(MethodName("_Lock").c_str(), " cannot lock already locked cache! ", this->name);
      return;
    }
    locked_ = true;
  }

  void _Unlock() {
    if (!locked_) {
      ReportError(MethodName("_Unlock").c_str(), " cannot unlock already unlocked cache! ",
                  this->name);
      return;
    }
    locked_ = false;
  }

  bool IsLocked() const { return locked_; }

  // Locks and returns the range of live objects; the caller walks it and then calls _Unlock.
  std::pair<iterator, iterator> LockGetRange() {
    _Lock();
    return {this->begin(), this->end()};
  }

  template <class Function>
  void ForEachLocked(Function&& function) {
    auto [position, end] = LockGetRange();
    while (position != end) {
      function(*position);
      if (!position.GetRefSafe()) break;
      ++position;
      position.IncreaseWhileOnDead();
    }
    _Unlock();
  }

  // Replaces the content with one counted handle per live object, in slot order.
  void GetAllHandles(std::vector<Handle>& handles) {
    handles.clear();
    for (uint32_t index = 0; index < slots_.size(); ++index) {
      if (Traits::IsAlive(slots_[index])) {
        handles.emplace_back(index, Traits::GetUniqueId(slots_[index]), &handleCounts_, &slots_);
      }
    }
  }

  // Appends one counted handle per dependency of the object in the slot.
  void GetDependentHandles(const uint32_t& index, std::vector<Handle>& handles) {
    std::vector<uint32_t> targets;
    this->dependencies_.GetAdjacentNodes(index, targets);
    for (uint32_t target : targets) {
      handles.emplace_back(target, Traits::GetUniqueId(slots_[target]), &handleCounts_, &slots_);
    }
  }

  Handle GetHandleWithHostId(const HostIdC& hostId) {
    if (!CheckHostId(hostId, "GetHandleWithHostId")) return nullHandle_;
    return Handle(hostId.index, hostId.uniqueId, &handleCounts_, &slots_);
  }

  bool IsValidHostId(const HostIdC& hostId) const { return HostIdFault(hostId) == kHostIdOk; }

  // Locks the cache and converts the host ids in order, stopping at the first that fails. The
  // cache stays locked until the caller's _Unlock, also after a failure.
  void LockGetHandlesWithHostIdList(std::vector<Handle>& handles,
                                    const std::vector<HostIdC>& hostIds) {
    if (kChecked && locked_) {
      ReportError(MethodName("LockGetHandlesWithHostIdList").c_str(),
                  " cannot lock already locked cache in call to "
                  "VorurozezObjectCacheC::LockGetHandlesWithHostIdList() ",
                  this->name, "!");
      return;
    }
    locked_ = true;
    handles.clear();
    for (const HostIdC& hostId : hostIds) {
      if (!CheckHostId(hostId, "LockGetHandlesWithHostIdList")) return;
      handles.emplace_back(hostId.index, hostId.uniqueId, &handleCounts_, &slots_);
    }
  }

  bool ActorPairAssert(const Handle& a, const Handle& b, const std::string& caller) const {
    if (a.IsValid() && b.IsValid()) return true;
    if constexpr (kChecked) {
      ReportError(MethodName("ActorPairAssert").c_str(),
                  " one of two handles passed in was invalid: a: ", a.IsValid() ? 1 : 0,
                  " b: ", b.IsValid() ? 1 : 0, " in method ", caller);
    }
    return false;
  }

  void ReportLingeringHandles() const {
    if constexpr (kChecked) {
      for (uint32_t count : handleCounts_) {
        if (count == 0) continue;
        StreamLockC lock(StreamMutex());
        gWarningStream << "WARNING: releasing protected object cache: " << this->name
                       << " that still had lingering handles! " << count << LineEnd;
      }
    }
  }

  const std::vector<uint32_t>& GetHandleCounts() const { return handleCounts_; }

 private:
  enum HostIdFaultE { kHostIdOk, kHostIdOutOfRange, kHostIdDead, kHostIdMismatch };

  HostIdFaultE HostIdFault(const HostIdC& hostId) const {
    if (hostId.index >= slots_.size()) return kHostIdOutOfRange;
    if (!Traits::IsAlive(slots_[hostId.index])) return kHostIdDead;
    if (Traits::GetUniqueId(slots_[hostId.index]) != hostId.uniqueId) return kHostIdMismatch;
    return kHostIdOk;
  }

  bool CheckHostId(const HostIdC& hostId, std::string_view operation) const {
    const HostIdFaultE fault = HostIdFault(hostId);
    if (kChecked && fault != kHostIdOk) {
      const std::string method = MethodName(operation);
      const char* list =
          " protected object cache in VorurozezObjectCacheC::GetHandlesWithostIdList() ";
      if (fault == kHostIdOutOfRange) {
        ReportError(method.c_str(), " host id list contained index that was out of range in", list,
                    this->name, ". Index was: ", hostId.index);
      } else if (fault == kHostIdDead) {
        ReportError(method.c_str(), " host id list contained the index of a dead object in", list,
                    this->name, ". Index was: ", hostId.index);
      } else {
        ReportError(method.c_str(),
                    " host id list element contained a unique id that did not match its indexed "
                    "object VorurozezObjectCacheC::GetHandlesWithostIdList() ",
                    this->name, ". Id passed was: ", hostId.uniqueId,
                    ". Id of object was: ", Traits::GetUniqueId(slots_[hostId.index]));
      }
    }
    return fault == kHostIdOk;
  }

  bool RefusedWhileLocked(std::string_view operation) const {
    if (kChecked && locked_) {
      ReportError(MethodName(operation).c_str(),
                  " cannot create object while protected container is locked");
      return true;
    }
    return false;
  }

  static std::string MethodName(std::string_view operation) {
    return TemplateMethodName<T>("VorurozezObjectCacheC", operation);
  }

  std::vector<uint32_t> handleCounts_;
  bool locked_ = false;
  Handle nullHandle_;
};
