#pragma once
// A keyed database: a protected object cache and a table from key to one counted handle into
// it. It never loads or creates anything itself: its owner creates the object in `cache`,
// registers the handle under its key, and asks for the key before it loads again.
//
// A key whose object was deleted without removing the key is not taken: registering it again
// replaces the stale entry, so the key can be loaded again.

#include <string>
#include <unordered_map>

#include "foundation/handle.h"
#include "foundation/streams.h"
#include "foundation/type_name.h"
#include "foundation/vorurozez_object_cache.h"

template <class T, class Key>
class DatabaseC {
 public:
  using Handle = HandleC<T>;
  using Lookup = std::unordered_map<Key, Handle>;

  DatabaseC(const std::string& name, uint32_t maxObjects) : cache(name, maxObjects) {}
  // Without a limit on the number of objects.
  explicit DatabaseC(const std::string& name) : cache(name) {}
  // A copy would hold handles into this database's cache.
  DatabaseC(const DatabaseC&) = delete;
  DatabaseC& operator=(const DatabaseC&) = delete;

  void AddHandleToLookup(const Key& key, Handle handle) {
    if (GetHandleFromLookup(key).IsValid()) {
      ReportError(MethodName("AddHandleToLookup").c_str(),
                  " attempted to add object with a name that was already taken: ", key);
      return;
    }
    lookup_.insert_or_assign(key, handle);
  }

  // Counts the registered handle out; the object stays in the cache.
  void RemoveHandleFromLookup(const Key& key) {
    if (lookup_.erase(key) == 0) {
      ReportError(MethodName("RemoveHandleFromLookup").c_str(),
                  " attempted to remove non-existant lookup value: ", key);
    }
  }

  Handle GetHandleFromLookup(const Key& key) const {
    auto entry = lookup_.find(key);
    return entry != lookup_.end() ? entry->second : Handle();
  }

  Lookup GetLookup() const { return lookup_; }

  // Declared before the lookup, so the lookup's handles are counted out while it still exists.
  VorurozezObjectCacheC<T> cache;

 private:
  static std::string MethodName(const char* operation) {
    return TemplateMethodName<T, Key>("DatabaseC", operation);
  }

  Lookup lookup_;
};
