#pragma once
// Questions about the shapes of one space, answered without stepping it. The point, segment and
// box queries consider only shapes that share a layer bit with the given mask and are not in the
// given group (group 0 filters nothing). The queries with callbacks hold the space's lock, so a
// callback cannot add or remove anything.

#include <cstdint>

#include "physics/rigid/arbiter.h"
#include "physics/rigid/space.h"

typedef void (*rbSpaceNearPointFunc)(rbShape* shape, double distance, rbVec2 point, void* data);
typedef void (*rbSpaceSegmentFunc)(rbShape* shape, double t, rbVec2 n, void* data);
typedef void (*rbSpaceBoundsFunc)(rbShape* shape, void* data);
typedef void (*rbSpaceOverlapFunc)(rbShape* shape, rbContactSet* contacts, void* data);

// Every shape whose nearest point lies closer than maxDistance (signed: negative means inside);
// sensors included.
void rbSpaceFindNearPoints(rbSpace* space, rbVec2 point, double maxDistance, uint32_t layers,
                           uint32_t group, rbSpaceNearPointFunc func, void* data);
// Every shape the segment from a to b hits; sensors included.
void rbSpaceCastSegment(rbSpace* space, rbVec2 a, rbVec2 b, uint32_t layers, uint32_t group,
                        rbSpaceSegmentFunc func, void* data);
// The first solid shape along the segment, or null; out (may be null) receives the hit, or
// {null, 1, (0, 0)} when there is none.
rbShape* rbSpaceCastSegmentFirst(rbSpace* space, rbVec2 a, rbVec2 b, uint32_t layers,
                                 uint32_t group, rbSegmentHit* out);
// Every shape whose cached box intersects box; sensors included.
void rbSpaceFindInBounds(rbSpace* space, rbBounds box, uint32_t layers, uint32_t group,
                         rbSpaceBoundsFunc func, void* data);
// Every shape that touches shape (filtered by shape's own layers and group), with the contacts,
// their normals pointing from shape toward the other. func may be null. Returns whether the last
// touching shape met found was a solid touch (neither of the two a sensor).
bool rbSpaceFindOverlaps(rbSpace* space, rbShape* shape, rbSpaceOverlapFunc func, void* data);
