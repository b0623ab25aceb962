// An actor's whole life against real spaces: components of every kind created through their
// objects, synced to the objects, the actor released, and every pool empty afterwards.

#include <gtest/gtest.h>

#include <set>

#include "foundation/config.h"
#include "tests/world/model_fixture.h"

using namespace modeltest;

namespace {

class ActorLifeTest : public ::testing::Test {
 protected:
  ActorLifeTest() { set.Initialize(-2048.0f, -2048.0f, 2048.0f, 2048.0f, 20, 20); }
  // The destructor releases whatever actors a test left behind, then runs one event routing, then
  // deletes the prototype. The routing has to come after the release, because released event
  // objects only leave their pool on the next routing. The capture keeps teardown reports out of
  // the test output.
  ~ActorLifeTest() override {
    vptest::StdoutCapture quiet;
    set.ReleaseAllActors(spaces.All());
    spaces.events.Update();
    prototype.Delete();
  }

  // An actor with object 0 carrying a body, a sprite, a fluid emitter, both light components,
  // an event object, an AI agent and both sound components, and object 1 carrying the
  // navigation components and a particle occluder.
  uint32_t FullActor() {
    // Each actor made from the prototype gets its own clone of the extension, so log.clones rises
    // by one per call.
    const uint32_t index = set.CreateActor(prototype);
    const ActorSetC::Handle actor = set.GetActor(index, "test");
    // A new actor hands out object indices in order from 0.
    EXPECT_EQ(set.CreateObject(actor), 0u);
    EXPECT_EQ(set.CreateObject(actor), 1u);
    // Object 0 is called body here; every component test below reads its handles.
    ObjectC& body = *actor->GetObjectA(0);
    EXPECT_TRUE(body.CreateCollisionShape(spaces.collision, 1.0f, 1.0f, false));
    EXPECT_TRUE(body.CreateSprite(spaces.sprites));
    EXPECT_TRUE(body.CreateFluidEmitter(spaces.particles));
    EXPECT_TRUE(body.CreateAiAgent(spaces.ai));
    EXPECT_TRUE(body.CreateLightObject(spaces.lights));
    EXPECT_TRUE(body.CreateLight(spaces.lights));
    EXPECT_TRUE(body.CreateEventObject(spaces.events));
    EXPECT_TRUE(body.CreateSoundEmitter(spaces.sound));
    EXPECT_TRUE(body.CreateSoundOccluder(spaces.sound));
    // Object 1 holds the components that the tests then read back through their collision shapes.
    ObjectC& ground = *actor->GetObjectA(1);
    EXPECT_TRUE(ground.CreateNavOccluder(spaces.navigation));
    EXPECT_TRUE(ground.CreateNavZone(spaces.navigation));
    EXPECT_TRUE(ground.CreateNavAgent(spaces.navigation, "ground"));
    EXPECT_TRUE(ground.CreateParticleOccluder(spaces.particles));
    return index;
  }

