/*
 * Holds the parts every index kind shares: linking a dynamic index to its static one, deleting an
 * index through its kind's release, visiting entries kept in keyed records, and colliding a
 * dynamic index's entries with its static index by one box query per entry.
 */
#include "physics/rigid/broadphase_internal.h"

#include <cstdlib>

#include "physics/rigid/report.h"
#include "physics/rigid/shape.h"

rbBounds rbShapeBoundsSource(void* shape) { return rbShapeGetBounds((rbShape*)shape); }

void rbBroadphaseConstruct(rbBroadphase* index, const rbBroadphaseOps* klass,
                           rbBroadphaseBoundsFunc boundsSource, rbBroadphase* staticIndex) {
  index->klass = klass;
  index->boundsSource = boundsSource;
  index->staticIndex = staticIndex;
  index->dynamicIndex = nullptr;
  // The link goes both ways, and the hard assert stops one static index from serving two dynamic
  // ones.
  if (staticIndex) {
    rbAssertHard(!staticIndex->dynamicIndex,
                 "This static index is already associated with a dynamic index.");
    staticIndex->dynamicIndex = index;
  }
}

void rbBroadphaseDelete(rbBroadphase* index) {
  if (!index) return;
  // The kind releases its own storage first; the record itself is freed here.
  if (index->klass) index->klass->release(index);
  std::free(index);
}

struct rbEntryVisit {
  rbBroadphaseEntryFunc func;
  void* data;
};

static void rbVisitRecordEntry(void* record, void* data) {
  rbEntryVisit* visit = (rbEntryVisit*)data;
  visit->func(*(void**)record, visit->data);
}

void rbBroadphaseForEachRecordEntry(rbKeyedSet* records, rbBroadphaseEntryFunc func, void* data) {
  rbEntryVisit visit = {func, data};
  rbKeyedSetForEach(records, rbVisitRecordEntry, &visit);
}

struct rbCollideStaticContext {
  rbBroadphase* dynamicIndex;
  rbBroadphase* staticIndex;
  rbBroadphasePairFunc func;
  void* data;
};

static void rbCollideStaticEntry(void* entry, void* data) {
  rbCollideStaticContext* context = (rbCollideStaticContext*)data;
  rbBounds box = context->dynamicIndex->boundsSource(entry);
  // The pair function is passed as a query function, so the dynamic entry, given as the probe,
  // arrives as a and the static entry arrives as b.
  rbBroadphaseQueryBounds(context->staticIndex, entry, box, (rbBroadphaseQueryFunc)context->func,
                          context->data);
}

void rbBroadphaseCollideStatic(rbBroadphase* dynamicIndex, rbBroadphase* staticIndex,
                               rbBroadphasePairFunc func, void* data) {
  if (!staticIndex || rbBroadphaseCount(staticIndex) == 0) return;
  rbCollideStaticContext context = {dynamicIndex, staticIndex, func, data};
  rbBroadphaseForEach(dynamicIndex, rbCollideStaticEntry, &context);
}
