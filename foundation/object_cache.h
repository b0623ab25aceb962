#pragma once
// The named slot cache under every object pool of the engine.
//
// Objects are stored by value in a growable array; an object keeps its slot index while it
// lives, and a freed slot stays where it is and is handed out again, oldest freed first. Beside
// the slots the cache keeps one alive bit per slot, the count of live objects, an optional
// maximum, a name that every message carries, and a directed graph over the slot indices in
// which owners record dependencies between objects.
//
// Two notions of "alive" live side by side: the alive bit says the cache has the slot in use;
// the element's own flag (CacheElementTraitsC) says the object in it is live. Freeing and the
// iterator's stepping read the element's flag, FirstAlive and begin read the bits.
//
// The release build drops the reports, the maximum and the sanity report, but a slot is still
// freed only once and only within the array.
//
// Objects enter and leave only through VorurozezObjectCacheC, which is why this class is
// abstract.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/config.h"
#include "foundation/element_traits.h"
#include "foundation/graph.h"
#include "foundation/streams.h"
#include "foundation/type_name.h"

// "No index", as callers compare it with -1.
inline constexpr uint32_t kNoIndex = 4294967295u;

template <class T>
class ObjectCacheC {
  using Traits = CacheElementTraitsC<T>;

 public:
  // Node id = slot index; edge data = how often the dependency was added.
  using DependencyGraph = GraphC<unsigned int, unsigned int>;

  // A position over the slot array. It holds the array and indices rather than addresses, so
  // a slot appended during a walk moves nothing under it. Empty for a cache without slots.
  class iterator {
   public:
    iterator() = default;
    iterator(std::vector<T>* slots, size_t position, size_t end)
        : slots_(slots), position_(position), end_(end) {}

    bool operator==(const iterator& other) const {
      return slots_ == other.slots_ && position_ == other.position_;
    }
    T& operator*() const { return (*slots_)[position_]; }
    T* operator->() const { return &(*slots_)[position_]; }
    iterator& operator++() {
      ++position_;
      return *this;
    }
    size_t Index() const { return position_; }

    // Steps past slots whose element is not alive. A run of more than 100000 dead slots is
    // reported on every further step; the walk still goes on to the next live element.
    void IncreaseWhileOnDead() {
      if (slots_ == nullptr) return;
      uint32_t moves = 0;
      while (position_ < end_ && !Traits::IsAlive((*slots_)[position_])) {
        ++position_;
        if (kChecked && ++moves > 100000) {
          StreamLockC lock(StreamMutex());
          gErrorStream << "ERROR: sanity check fained in ";
          gErrorStream.nameFlag = true;
          gErrorStream << MethodName("iterator::IncreaseWhileOnDead");
          gErrorStream.nameFlag = false;
          gErrorStream << LineEnd;
        }
      }
    }

    bool GetRefSafe() const {
      if (slots_ == nullptr || position_ >= end_ || position_ >= slots_->size()) {
        ReportError(MethodName("iterator::GetRefSafe").c_str(),
                    slots_ == nullptr || position_ >= end_
                        ? " attempt to manipulate iterator past end of container!"
                        : " attempt to manipulate NULL iterator!");
        return false;
      }
      return true;
    }

   private:
    std::vector<T>* slots_ = nullptr;
    size_t position_ = 0;
    size_t end_ = 0;
  };

  explicit ObjectCacheC(std::string name) : name(std::move(name)) {}
  ObjectCacheC(std::string name, int32_t maxObjects)
      : name(std::move(name)), maxObjects_(maxObjects) {
    if (maxObjects > 0) slots_.reserve(static_cast<size_t>(maxObjects));
  }
  ObjectCacheC& operator=(const ObjectCacheC&) = delete;
  virtual ~ObjectCacheC() = default;

  // Only the protected cache is ever built; this keeps the plain one abstract.
  virtual void MarkProtected() = 0;

  // Stores a copy in the oldest freed slot or a new one; kNoIndex when the cache is full.
  uint32_t AllocateObject(T object) {
    if (kChecked && maxObjects_ != -1 && freeIndices_.empty() &&
        slots_.size() >= static_cast<size_t>(maxObjects_)) {
      ReportWarning(MethodName("AllocateObject").c_str(),
                    " attemping to exceed max number of objects. Nothing created!");
      return kNoIndex;
    }
    uint32_t index;
    if (!freeIndices_.empty()) {
      index = freeIndices_.front();
      freeIndices_.pop_front();
      slots_[index] = std::move(object);
      aliveBits_[index / 64] |= uint64_t{1} << (index % 64);
    } else {
      index = static_cast<uint32_t>(slots_.size());
      slots_.push_back(std::move(object));
      AppendAliveBit();
    }
    dependencies_.InsertNode(index, index);
    ++numAlive_;
    return index;
  }

  // Stores a copy in a new slot at the end, never in a freed one.
  uint32_t PushObject(const T& object) {
    if (kChecked && maxObjects_ != -1 && slots_.size() >= static_cast<size_t>(maxObjects_)) {
      StreamLockC lock(StreamMutex());
      gWarningStream << "WARNING: attemping to exceed max number of objects. Nothing created!"
                     << LineEnd;
      return kNoIndex;
    }
    const uint32_t index = static_cast<uint32_t>(slots_.size());
    slots_.push_back(object);
    ++numAlive_;
    dependencies_.InsertNode(index, index);
    AppendAliveBit();
    return index;
  }

