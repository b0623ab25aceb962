// The actor set's bookkeeping: indices, unique ids, the object-id index, lookups and their
// reports, extensions and their hosts, dependencies and the per-frame walks.

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "foundation/config.h"
#include "tests/world/model_fixture.h"

using namespace modeltest;

namespace {

// The fixture has no spaces, because its actors get no components. That lets teardown release with
// an empty ObjectSpacesC.
class ActorSetTest : public ::testing::Test {
 protected:
  ActorSetTest() { set.Initialize(-2048.0f, -2048.0f, 2048.0f, 2048.0f, 20, 20); }
  ~ActorSetTest() override {
    vptest::StdoutCapture quiet;
    set.ReleaseAllActors(ObjectSpacesC{});
    prototype.Delete();
  }

  // This looks up an actor by index under the caller name "test".
  ActorSetC::Handle Actor(uint32_t index) { return set.GetActor(index, "test"); }

  ExtLog log;
  RefC<ActorExtC> prototype{new CountingExtC(&log), true};
  ActorSetC set{kArea};
};

TEST_F(ActorSetTest, IndicesAreReusedOldestReleasedFirst) {
  for (uint32_t expected : {0u, 1u, 2u}) EXPECT_EQ(set.CreateActor(prototype), expected);
  // Actor 1 is released before actor 0. The next two actors take 1, then 0, and only then does the
  // pool hand out the new index 3.
  set.ReleaseActor(1, {});
  set.ReleaseActor(0, {});
  EXPECT_EQ(set.CreateActor(prototype), 1u);
  EXPECT_EQ(set.CreateActor(prototype), 0u);
  EXPECT_EQ(set.CreateActor(prototype), 3u);
  // The index is the pool slot, so the host id names the actor.
  for (uint32_t index = 0; index < 4; ++index) {
    EXPECT_EQ(Actor(index).index, index);
    // A host id is made from the actor's unique id and its index, and it finds the same actor
    // again.
    EXPECT_EQ(set.GetActorHandleWithHostId({Actor(index)->GetUniqueId(), index}).index, index);
  }
}

TEST_F(ActorSetTest, UniqueIdsAreNeverReused) {
  std::set<uint32_t> seen;
  size_t issued = 0;
  // Over 20 rounds, each round issues 5 ids: one actor and four objects, one of them in a reused
  // slot. That gives 100 ids, and all must differ. Every even round releases its actor, and its
  // index may then be reused.
  for (int round = 0; round < 20; ++round) {
    const uint32_t index = set.CreateActor(prototype);
    const ActorSetC::Handle actor = Actor(index);
    seen.insert(actor->GetUniqueId());
    ++issued;
    for (int i = 0; i < 3; ++i) {
      seen.insert(actor->GetObjects()[set.CreateObject(actor)].uniqueId);
      ++issued;
    }
    // Reused object slots get new ids too.
    set.ReleaseObject(index, 1, {});
    seen.insert(actor->GetObjects()[set.CreateObject(actor)].uniqueId);
    ++issued;
    if (round % 2 == 0) set.ReleaseActor(index, {});
  }
  EXPECT_EQ(seen.size(), issued);
  // No issued id is 0.
  EXPECT_EQ(seen.count(0), 0u);
}

TEST_F(ActorSetTest, ObjectSlotsAreReusedLowestFirst) {
  set.CreateActor(RefC<ActorExtC>());
  const ActorSetC::Handle actor = Actor(0);
  for (uint32_t expected : {0u, 1u, 2u}) EXPECT_EQ(set.CreateObject(actor), expected);
  const uint32_t oldId = actor->GetObjects()[1].uniqueId;
  // When slot 1 is reused, it gets a fresh unique id, its own index and the owner's actor id.
  ASSERT_TRUE(set.ReleaseObject(0, 1, {}));
  EXPECT_EQ(set.CreateObject(actor), 1u);
  EXPECT_NE(actor->GetObjects()[1].uniqueId, oldId);
  EXPECT_EQ(actor->GetObjects()[1].objectIndex, 1u);
  EXPECT_EQ(actor->GetObjects()[1].actorUniqueId, actor->GetUniqueId());
  // With 0 to 2 filled, the next object is a new slot, 3.
  EXPECT_EQ(set.CreateObject(actor), 3u);
  // Slots freed in any order come back lowest first, before any new slot.
  for (uint32_t expected : {4u, 5u, 6u, 7u}) EXPECT_EQ(set.CreateObject(actor), expected);
  // Slots 6, 2, 7, 0 and 4 are freed in this order, but come back lowest first: 0, 2, 4.
  for (uint32_t index : {6u, 2u, 7u, 0u, 4u}) ASSERT_TRUE(set.ReleaseObject(0, index, {}));
  for (uint32_t expected : {0u, 2u, 4u}) EXPECT_EQ(set.CreateObject(actor), expected);
  ASSERT_TRUE(set.ReleaseObject(0, 1, {}));
  // Freeing 1 makes it the lowest free slot. Then 6 and 7 are taken before the new slot 8.
  for (uint32_t expected : {1u, 6u, 7u, 8u}) EXPECT_EQ(set.CreateObject(actor), expected);
  // The next actor in the pool slot starts with no slots, dead or alive.
  ASSERT_TRUE(set.ReleaseObject(0, 3, {}));
  // All slots except 3 are dead when the actor goes. The actor that next takes pool slot 0 has
  // only the two objects it creates.
  set.ReleaseActor(0, {});
  ASSERT_EQ(set.CreateActor(RefC<ActorExtC>()), 0u);
  for (uint32_t expected : {0u, 1u}) EXPECT_EQ(set.CreateObject(Actor(0)), expected);
  EXPECT_EQ(Actor(0)->GetObjects().size(), 2u);
}

TEST_F(ActorSetTest, ObjectIdsFollowTheirObjects) {
  set.CreateActor(RefC<ActorExtC>());
  set.CreateActor(RefC<ActorExtC>());
  std::vector<uint32_t> ids;
  // ids[0] and ids[1] belong to actor 0, and ids[2] and ids[3] to actor 1.
  for (uint32_t actor : {0u, 1u}) {
    for (int i = 0; i < 2; ++i)
      ids.push_back(Actor(actor)->GetObjects()[set.CreateObject(Actor(actor))].uniqueId);
  }
  EXPECT_EQ(set.GetActorFromObjectUniqueId(ids[3], "test").index, 1u);
  set.ReleaseObject(1, 0, {});
  // Releasing actor 1's object 0 and all of actor 0 leaves only ids[3] in the object-id index.
  set.ReleaseActor(0, {});
  EXPECT_EQ(set.GetNumObjectIds(), 1u);
  EXPECT_EQ(set.GetActorFromObjectUniqueId(ids[3], "test").index, 1u);

  vptest::StdoutCapture out;
  for (uint32_t gone : {ids[0], ids[1], ids[2]}) {
    // Each released id finds no actor. In checked builds each lookup reports the id and the caller
    // name it was given.
    EXPECT_FALSE(set.GetActorFromObjectUniqueId(gone, "caller").IsValid());
  }
  if (kChecked) {
    EXPECT_NE(
        out.Text().find(" call to ActorSetC::GetActorFromObjectUniqueId(), object not found with "
                        "unique object Id: " +
                        std::to_string(ids[0]) + ". Called from method: caller"),
        std::string::npos);
  }
}

// Native lookups treat every index that names no live actor or object alike: a report, no crash.
TEST_F(ActorSetTest, LookupsReportBadIndices) {
  if (!kChecked) GTEST_SKIP() << "reports are checked-build only";
  // The setup gives actor 0 a live object 0 and a dead object 1, and releases actor 1. This covers
  // out-of-range, released and dead indices.
  set.CreateActor(RefC<ActorExtC>());
  set.CreateActor(RefC<ActorExtC>());
  set.CreateObject(Actor(0));
  set.CreateObject(Actor(0));
  set.ReleaseObject(0, 1, {});
  set.ReleaseActor(1, {});
  struct Case {
    const char* what;
    std::function<bool()> lookup;
    const char* message;
  };
  const Case cases[] = {
      {"negative actor", [&] { return set.GetActor(-1, "c").IsValid(); },
       "ActorSetC::GetActor\n lookup index integer was out of range"},
      {"actor past end", [&] { return set.GetActor(2, "c").IsValid(); },
       "ActorSetC::GetActor\n lookup index integer was out of range"},
      {"released actor", [&] { return set.GetActor(1, "Caller").IsValid(); },
       " actor with handle: 1 did not exist in call to ActorSetC::GetActor() from method: Caller"},
      {"negative object", [&] { return !Actor(0)->GetObjectA(-1).IsNull(); },
       "ActorC::GetObjectA\n objectIndex: -1 was invalid in call to ActorC::GetObject()!"},
      {"object past end", [&] { return !Actor(0)->GetObjectA(2).IsNull(); },
       " objectIndex: 2 was invalid in call to ActorC::GetObject()!"},
      {"dead object", [&] { return !Actor(0)->GetObjectA(1).IsNull(); },
       " objectIndex: 1 was a dead object in call to ActorC::GetObject()!"},
      {"release dead object", [&] { return Actor(0)->ReleaseObject(1, {}); },
       "ActorC::ReleaseObject\n objectIndex: 1 was a dead object in call to ActorC::GetObject()!"},
      {"sound", [&] { return Actor(0)->GetSound(0).IsValid(); },
       "ActorC::GetSound\n sound handle: 0 was invalid in call to ActorC::GetSound()!"},
      {"clip", [&] { return Actor(0)->SetClipOfSpriteComponent(0, 0, kSpriteSlot); },
       " clip handle: 0 was invalid in call to ActorC::SetClip()!"},
  };
  // Each case runs under its own output capture and trace label. It must return false and print
  // its own message.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vptest::StdoutCapture out;
    EXPECT_FALSE(c.lookup());
    EXPECT_NE(out.Text().find(c.message), std::string::npos) << out.Text();
  }
}

