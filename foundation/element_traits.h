#pragma once
// What caches and handles ask of an element type: whether the object in a slot is live, the
// unique id handles compare with, the check word, and the release that a cache runs when it
// frees the slot. The default reads the members IsAlive(), GetUniqueId(), checkValue and
// Release(). Element types with other answers specialise CacheElementTraitsC, deriving from
// MemberElementTraitsC to change one answer, or from one of the ready-made forms below:
//
//   template <> struct CacheElementTraitsC<SpriteClipC> : AlwaysAliveElementTraitsC<SpriteClipC>
//   {}; template <> struct CacheElementTraitsC<SpriteSheetC> : ZeroIdElementTraitsC<SpriteSheetC>
//   {};

#include <cstdint>

#include "foundation/ref.h"

// The answers read from the element's own members.
template <class T>
struct MemberElementTraitsC {
  static bool IsAlive(const T& element) { return element.IsAlive(); }
  static uint32_t GetUniqueId(const T& element) { return element.GetUniqueId(); }
  static uint32_t CheckValue(const T& element) { return element.checkValue; }
  static void Release(T& element) { element.Release(); }
};

template <class T>
struct CacheElementTraitsC : MemberElementTraitsC<T> {};

// Elements that are never freed one by one (sprite clips, depth-stencil states): every slot
// counts as live, and a release has nothing to do.
template <class T>
struct AlwaysAliveElementTraitsC : MemberElementTraitsC<T> {
  static bool IsAlive(const T&) { return true; }
  static void Release(T&) {}
};

// Elements without an identity of their own (sprite sheets): always live, id always 0, so a
// handle stays valid for whatever sheet its slot holds.
template <class T>
struct ZeroIdElementTraitsC : AlwaysAliveElementTraitsC<T> {
  static uint32_t GetUniqueId(const T&) { return 0; }
};

// A wrapper slot is live while it holds its object; its id is the object's, its check word the
// wrapper's own.
template <class T>
struct CacheElementTraitsC<ObjectRefC<T>> {
  static bool IsAlive(const ObjectRefC<T>& element) { return element.object != nullptr; }
  static uint32_t GetUniqueId(const ObjectRefC<T>& element) {
    return element.object != nullptr ? element.object->GetUniqueId() : 0;
  }
  static uint32_t CheckValue(const ObjectRefC<T>& element) { return element.checkValue; }
  static void Release(ObjectRefC<T>& element) { element.Release(); }
};
