#include "script_api/sprite_bodies.h"

#include "world/actor.h"

namespace {

// The lookup's own name, by slot.
const char* SlotLookupName(SpriteSlotE slot) {
  return slot == kFluidEmitterSlot ? "GetFluidEmitterSafeSpc" : "GetSpriteSafeSpc";
}

void ReportSlot(SpriteSlotE slot, const char* failure, const char* label,
                const ScriptAddressC& address) {
  ReportError(VP_METHOD(SlotLookupName(slot)), failure, label, " envIndex: ", address.envIndex,
              " actIndex: ", address.actIndex, " obIndex: ", address.obIndex);
}

}  // namespace

HandleC<SpriteC> GetSpriteSlotSafe(lua_State* state, SpriteSlotE slot, const char* label,
                                   int* envIndex) {
  ScriptAddressC address;
  const RefC<ObjectC> object = GetObjectSafe(state, label, address);
  if (envIndex != nullptr) *envIndex = address.envIndex;
  if (object.IsNull()) {
    ReportSlot(slot, " object accessed was not valid in call to: ", label, address);
    return {};
  }
  const HandleC<SpriteC>& sprite = object->SpriteSlot(slot);
  if (!sprite.IsValid()) {
    ReportSlot(slot, " object accessed did not have a valid sprite in call to: ", label, address);
    return {};
  }
  return sprite;
}

bool SpriteHasClipFor(const SpriteC& sprite, const char* label) {
  if (sprite.HasValidClip()) return true;
  ReportError(VP_METHOD(label), " sprite zorvel did not have valid clip");
  return false;
}

bool SetSpriteSlotClip(lua_State* state, SpriteSlotE slot, const char* label) {
  int clipNumber = 0;
  int obIndex = 0;
  const bool read = ReadArgs(state, label, obIndex, clipNumber);
  ScriptAddressC address;
  const HandleC<ActorC> actor = GetActorSafe(state, label, address);
  // A number that named no clip or object must not fall back on clip 0 of object 0.
  if (!read || !actor.IsValid()) return false;
  return actor->SetClipOfSpriteComponent(obIndex, clipNumber, slot);
}