  AreaSpacesC spaces;
  // Members are built in the order they are declared. The log must exist before the prototype,
  // which keeps a pointer to it, and it outlives the prototype when the fixture is torn down.
  ExtLog log;
  RefC<ActorExtC> prototype{new CountingExtC(&log), true};
  // The set is declared last, so it is destroyed first, after the destructor body has already
  // released its actors into the spaces.
  ActorSetC set{kArea};
};

// Sync runs both ways. It pushes an object's position to its components after SetPosition, and it
// pulls the collision shape's pose back to the object after the shape moves.
TEST_F(ActorLifeTest, SyncMovesEveryComponentToTheBody) {
  const uint32_t index = FullActor();
  ObjectC& body = *set.GetActor(index, "test")->GetObjectA(0);
  body.SetPosition(3.0f, 4.0f);
  body.SetRotation(0.5f);
  // The body moved with the object, so a sync keeps the new place.
  body.StandardZorvelSync();
  EXPECT_FLOAT_EQ(body.collisionShape->GetPosition().x, 3.0f);
  EXPECT_FLOAT_EQ(body.x, 3.0f);
  EXPECT_FLOAT_EQ(body.GetAngle(), 0.5f);
  EXPECT_FLOAT_EQ(body.sprite->GetPosition().x, 3.0f);
  EXPECT_FLOAT_EQ(body.light->GetPosition().y, 4.0f);
  EXPECT_FLOAT_EQ(body.soundEmitter->GetPosition().y, 4.0f);

  // The physics step moves the body; one sync brings the object and every component along.
  body.lightObject->SetTransform(Vector2{0.0f, 0.0f}, 0.0f, 2.0f, 3.0f);
  // Only the collision shape is moved, to 7, -2 with rotation 1.25. Every value checked below
  // comes from this single sync.
  body.collisionShape->SetPosition({7.0f, -2.0f});
  body.collisionShape->SetRotation(1.25f);
  body.StandardZorvelSync();
  EXPECT_FLOAT_EQ(body.x, 7.0f);
  EXPECT_FLOAT_EQ(body.y, -2.0f);
  EXPECT_FLOAT_EQ(body.GetAngle(), 1.25f);
  // The fluid emitter is also a sprite handle, so one loop checks both sprites and their spatial
  // hash entries.
  for (HandleC<SpriteC>* sprite : {&body.sprite, &body.fluidEmitter}) {
    EXPECT_FLOAT_EQ((*sprite)->GetPosition().x, 7.0f);
    EXPECT_FLOAT_EQ((*sprite)->GetPosition().y, -2.0f);
    EXPECT_FLOAT_EQ((*sprite)->GetRotation(), 1.25f);
    // The hash entry must get the new x and also be marked changed, so the sprite is placed again
    // in the spatial hash.
    const SpatialEntityC& entity = *(*sprite)->GetHashEntity().operator->();
    EXPECT_FLOAT_EQ(entity.x, 7.0f);
    EXPECT_TRUE(entity.changed);
  }
  EXPECT_FLOAT_EQ(body.light->GetPosition().x, 7.0f);
  EXPECT_FLOAT_EQ(body.light->GetPosition().y, -2.0f);
  EXPECT_FLOAT_EQ(body.lightObject->GetPosition().x, 7.0f);
  EXPECT_FLOAT_EQ(body.lightObject->GetRotation(), 1.25f);
  // Scale is never synced.
  EXPECT_FLOAT_EQ(body.lightObject->GetScale().x, 2.0f);
  EXPECT_FLOAT_EQ(body.lightObject->GetScale().y, 3.0f);
  EXPECT_FLOAT_EQ(body.soundEmitter->GetPosition().x, 7.0f);
  EXPECT_FLOAT_EQ(body.eventObject->GetPosition().x, 7.0f);
  EXPECT_TRUE(body.eventObject->entity->changed);
  EXPECT_FLOAT_EQ(body.aiAgent->entity->position.x, 7.0f);
  EXPECT_FLOAT_EQ(body.aiAgent->entity->position.y, -2.0f);
  EXPECT_FLOAT_EQ(body.aiAgent->entity->rotation, 1.25f);

  ObjectC& ground = *set.GetActor(index, "test")->GetObjectA(1);
  ground.SetPosition(-5.0f, 6.0f);
  ground.SetRotation(0.25f);
  ground.StandardZorvelSync();
  // Navigation and particle occluders are checked through the collision shapes they hold.
  const RefC<CollisionShapeC> occluder = ground.navOccluder->GetCollisionShape();
  EXPECT_FLOAT_EQ(occluder->GetPosition().x, -5.0f);
  EXPECT_FLOAT_EQ(occluder->GetRotation(), 0.25f);
  const RefC<CollisionShapeC> zone = ground.navZone->GetCollisionShape();
  EXPECT_FLOAT_EQ(zone->GetPosition().y, 6.0f);
  // The object was turned by 0.25, but the zone shape stays at rotation 0.
  EXPECT_FLOAT_EQ(zone->GetRotation(), 0.0f);  // zones take the position only
  const RefC<CollisionShapeC> particleBody = ground.particleOccluder->GetCollisionShape();
  EXPECT_FLOAT_EQ(particleBody->GetPosition().x, -5.0f);
  EXPECT_FLOAT_EQ(particleBody->GetRotation(), 0.25f);
}

// Two identical actors have their bodies moved to 9, 9. Only the one flagged with autoSync gets
// its sprite carried along by AutoBatchSync. The other sprite stays at 0, where it was made.
TEST_F(ActorLifeTest, AutoSyncRunsOnlyForFlaggedActors) {
  const uint32_t synced = FullActor();
  const uint32_t left = FullActor();
  set.GetActor(synced, "test")->autoSync = 1;
  for (uint32_t index : {synced, left}) {
    set.GetActor(index, "test")->GetObjectA(0)->collisionShape->SetPosition({9.0f, 9.0f});
  }
  set.AutoBatchSync();
  EXPECT_FLOAT_EQ(set.GetActor(synced, "test")->GetObjectA(0)->sprite->GetPosition().x, 9.0f);
  EXPECT_FLOAT_EQ(set.GetActor(left, "test")->GetObjectA(0)->sprite->GetPosition().x, 0.0f);
  // The batch walk locks the pool and must unlock it before it returns.
  EXPECT_FALSE(set.GetPool().IsLocked());
}

TEST_F(ActorLifeTest, ReleaseEmptiesEveryPool) {
  const uint32_t index = FullActor();
  // One actor made from the prototype means exactly one clone.
  EXPECT_EQ(log.clones, 1);
  set.GetActor(index, "test")->GetExtension()->Update(0.0f);
  // The host stays valid while the actor lives. The destroyed count below shows the extension goes
  // away with the actor.
  EXPECT_TRUE(set.GetActor(index, "test")->GetExtension()->GetHost().IsValid());

  vptest::StdoutCapture out;
  // ReleaseActor is given every space, so each component can go back to the pool it came from.
  set.ReleaseActor(index, spaces.All());
  // The event object leaves with the next routing; everything else at once.
  EXPECT_EQ(spaces.Count(),
            "bodies 0 events 1 sprites 0 fluid 0 particleOccluders 0 aiAgents 0 lightObjects 0 "
            "lights 0 emitters 0 occluders 0 navOccluders 0 navZones 0 navAgents 0");
  spaces.events.Update();
  // After one routing, all thirteen counters are zero.
  EXPECT_EQ(spaces.Count(), kEmpty);
  EXPECT_EQ(log.releases, 1);
  EXPECT_EQ(log.destroyed, 1);
  // The object-id index must drop the actor's two object ids, and the actor pool must hold no live
  // slot.
  EXPECT_EQ(set.GetNumObjectIds(), 0u);
  EXPECT_EQ(set.GetPool().GetNumAlive(), 0u);
  // Nothing of the actor set or its objects complains (the spaces may speak for themselves).
  for (const char* quiet :
       {"ActorSetC", "ActorC::", "ObjectC::", "ActorCache", "still had active"}) {
    EXPECT_EQ(out.Text().find(quiet), std::string::npos) << out.Text();
  }
}

TEST_F(ActorLifeTest, ReleaseTwiceReportsAndChangesNothing) {
  const uint32_t index = FullActor();
  // The first release and routing empty everything. The second release then finds only a free
  // slot.
  set.ReleaseActor(index, spaces.All());
  spaces.events.Update();
  vptest::StdoutCapture out;
  // The second release of the same index must report, and must not push index 0 onto the free
  // queue again.
  set.ReleaseActor(index, spaces.All());
  // Releasing an object of the released actor returns false.
  EXPECT_FALSE(set.ReleaseObject(index, 0, spaces.All()));
  if (kChecked) {
    EXPECT_NE(
        out.Text().find(" actor with handle: 0 did not exist in call to ActorSetC::GetActor() "
                        "from method: ReleaseActor"),
        std::string::npos);
  }
  EXPECT_EQ(spaces.Count(), kEmpty);
  // The index went back to the free queue once: the next two actors get 0, then 1.
  EXPECT_EQ(set.CreateActor(prototype), 0u);
  EXPECT_EQ(set.CreateActor(prototype), 1u);
}

TEST_F(ActorLifeTest, ObjectTouchedAfterItsActorsReleaseReachesNoComponent) {
  const uint32_t index = FullActor();
  const ActorSetC::Handle actor = set.GetActor(index, "test");
  // The object is held by reference past its actor's release. This checks what a stale object
  // still reaches.
  RefC<ObjectC> body = actor->GetObjectA(0);
  set.ReleaseActor(index, spaces.All());
  spaces.events.Update();

  vptest::StdoutCapture out;
  EXPECT_FALSE(actor.IsValid());
  // After release the object is marked dead, and its component handles are nulled.
  EXPECT_EQ(body->alive, 0);
  EXPECT_TRUE(body->collisionShape.IsNull());
  EXPECT_FALSE(body->HasAnyComponent());
  // Moving, syncing and releasing a dead object must make and free nothing, so every pool stays at
  // zero.
  body->SetPosition(1.0f, 1.0f);
  body->StandardZorvelSync();
  body->ReleaseComponents(spaces.All());
  EXPECT_EQ(spaces.Count(), kEmpty);
  // A new sprite in the freed slot is not reached through the old handle.
  HandleC<SpriteC> fresh = spaces.sprites.CreateSprite();
  EXPECT_FALSE(body->sprite.IsValid());
  spaces.sprites.DeleteSprite(fresh);
}

TEST_F(ActorLifeTest, ReleasingOneObjectLeavesTheOthers) {
  const uint32_t index = FullActor();
  const ActorSetC::Handle actor = set.GetActor(index, "test");
  const uint32_t groundId = actor->GetObjects()[1].uniqueId;
  // Only object 0 goes. Its nine components leave, and object 1's four components stay: particle
  // occluder, nav occluder, nav zone and nav agent.
  EXPECT_TRUE(set.ReleaseObject(index, 0, spaces.All()));
  spaces.events.Update();
  EXPECT_EQ(spaces.Count(),
            "bodies 0 events 0 sprites 0 fluid 0 particleOccluders 1 aiAgents 0 lightObjects 0 "
            "lights 0 emitters 0 occluders 0 navOccluders 1 navZones 1 navAgents 1");
  // The ground object's id still leads to the same actor, which now counts one live object.
  EXPECT_EQ(set.GetActorFromObjectUniqueId(groundId, "test").index, index);
  EXPECT_EQ(actor->CountAliveObjects(), 1u);
}

// ---- Creation refused

TEST_F(ActorLifeTest, SecondComponentIsRefusedBeforeTheSpaceMakesIt) {
  // The actor is made from a null extension, so it has no extension.
  set.CreateActor(RefC<ActorExtC>());
  ObjectC& object = *set.GetActor(0, "test")->GetObjectA(set.CreateObject(set.GetActor(0, "test")));
  ASSERT_TRUE(object.CreateSprite(spaces.sprites));
  const uint32_t first = object.sprite.uniqueId;
  vptest::StdoutCapture out;
  // The second sprite is refused. The sprite pool still holds one, which shows the refusal came
  // before the space was asked for a sprite.
  EXPECT_FALSE(object.CreateSprite(spaces.sprites));
  EXPECT_EQ(spaces.sprites.GetSpriteCache().GetNumAlive(), 1u);  // nothing orphaned
  HandleC<SpriteC> other = spaces.sprites.CreateSprite();
  // CheckSetRedundancy refuses to replace a filled slot with another handle, so the first sprite's
  // id stays.
  EXPECT_FALSE(object.CheckSetRedundancy(object.sprite, other));
  EXPECT_EQ(object.sprite.uniqueId, first);
  spaces.sprites.DeleteSprite(other);
  if (kChecked) {
    const std::string line =
        "ObjectC::CheckSetRedundancy\n Object already had an instance of this zorvel! " +
        std::to_string(object.uniqueId);
    const std::string text = out.Text();
    const size_t at = text.find(line);
    ASSERT_NE(at, std::string::npos) << text;
    // There were two refusals, the CreateSprite call and the direct CheckSetRedundancy call, so
    // the report must appear twice.
    EXPECT_NE(text.find(line, at + 1), std::string::npos) << "one report per refusal";
  }
}

TEST_F(ActorLifeTest, CreationRefusedBySpaceLeavesSlotEmpty) {
  if (!kChecked) GTEST_SKIP() << "only the checked pool refuses creation while locked";
  set.CreateActor(RefC<ActorExtC>());
  ObjectC& object = *set.GetActor(0, "test")->GetObjectA(set.CreateObject(set.GetActor(0, "test")));
  vptest::StdoutCapture out;
  // While the sprite cache is locked, the checked pool refuses to create. CreateSprite must then
  // return false without filling the slot.
  spaces.sprites.GetSpriteCache()._Lock();
  EXPECT_FALSE(object.CreateSprite(spaces.sprites));
  spaces.sprites.GetSpriteCache()._Unlock();
  EXPECT_FALSE(object.sprite.IsValid());
  // Once the cache is unlocked, the same slot takes a sprite, so the failed attempt left nothing
  // behind.
  EXPECT_TRUE(object.CreateSprite(spaces.sprites));
}

// ---- Events reach the actor

TEST_F(ActorLifeTest, ReceivedEventsComeAsPayloadAndObjectIndex) {
  set.CreateActor(RefC<ActorExtC>());
  const ActorSetC::Handle actor = set.GetActor(0, "test");
  // Three objects are made, each with an event object, so events can pass between objects of one
  // actor.
  for (int i = 0; i < 3; ++i) {
    const uint32_t object = set.CreateObject(actor);
    ASSERT_TRUE(actor->GetObjectA(object)->CreateEventObject(spaces.events));
  }
  // Object 0 pushes 42 and object 2 pushes 7, each with kEveryComponent.
  actor->GetObjectA(0)->eventObject->PushEvent(0, kEveryComponent, 42);
  actor->GetObjectA(2)->eventObject->PushEvent(0, kEveryComponent, 7);
  std::vector<int> list;
  // Events reach the actor only after the event space routes them, so this first collect finds
  // nothing.
  actor->CollectReceivedEvents(list);
  EXPECT_TRUE(list.empty());  // not before the routing
  spaces.events.Update();
  actor->CollectReceivedEvents(list);
  // The list holds pairs of payload and receiving object index. A sender does not receive its own
  // event. Object 0 gets 7, object 1 gets 42 then 7, and object 2 gets 42.
  EXPECT_EQ(list, (std::vector<int>{7, 0, 42, 1, 7, 1, 42, 2}));
  list.clear();
  // Collecting drains the received events, so a second call finds none.
  actor->CollectReceivedEvents(list);
  EXPECT_TRUE(list.empty());
}

}  // namespace
