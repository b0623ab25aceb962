#include "script_api/sprite_bodies.h"

#include "world/actor.h"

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
