#pragma once
// Broad-phase indexes: which entries (shapes) may overlap a box, a segment or each other. Two
// implementations stand behind one table of operations: the bounding-box tree and the grid hash.
// A dynamic index collides its entries against its static index too.

#include <cstdint>

#include "physics/rigid/bounds.h"
#include "physics/rigid/keyed_set_internal.h"

struct rbBroadphase;

typedef rbBounds (*rbBroadphaseBoundsFunc)(void* entry);
typedef void (*rbBroadphaseEntryFunc)(void* entry, void* data);
typedef void (*rbBroadphasePairFunc)(void* a, void* b, void* data);
typedef void (*rbBroadphaseQueryFunc)(void* probe, void* entry, void* data);
// Returns the fraction along the segment at which the walk may stop.
typedef double (*rbBroadphaseSegmentFunc)(void* probe, void* entry, void* data);

struct rbBroadphaseOps {
  void (*release)(rbBroadphase* index);
  int (*countEntries)(rbBroadphase* index);
  void (*forEachEntry)(rbBroadphase* index, rbBroadphaseEntryFunc func, void* data);
  bool (*containsEntry)(rbBroadphase* index, void* entry, rbHashValue key);
  void (*insertEntry)(rbBroadphase* index, void* entry, rbHashValue key);
  void (*removeEntry)(rbBroadphase* index, void* entry, rbHashValue key);
  void (*refreshAll)(rbBroadphase* index);
  void (*refreshEntry)(rbBroadphase* index, void* entry, rbHashValue key);
  void (*refreshAndCollide)(rbBroadphase* index, rbBroadphasePairFunc func, void* data);
  void (*queryBounds)(rbBroadphase* index, void* probe, rbBounds box, rbBroadphaseQueryFunc func,
                      void* data);
  void (*querySegment)(rbBroadphase* index, void* probe, rbVec2 a, rbVec2 b, double exit,
                       rbBroadphaseSegmentFunc func, void* data);
};

struct rbBroadphase {
  const rbBroadphaseOps* klass;
  rbBroadphaseBoundsFunc boundsSource;
  rbBroadphase* staticIndex;   // collided against by this index
  rbBroadphase* dynamicIndex;  // the index that uses this one as its static index
};

// The spaces index shapes by their cached world box.
rbBounds rbShapeBoundsSource(void* shape);

void rbBroadphaseConstruct(rbBroadphase* index, const rbBroadphaseOps* klass,
                           rbBroadphaseBoundsFunc boundsSource, rbBroadphase* staticIndex);
// Null is accepted. A dynamic index and its static index share bookkeeping (the trees' pair
// records): delete them together, never keep using one once the other is gone.
void rbBroadphaseDelete(rbBroadphase* index);
// Visits the entries of a set of records that each begin with their entry (tree leaves, grid
// handles).
void rbBroadphaseForEachRecordEntry(rbKeyedSet* records, rbBroadphaseEntryFunc func, void* data);

// Queries the static index with the box of every entry of the dynamic one.
void rbBroadphaseCollideStatic(rbBroadphase* dynamicIndex, rbBroadphase* staticIndex,
                               rbBroadphasePairFunc func, void* data);

inline int rbBroadphaseCount(rbBroadphase* index) { return index->klass->countEntries(index); }
inline void rbBroadphaseForEach(rbBroadphase* index, rbBroadphaseEntryFunc func, void* data) {
  index->klass->forEachEntry(index, func, data);
}
inline bool rbBroadphaseContains(rbBroadphase* index, void* entry, rbHashValue key) {
  return index->klass->containsEntry(index, entry, key);
}
inline void rbBroadphaseInsert(rbBroadphase* index, void* entry, rbHashValue key) {
  index->klass->insertEntry(index, entry, key);
}
inline void rbBroadphaseRemove(rbBroadphase* index, void* entry, rbHashValue key) {
  index->klass->removeEntry(index, entry, key);
}
inline void rbBroadphaseRefreshAll(rbBroadphase* index) { index->klass->refreshAll(index); }
inline void rbBroadphaseRefreshEntry(rbBroadphase* index, void* entry, rbHashValue key) {
  index->klass->refreshEntry(index, entry, key);
}
inline void rbBroadphaseRefreshAndCollide(rbBroadphase* index, rbBroadphasePairFunc func,
                                          void* data) {
  index->klass->refreshAndCollide(index, func, data);
}
inline void rbBroadphaseQueryBounds(rbBroadphase* index, void* probe, rbBounds box,
                                    rbBroadphaseQueryFunc func, void* data) {
  index->klass->queryBounds(index, probe, box, func, data);
}
inline void rbBroadphaseQuerySegment(rbBroadphase* index, void* probe, rbVec2 a, rbVec2 b,
                                     double exit, rbBroadphaseSegmentFunc func, void* data) {
  index->klass->querySegment(index, probe, a, b, exit, func, data);
}