TEST_F(ActorSetTest, ExtensionIsClonedHostedAndReleasedOnce) {
  const uint32_t index = set.CreateActor(prototype);
  // The null-prototype actor adds no clone. Only the 41 actors made from the prototype are
  // counted.
  set.CreateActor(RefC<ActorExtC>());  // an actor without type
  // Growing the pool moves actors; the extension must stay with exactly one of them.
  for (int i = 0; i < 40; ++i) set.CreateActor(prototype);
  EXPECT_EQ(log.clones, 41);
  RefC<ActorExtC> extension = Actor(index)->GetExtension();
  EXPECT_NE(extension.GetPtr(), prototype.GetPtr());
  Actor(index)->SetName("hero");
  EXPECT_EQ(extension->GetHost().GetName(), "hero");

  vptest::StdoutCapture out;
  // An actor that already has an extension refuses a second one. It reports this and clones
  // nothing.
  Actor(index)->SetExtension(prototype, ActorHostC());
  EXPECT_EQ(log.clones, 41);
  EXPECT_NE(out.Text().find("ERROR: cannot set actor extension for actor with session id " +
                            std::to_string(Actor(index)->GetUniqueId()) +
                            ". Actor already had an extension"),
            std::string::npos);
  // Asking for a missing extension returns null with a warning.
  EXPECT_TRUE(Actor(1)->GetExtension().IsNull());
  EXPECT_NE(out.Text().find("WARNING: attempting to retirve a null actor extension"),
            std::string::npos);

  // Forty-one extensions, each updated with 0.5, add up to 20.5 in log.updated.
  set.UpdateExtensions(0.5f);
  EXPECT_FLOAT_EQ(log.updated, 41 * 0.5f);
  const ActorHostC host = extension->GetHost();
  extension = RefC<ActorExtC>();  // the actor frees its extension: hold no copy past that
  // Releasing the actor releases and destroys its extension once each, and its host becomes
  // invalid.
  set.ReleaseActor(index, {});
  EXPECT_EQ(log.releases, 1);
  EXPECT_EQ(log.destroyed, 1);
  EXPECT_FALSE(host.IsValid());
  // The slot's next actor is another actor: the old host id does not name it.
  set.CreateActor(prototype);
  EXPECT_FALSE(host.IsValid());
}

