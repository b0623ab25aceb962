// An object on its own: the sync family's reports on empty slots and the transform setters.

#include <gtest/gtest.h>

#include <functional>

#include "foundation/config.h"
#include "tests/support/test_support.h"
#include "world/object.h"

namespace {

// A default-constructed object is alive (1), has id 0 and scale 1, and has no component in any
// slot.
TEST(ObjectTest, NewObjectIsAliveAtTheOriginWithEmptySlots) {
  const ObjectC object;
  EXPECT_EQ(object.alive, 1);
  EXPECT_EQ(object.uniqueId, 0u);
  EXPECT_FLOAT_EQ(object.scale, 1.0f);
  EXPECT_FALSE(object.HasAnyComponent());
}

TEST(ObjectTest, SettersWriteZeroZAndThePlaneAngle) {
  ObjectC object;
  object.z = 9.0f;
  object.SetPosition(1.0f, 2.0f);
  object.SetRotation(0.75f);
  EXPECT_FLOAT_EQ(object.x, 1.0f);
  EXPECT_FLOAT_EQ(object.y, 2.0f);
  // SetPosition writes z as 0, so the earlier 9 is lost.
  EXPECT_FLOAT_EQ(object.z, 0.0f);
  // The plane angle goes into rotation[2] only.
  EXPECT_FLOAT_EQ(object.rotation[2], 0.75f);
  object.StandardZorvelSync();  // nothing to sync, nothing reported
}

// Each sync on an empty slot reports its own text with the object's id and changes nothing.
TEST(ObjectTest, SyncOnEmptySlotReports) {
  // kChecked comes from foundation/config.h; in builds without the reports this test is skipped
  // rather than failed.
  if (!kChecked) GTEST_SKIP() << "reports are checked-build only";
  ObjectC object;
  object.uniqueId = 77;
  object.SetPosition(3.0f, 4.0f);
  struct Case {
    std::function<void()> sync;
    const char* method;
    const char* message;
  };
  // Both sprite slots share one message; the nav occluder case reports from SyncZorvel with
  // different text from the others.
  const Case cases[] = {
      {[&] { object.SyncToCollisionShape(); }, "ObjectC::SyncToCollisionShape",
       " canned ObjectC::SyncToCollisionShape() on object with no collision shape! Id was: "},
      {[&] { object.SyncSpriteComponent(kSpriteSlot); }, "ObjectC::SyncSpriteComponent",
       " called sprite sync function on invalid zorvel! Id was: "},
      {[&] { object.SyncSpriteComponent(kFluidEmitterSlot); }, "ObjectC::SyncSpriteComponent",
       " called sprite sync function on invalid zorvel! Id was: "},
      {[&] { object.SyncLightShapeToObject(); }, "ObjectC::SyncLightShapeToObject",
       " called ObjectC::SyncProjShapeToObject() on object with no light object! Id was: "},
      {[&] { object.SyncLightCastToObject(); }, "ObjectC::SyncLightCastToObject",
       " called ObjectC::SyncLightCastToObject() on object with no light object! Id was: "},
      {[&] { object.SyncEventObjectToObject(); }, "ObjectC::SyncEventObjectToObject",
       " called ObjectC::SyncEventObjectToObject() on object with no event object! Id was: "},
      {[&] { object.SyncAgentToObject(); }, "ObjectC::SyncAgentToObject",
       " canned ObjectC::SyncAiEntityToObject() on object with no ai zorvel! Id was: "},
      {[&] { object.SyncParticleOccToObject(); }, "ObjectC::SyncParticleOccToObject",
       " canned ObjectC::SyncParticleOccToObject() on object with no particle collision occluder "
       "shape! Id was: "},
      {[&] { object.SyncNavOccluderToObject(); }, "SyncZorvel",
       " Attempted to sync zorvel component that was not valid"},
      {[&] { object.SyncNavZoneToObject(); }, "ObjectC::SyncNavZoneToObject",
       " called sync function on invalid zorvel! Id was: "},
      {[&] { object.SyncSoundEmitterToObject(); }, "ObjectC::SyncSoundEmitterToObject",
       " canned ObjectC::SyncSoundEmitterToObject() on object with no sound emitter! Id was: "},
      {[&] { object.SyncSoundOcclusionToObject(); }, "ObjectC::SyncSoundOcclusionToObject",
       " canned ObjectC::SyncSoundOcclusionToObject() on object with no sound occluder! Id was: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    // A fresh capture per case, so each case's text is compared on its own.
    vptest::StdoutCapture out;
    c.sync();
    // Expected form: "ERROR: ", the method, a newline, the message, then the id 77 and a newline.
    EXPECT_EQ(out.Text(), std::string("ERROR: ") + c.method + "\n" + c.message + "77\n");
    // x still reads 3 after the failed sync, so the report left the position unchanged.
    EXPECT_FLOAT_EQ(object.x, 3.0f);
  }
}

// The teardown passes no spaces for actors whose objects hold no components.
TEST(ObjectTest, ReleaseOfAnEmptyObjectNeedsNoSpace) {
  ObjectC object;
  // A default ObjectSpacesC carries no space; the call only works because every slot is empty.
  object.ReleaseComponents(ObjectSpacesC{});  // empty slots need no space
  EXPECT_FALSE(object.HasAnyComponent());
}

}  // namespace