  // Releases the object in a slot in use and queues the slot for reuse. A slot that is not in
  // use (out of range, element dead, or already freed) is refused, so no index is queued twice.
  void FreeObject(uint32_t index, const std::string& context) {
    if (index >= slots_.size()) {
      if constexpr (kChecked) {
        ReportError(MethodName("FreeObject").c_str(),
                    " attempt to delete object at out of bounds index: ", index, " in cache ",
                    name);
      }
      return;
    }
    if (!Traits::IsAlive(slots_[index]) || !IsSlotInUse(index)) {
      if constexpr (kChecked) {
        ReportError(MethodName("FreeObject").c_str(),
                    " attemped to delete an invalid reference in ", name,
                    " ObjectCacheC::DeleteObject! in: ", context);
      }
      return;
    }
    --numAlive_;
    Traits::Release(slots_[index]);
    dependencies_.RemoveNode(index);
    aliveBits_[index / 64] &= ~(uint64_t{1} << (index % 64));
    if (Traits::IsAlive(slots_[index])) {
      StreamLockC lock(StreamMutex());
      gWarningStream << "WARNING: object with index: " << index << " in object cache: " << name
                     << " was not set to dead after being deleted" << LineEnd;
    }
    freeIndices_.push_back(index);
  }

  void AddEdge(uint32_t from, uint32_t to) {
    if (dependencies_.HasEdge(from, to)) {
      ++dependencies_.GetEdgeData(from, to);
    } else {
      dependencies_.AddEdge(from, to, 1);
    }
  }

  void RemoveEdge(uint32_t from, uint32_t to) {
    if (!dependencies_.HasEdge(from, to)) {
      ReportError(MethodName("RemoveEdge").c_str(), " attempted to remove edge: (", from, ", ", to,
                  ") that did not exist!");
    } else if (dependencies_.GetEdgeData(from, to) == 1) {
      dependencies_.RemoveEdge(from, to);
    } else {
      --dependencies_.GetEdgeData(from, to);
    }
  }

  // The first slot whose alive bit is set; the end of the array when none is; null without slots.
  T* FirstAlive() {
    if (slots_.empty()) return nullptr;
    return slots_.data() + FirstAliveIndex();
  }
  iterator begin() {
    if (slots_.empty()) return {};
    return {&slots_, FirstAliveIndex(), slots_.size()};
  }
  iterator end() {
    if (slots_.empty()) return {};
    return {&slots_, slots_.size(), slots_.size()};
  }

  uint32_t GetNumAlive() const { return numAlive_; }
  uint32_t GetNumSlots() const { return static_cast<uint32_t>(slots_.size()); }
  int32_t GetMaxObjects() const { return maxObjects_; }
  const std::vector<uint64_t>& GetAliveBits() const { return aliveBits_; }
  uint32_t GetBitsInLastWord() const { return bitsInLastWord_; }
  const std::deque<uint32_t>& GetFreeIndices() const { return freeIndices_; }
  const DependencyGraph& GetDependencies() const { return dependencies_; }
  bool IsSlotInUse(uint32_t index) const {
    return index < slots_.size() && (aliveBits_[index / 64] >> (index % 64) & 1) != 0;
  }

  // The cache name printed in messages; owners may assign it at any time.
  std::string name;

 protected:
  // Used by the protected cache's copy: the same content, the same room for slots.
  ObjectCacheC(const ObjectCacheC& other)
      : name(other.name),
        dependencies_(other.dependencies_),
        freeIndices_(other.freeIndices_),
        maxObjects_(other.maxObjects_),
        numAlive_(other.numAlive_),
        aliveBits_(other.aliveBits_),
        bitsInLastWord_(other.bitsInLastWord_) {
    slots_.reserve(other.slots_.capacity());
    slots_.insert(slots_.end(), other.slots_.begin(), other.slots_.end());
  }

  static std::string MethodName(std::string_view operation) {
    return TemplateMethodName<T>("ObjectCacheC", operation);
  }

  DependencyGraph dependencies_;
  std::vector<T> slots_;

 private:
  void AppendAliveBit() {
    if (bitsInLastWord_ == 0 || bitsInLastWord_ == 64) {
      aliveBits_.push_back(0);
      bitsInLastWord_ = 0;
    }
    aliveBits_.back() |= uint64_t{1} << bitsInLastWord_;
    ++bitsInLastWord_;
  }
  size_t FirstAliveIndex() const {
    for (size_t i = 0; i < slots_.size(); ++i) {
      if (aliveBits_[i / 64] >> (i % 64) & 1) return i;
    }
    return slots_.size();
  }

  std::deque<uint32_t> freeIndices_;
  int32_t maxObjects_ = -1;
  uint32_t numAlive_ = 0;
  std::vector<uint64_t> aliveBits_;
  uint32_t bitsInLastWord_ = 0;
};