TEST_F(ActorSetTest, DependenciesDrawFromMeanPositions) {
  set.CreateActor(RefC<ActorExtC>());
  set.CreateActor(RefC<ActorExtC>());
  set.CreateActor(RefC<ActorExtC>());
  for (int i = 0; i < 2; ++i) set.CreateObject(Actor(0));
  Actor(0)->GetObjectA(0)->SetPosition(2.0f, 0.0f);
  Actor(0)->GetObjectA(1)->SetPosition(4.0f, 6.0f);
  set.AddDependency(Actor(1), Actor(0));
  // The dependency is added twice and removed once. The edges are counted, so actor 0 is still
  // listed as depending on actor 1.
  set.AddDependency(Actor(1), Actor(0));
  set.RemoveDependency(Actor(1), Actor(0));  // counted: one edge remains
  std::vector<ActorSetC::Handle> dependents;
  set.GetDependentActors(1, dependents);
  ASSERT_EQ(dependents.size(), 1u);
  EXPECT_EQ(dependents[0].index, 0u);

  DebugShapeQueueC queue;
  set.DrawDependencies(queue);
  EXPECT_FALSE(queue.empty());
  ClearDebugShapes(queue);
  // The mean of (2, 0) and (4, 6) is (3, 3).
  EXPECT_FLOAT_EQ(Actor(0)->GetMeanObjectPosition().x, 3.0f);
  EXPECT_FLOAT_EQ(Actor(0)->GetMeanObjectPosition().y, 3.0f);
  // All objects dead: the origin.
  set.ReleaseObject(0, 0, {});
  set.ReleaseObject(0, 1, {});
  EXPECT_FLOAT_EQ(Actor(0)->GetMeanObjectPosition().x, 0.0f);
  EXPECT_FLOAT_EQ(Actor(0)->GetMeanObjectPosition().y, 0.0f);

  vptest::StdoutCapture out;
  // Adding a dependency on a null handle reports, naming AddDependency.
  set.AddDependency(Actor(1), ActorSetC::Handle());
  if (kChecked) {
    EXPECT_NE(out.Text().find(" in method AddDependency"), std::string::npos);
  }
}

