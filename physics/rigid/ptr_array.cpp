/*
 * Grows by doubling from 4 slots, and pop and remove null the slot they vacate; every walk covers
 * only the first count items.
 */
#include "physics/rigid/ptr_array_internal.h"

#include <cstdlib>

#include "physics/rigid/report.h"

rbPtrArray* rbPtrArrayCreate() {
  // The record comes from std::calloc, so a failure here returns null, while the items buffer goes
  // through rbCalloc and aborts instead.
  rbPtrArray* array = (rbPtrArray*)std::calloc(1, sizeof(rbPtrArray));
  if (!array) return nullptr;
  array->capacity = 4;
  array->items = (void**)rbCalloc(4, sizeof(void*));
  return array;
}

void rbPtrArrayDelete(rbPtrArray* array) {
  if (!array) return;
  std::free(array->items);
  std::free(array);
}

void rbPtrArrayPush(rbPtrArray* array, void* item) {
  if (array->count == array->capacity) {
    // Capacity runs 4, 8, 16 and so on, and the buffer is reallocated only when the array is full.
    array->capacity *= 2;
    array->items = (void**)rbRealloc(array->items, (size_t)array->capacity * sizeof(void*));
  }
  array->items[array->count++] = item;
}

void* rbPtrArrayPop(rbPtrArray* array) {
  // count must be above zero; nothing here checks it.
  array->count--;
  void* item = array->items[array->count];
  array->items[array->count] = nullptr;
  return item;
}

void rbPtrArrayRemoveItem(rbPtrArray* array, void* item) {
  for (int32_t i = 0; i < array->count; i++) {
    if (array->items[i] == item) {
      array->count--;
      // Only the first match is removed: the last item fills its slot.
      array->items[i] = array->items[array->count];
      array->items[array->count] = nullptr;
      return;
    }
  }
}

bool rbPtrArrayContains(const rbPtrArray* array, const void* item) {
  for (int32_t i = 0; i < array->count; i++)
    if (array->items[i] == item) return true;
  return false;
}

void rbPtrArrayForEach(rbPtrArray* array, rbPtrArrayIterFunc func, void* data) {
  for (int32_t i = 0; i < array->count; i++) func(array->items[i], data);
}
