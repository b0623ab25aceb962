#include "physics/static_col_shape.h"

#include "foundation/config.h"
#include "foundation/streams.h"

StaticColShapeC::StaticColShapeC(uint32_t uniqueId, int32_t hostUniqueId, int32_t hostObjectIndex,
                                 const RefC<CollisionShapeC>& collisionShape)
    : ZorvelC(hostUniqueId, hostObjectIndex, uniqueId), collisionShape_(collisionShape) {
  layerMask = kAllLayers;
}

void StaticColShapeC::AddBox(float width, float height) {
  if (collisionShape_.IsNull()) {
    ReportError(VP_METHOD("StaticColShapeC::AddBox"), " cannot add a box: the component has no collision shape");
    return;
  }
  collisionShape_->AddBoxShape(width, height, 0.5f, 0.5f);
  collisionShape_->Reindex();
}

void StaticColShapeC::Release() {
  if (!collisionShape_.IsNull() && collisionShape_->IsInWorld()) collisionShape_->RemoveFromSpace();
  collisionShape_ = nullptr;
  ZorvelC::Release();
}
