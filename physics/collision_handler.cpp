#include "physics/collision_handler_internal.h"

#include "physics/collision_space.h"

// Which touching pairs get a response, and the records every contact leaves on the components.
//
// Sensors get records but no response. Shapes of the mask group never respond; wherever one
// covers a contact point of a masking-enabled component (on the pair's layers, less their
// mask-exception layers), that pair gets no response in this step either. A refused pair is
// tested again in the next step.

namespace {

// What the rule reads of a component; a shape without one reads as all zeros.
struct PairSideC {
  RigidCollisionShapeC* component = nullptr;
  uint32_t layers = 0;
  uint32_t group = 0;
  uint32_t exceptionLayers = 0;
  bool masking = false;
  bool sensor = false;
};

PairSideC ReadSide(const RigidCollisionSpaceC& space, const rbShape* shape) {
  PairSideC side;
  side.component = space.ComponentOf(shape->body);
  if (side.component == nullptr) return side;
  side.layers = side.component->GetLayers();
  side.group = side.component->GetGroup();
  side.exceptionLayers = side.component->GetMaskExceptionLayers();
  side.masking = side.component->GetMaskingEnabled();
  side.sensor = side.component->GetIsSensorShape();
  return side;
}

// The pair's shapes in the handler's order.
const rbShape* FirstShape(const rbArbiter* pair) { return pair->swapped ? pair->b : pair->a; }
const rbShape* SecondShape(const rbArbiter* pair) { return pair->swapped ? pair->a : pair->b; }

// Whether a mask-group part in the world, on one of the layers, covers one of the pair's contact
// points. This runs inside the step's pair search, where a broad-phase query would restamp the
// grid hash that is being walked (pairs reported twice, the contact graph looping), so the
// space's own parts are walked instead; masks are few, and only masking pairs get here.
bool ContactUnderMask(const RigidCollisionSpaceC& space, rbArbiter* pair, rbSpace* world,
                      uint32_t layers) {
  const int count = rbArbiterGetCount(pair);
  for (uint32_t slot = 0; slot < space.GetNumBodySlots(); slot++) {
    const RigidCollisionShapeC* component = space.ComponentAt(slot);
    if (component == nullptr) continue;
    for (rbShape* part : component->Parts()) {
      if (part->group != kMaskGroup || part->space != world || (part->layers & layers) == 0)
        continue;
      for (int i = 0; i < count; i++) {
        rbNearestHit hit;
        if (rbShapeNearestPoint(part, rbArbiterReadPoint(pair, i), &hit) < 0.0) return true;
      }
    }
  }
  return false;
}

// The record's impulse test: |J|^2 in extended precision, rounded to single precision, strictly
// above the threshold squared.
bool AboveThreshold(float jSquared, const RigidCollisionShapeC& component) {
  const float t = component.GetForceEventThreshold();
  return jSquared > t * t;
}

void FillFromOther(CollisionRecordC& record, const RigidCollisionShapeC* other) {
  if (other == nullptr) return;
  record.materialIndex = other->GetMaterialIndex();
  record.hostId1 = other->HostId1();
  record.hostId2 = other->HostId2();
}

void QueueCollisionRecords(RigidCollisionShapeC* a, RigidCollisionShapeC* b, bool queueOnA,
                           bool queueOnB, const rbArbiter* pair) {
  const int count = rbArbiterGetCount(pair);
  if (count == 0) return;
  const rbVec2 j = rbArbiterSumImpulses(pair);
  const long double jx = j.x;
  const long double jy = j.y;
  const auto jSquared = static_cast<float>(jx * jx + jy * jy);
  CollisionRecordC record;
  record.elasticity = static_cast<float>(pair->e);
  record.friction = static_cast<float>(pair->u);
  record.firstContact = rbArbiterIsFirst(pair) ? 1 : 0;
  record.surfaceVelocity = {static_cast<float>(pair->surfaceVr.x),
                            static_cast<float>(pair->surfaceVr.y)};
  record.impulse = {static_cast<float>(j.x), static_cast<float>(j.y)};
  for (int i = 0; i < count; i++) {
    const rbVec2 p = rbArbiterReadPoint(pair, i);
    const rbVec2 n = rbArbiterReadNormal(pair, i);
    record.point = {static_cast<float>(p.x), static_cast<float>(p.y)};
    record.normal = {static_cast<float>(n.x), static_cast<float>(n.y)};
    record.depth = static_cast<float>(rbArbiterReadDepth(pair, i));
    if (a != nullptr && (AboveThreshold(jSquared, *a) || a->GetIsSensorShape())) {
      FillFromOther(record, b);
      if (queueOnA) a->QueueCollisionRecord(record);
      record.materialIndex = record.hostId1 = record.hostId2 = 0;
    }
    if (b != nullptr && (AboveThreshold(jSquared, *b) || b->GetIsSensorShape())) {
      FillFromOther(record, a);
      if (queueOnB) b->QueueCollisionRecord(record);
      record.materialIndex = record.hostId1 = record.hostId2 = 0;
    }
  }
}

}  // namespace

bool OnCollisionBegin(rbArbiter*, rbSpace*, void*) { return true; }

bool OnCollisionPreSolve(rbArbiter* pair, rbSpace* world, void* data) {
  const auto& space = *static_cast<const RigidCollisionSpaceC*>(data);
  const PairSideC a = ReadSide(space, FirstShape(pair));
  const PairSideC b = ReadSide(space, SecondShape(pair));
  const bool maskPair = a.group == kMaskGroup || b.group == kMaskGroup;
  const bool testMasking = a.masking || b.masking || maskPair;
  if (a.sensor || b.sensor)
    QueueCollisionRecords(a.component, b.component, a.sensor, b.sensor, pair);
  const uint32_t exceptions = a.exceptionLayers | b.exceptionLayers;
  if (testMasking && ~exceptions != 0 &&
      ContactUnderMask(space, pair, world, (a.layers | b.layers) & ~exceptions))
    return false;
  return !a.sensor && !b.sensor && !maskPair;
}

void OnCollisionPostSolve(rbArbiter* pair, rbSpace*, void* data) {
  const auto& space = *static_cast<const RigidCollisionSpaceC*>(data);
  RigidCollisionShapeC* a = space.ComponentOf(FirstShape(pair)->body);
  RigidCollisionShapeC* b = space.ComponentOf(SecondShape(pair)->body);
  QueueCollisionRecords(a, b, true, true, pair);
}

void OnCollisionSeparate(rbArbiter*, rbSpace*, void*) {}
