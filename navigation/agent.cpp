/*
 * Keeps an AI entity's place in step with its body and its light-space components. Also lets an
 * agent drop its entity when its pool releases it.
 */
#include "navigation/agent.h"

void AiEntityC::SetPosition(float x, float y) {
  if (!collisionShape.IsNull()) collisionShape->SetPosition({x, y});
  position = {x, y, 0.0f};
}

void AiEntityC::SyncComponents() {
  if (!collisionShape.IsNull()) {
    const Vector4 body = collisionShape->GetPosition();
    position = {body.x, body.y, 0.0f};
    rotation = collisionShape->GetRotation();
  }
  if (lightObject.IsValid()) {
    LightSpaceObjectC* occluder = lightObject.operator->();
    const Vector2& scale = occluder->GetScale();
    occluder->SetTransform(Vector4{position.x, position.y, 0.0f, 1.0f}, rotation, scale.x, scale.y);
  }
  if (light.IsValid()) light.operator->()->SetPosition({position.x, position.y, position.z, 1.0f});
}

void AiEntityC::ReportAlreadyHad() const { ReportComponentAlreadyHeld(uniqueId); }

// The entity goes first, so the released slot holds no reference to the AI space's record.
void AgentC::Release() {
  entity = nullptr;
  ZorvelC::Release();
}