// Listener results name the actor once per listener, then the objects whose bodies passed.
TEST_F(ActorSetTest, CollisionListenersCollectObjectsThatCollided) {
  // Real spaces are needed here, because the listener reads collision records from the bodies.
  AreaSpacesC spaces;
  set.CreateActor(RefC<ActorExtC>());
  const ActorSetC::Handle actor = Actor(0);
  for (int i = 0; i < 4; ++i) {
    const uint32_t object = set.CreateObject(actor);
    ASSERT_TRUE(
        actor->GetObjectA(object)->CreateCollisionShape(spaces.collision, 1.0f, 1.0f, false));
  }
  // Collision records are queued only on the bodies of objects 0 and 3.
  for (int object : {0, 3}) actor->GetObjectA(object)->collisionShape->QueueCollisionRecord({});
  actor->AddZorvelEventListener(kEventOnCollision);
  ZorvelEventResultsC results;
  actor->RunZorvelEventListeners(results);
  // The list starts with actor index 0, then objects 0 and 3, and ends with -1.
  EXPECT_EQ(results.lists[kEventOnCollision], (std::vector<int32_t>{0, 0, 3, -1}));
  // A released object's body is no longer watched.
  set.ReleaseObject(0, 3, spaces.All());
  results.Clear();
  actor->RunZorvelEventListeners(results);
  EXPECT_EQ(results.lists[kEventOnCollision], (std::vector<int32_t>{0, 0, -1}));
  // The actor is released here with the real spaces, while those spaces still exist. The fixture
  // teardown only passes empty spaces.
  set.ReleaseActor(0, spaces.All());
}

}  // namespace
