#pragma once
// A growable array of untyped pointers. Removal moves the last item into the hole, so order is
// not kept.

#include <cstdint>

struct rbPtrArray {
  int32_t count;
  int32_t capacity;
  void** items;
};

typedef void (*rbPtrArrayIterFunc)(void* item, void* data);

// Starts empty with room for 4; null only when the record itself cannot be allocated.
rbPtrArray* rbPtrArrayCreate();
void rbPtrArrayDelete(rbPtrArray* array);  // null is accepted
void rbPtrArrayPush(rbPtrArray* array, void* item);
void* rbPtrArrayPop(rbPtrArray* array);
void rbPtrArrayRemoveItem(rbPtrArray* array, void* item);
bool rbPtrArrayContains(const rbPtrArray* array, const void* item);
void rbPtrArrayForEach(rbPtrArray* array, rbPtrArrayIterFunc func, void* data);
