#include "physics/static_col_shape.h"

#include "foundation/config.h"
#include "foundation/streams.h"

StaticColShapeC::StaticColShapeC(uint32_t uniqueId, int32_t hostUniqueId, int32_t hostObjectIndex,
                                 const RefC<CollisionShapeC>& collisionShape)
    : ZorvelC(hostUniqueId, hostObjectIndex, uniqueId), collisionShape_(collisionShape) {
  layerMask = kAllLayers;
}

void StaticColShapeC::AddBox(float width, float height) {
  // A component without a body is reported by its reference, like every other operation on it.
  if (CollisionShapeC* body = collisionShape_.operator->()) {
    body->AddBoxShape(width, height, 0.5f, 0.5f);
    body->Reindex();
  }
}

void StaticColShapeC::Release() {
  if (!collisionShape_.IsNull() && collisionShape_->IsInWorld()) collisionShape_->RemoveFromSpace();
  collisionShape_ = nullptr;
  ZorvelC::Release();
}
