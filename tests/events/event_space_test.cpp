// Event routing: frame timing, the three routes (target, everyone, radius), the sender and
// filter exclusions, deferred deletion, and that no queued event outlives the space.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/report_text.h"
#include "tests/support/test_support.h"
#include "events/event_space.h"

using vptest::ErrorText;
using vptest::StdoutCapture;

namespace {

using Handle = EventSpaceC::Handle;

// Counts destructions, so a test sees whether the space freed what it owned.
struct CountedEventC : LuaEventC {
  explicit CountedEventC(int* destroyed) : destroyed(destroyed) {}
  ~CountedEventC() override { ++*destroyed; }
  int* destroyed;
};

class EventSpaceTest : public ::testing::Test {
 protected:
  EventSpaceTest() {
    space.Initialize(-100, -100, 100, 100, 20, 20);
    space.debugDraw = false;
  }
  ~EventSpaceTest() override {
    for (Handle& handle : handles) {
      if (!handle.IsValid()) continue;
      space.DeleteEventObject(handle);
      handle.Invalidate();
    }
    space.Update();
    space.Release();
    ClearDebugShapes(space.debugShapes);
  }

  EventSpaceObjectC& Add(float x, float y, float radius = 1.0f) {
    const int32_t object = static_cast<int32_t>(handles.size());
    handles.push_back(space.CreateEventObject(1000 + object, object));
    EventSpaceObjectC& component = *handles.back().operator->();
    component.SetPosition(x, y);
    component.SetRadius(radius);
    return component;
  }
  EventSpaceObjectC& At(size_t i) { return *handles.at(i).operator->(); }

  // The payloads waiting at component i, in order (without popping).
  std::vector<int32_t> Waiting(size_t i) {
    std::vector<int32_t> payloads;
    for (const EventRefC& event : At(i).received) {
      payloads.push_back(static_cast<const LuaEventC*>(event.GetPtr())->payload);
    }
    return payloads;
  }

  void Delete(size_t i) {
    space.DeleteEventObject(handles.at(i));
    handles.at(i).Invalidate();
  }

  EventSpaceC space{2};
  std::vector<Handle> handles;
};

TEST_F(EventSpaceTest, EventsArriveInTheNextFrameOnlyAndDieInTheOneAfter) {
  Add(0, 0);
  Add(1, 0);
  // Frame N, script phase: pushed, not yet visible anywhere.
  At(0).PushEvent(0, kEveryComponent, 17);
  At(0).PushEvent(0, kEveryComponent, 18);
  EXPECT_TRUE(At(1).received.empty());
  // Frame N, worker phase: routed.
  space.Update();
  EXPECT_TRUE(At(0).broadcast.empty());
  // Frame N + 1, script phase: read in push order.
  ASSERT_EQ(Waiting(1), (std::vector<int32_t>{17, 18}));
  const LuaEventC first = At(1).PopRecievedEvent<LuaEventC>();
  EXPECT_EQ(first.payload, 17);
  EXPECT_EQ(first.kind, kLuaEventKind);
  EXPECT_EQ(first.sender.uniqueId, At(0).uniqueId);
  EXPECT_EQ(first.sender.index, At(0).slotIndex);
  // Frame N + 1, worker phase: what was not read is dropped with the received queues.
  space.Update();
  EXPECT_TRUE(At(1).received.empty());
  EXPECT_TRUE(space.GetGlobalQueue().empty());
}

TEST_F(EventSpaceTest, EveryComponentRouteReachesAllButTheSender) {
  Add(0, 0);
  Add(90, 90);
  Add(-90, 40);
  At(2).AddFilterTag(5);  // filters apply to every route but the target
  Add(0, 0);
  At(1).PushEvent(4, kEveryComponent, 1);
  At(1).PushEvent(5, kEveryComponent, 2);
  space.Update();
  EXPECT_EQ(Waiting(0), (std::vector<int32_t>{1, 2}));
  EXPECT_TRUE(Waiting(1).empty());
  EXPECT_EQ(Waiting(2), (std::vector<int32_t>{1}));
  EXPECT_EQ(Waiting(3), (std::vector<int32_t>{1, 2}));
}

TEST_F(EventSpaceTest, RadiusRouteSkipsTheSenderAndFilteredTags) {
  Add(0, 0);                  // 0: sender, inside its own circle
  Add(3, 0);                  // 1: circle (r 1) touches the event circle (r 2)
  Add(2, 0).AddFilterTag(7);  // 2: inside, but filters tag 7
  Add(50, 50);                // 3: far away
  Add(0, 3.5f, 0.25f);        // 4: just out of reach
  At(0).PushEvent(7, 2.0f, 70);
  At(0).PushEvent(8, 2.0f, 80);
  space.Update();
  EXPECT_TRUE(Waiting(0).empty());
  EXPECT_EQ(Waiting(1), (std::vector<int32_t>{70, 80}));
  EXPECT_EQ(Waiting(2), (std::vector<int32_t>{80}));
  EXPECT_TRUE(Waiting(3).empty());
  EXPECT_TRUE(Waiting(4).empty());
}

TEST_F(EventSpaceTest, ZeroRadiusReachesComponentsTouchingThePosition) {
  Add(10, 10);
  Add(11, 10);  // circle of radius 1 reaches (10, 10)
  Add(12.5f, 10);
  At(0).PushEvent(0, 0.0f, 5);
  space.Update();
  EXPECT_EQ(Waiting(1), (std::vector<int32_t>{5}));
  EXPECT_TRUE(Waiting(2).empty());
}

TEST_F(EventSpaceTest, EventsCarryTheSendersPositionAtPushTime) {
  Add(0, 0);
  Add(40, 0);
  At(0).SetPosition(39, 0);
  At(0).PushEvent(0, 0.5f, 1);
  At(0).SetPosition(-60, 0);  // moving afterwards does not move the event
  space.Update();
  ASSERT_EQ(Waiting(1), (std::vector<int32_t>{1}));
  const LuaEventC event = At(1).PopRecievedEvent<LuaEventC>();
  EXPECT_FLOAT_EQ(event.x, 39);
  EXPECT_FLOAT_EQ(event.radius, 0.5f);
}

TEST_F(EventSpaceTest, TargetRouteIgnoresRadiusAndFiltersAndSkipsDeadTargets) {
  Add(0, 0);
  Add(80, 80).AddFilterTag(3);
  Add(-80, 80);
  const auto pushTo = [&](const HostIdC& target, int32_t payload) {
    auto* event = new LuaEventC();
    event->payload = payload;
    const EventNodeC node(EventRefC(static_cast<EventC*>(event)), At(0).GetHostId(), target,
                          At(0).GetPosition(), 3, 0.0f);
    At(0).broadcast.push_back(node.event);
  };
  pushTo(At(1).GetHostId(), 1);
  const HostIdC gone = At(2).GetHostId();
  Delete(2);
  space.Update();  // component 2 leaves here
  EXPECT_EQ(Waiting(1), (std::vector<int32_t>{1}));
  StdoutCapture capture;
  pushTo(gone, 2);
  pushTo({gone.uniqueId + 1000, 77}, 3);  // a slot that never existed
  space.Update();
  EXPECT_TRUE(Waiting(1).empty());
  EXPECT_EQ(capture.Text(), "");
}

TEST_F(EventSpaceTest, DeletedComponentGetsItsLastEventsAndLeavesAfterRouting) {
  Add(0, 0);
  Add(0, 0);
  At(0).PushEvent(0, kEveryComponent, 9);
  const HostIdC leaving = At(1).GetHostId();
  EventSpaceObjectC* slot = &At(1);
  Delete(1);
  EXPECT_EQ(space.GetPool().GetNumAlive(), 2u);
  space.Update();
  EXPECT_EQ(space.GetPool().GetNumAlive(), 1u);
  EXPECT_FALSE(space.GetPool().IsValidHostId(leaving));
  EXPECT_FALSE(slot->IsAlive());
  EXPECT_TRUE(slot->received.empty());
  // Its hash entry went with it: a query finds only the survivor.
  std::vector<EventSpaceC::HostPairC> found;
  space.ProxyQuery(found, 0, 0, 5);
  EXPECT_EQ(found, (std::vector<EventSpaceC::HostPairC>{{1000, 0}}));
}

TEST_F(EventSpaceTest, ProxyQueryAppendsHostObjectIds) {
  Add(5, 5);
  Add(-5, -5);
  Add(6, 5);
  space.Update();  // the hash files entities at its update
  std::vector<EventSpaceC::HostPairC> found{{-1, -1}};
  space.ProxyQuery(found, 5.5f, 5, 0.1f);
  std::sort(found.begin() + 1, found.end());
  EXPECT_EQ(found, (std::vector<EventSpaceC::HostPairC>{{-1, -1}, {1000, 0}, {1002, 2}}));
  EXPECT_FALSE(space.GetPool().IsLocked());
}

TEST_F(EventSpaceTest, PoppingAnEmptyQueueReportsAndAnswersTheDefaultEvent) {
  Add(0, 0);
  StdoutCapture capture;
  const LuaEventC event = At(0).PopRecievedEvent<LuaEventC>();
  EXPECT_EQ(capture.Text(),
            ErrorText("EventSpaceObjectC::PopRecievedEvent",
                      " attempted to pop a recieved event from an empty queue in call to "
                      "PopRecievedEvent<ET>()"));
  EXPECT_EQ(event.payload, 0);
  EXPECT_EQ(event.radius, -1.0f);
  EXPECT_EQ(event.kind, 1u);
  EXPECT_EQ(event.sender.uniqueId, 0u);
  EXPECT_EQ(event.target.uniqueId, 0u);
}

TEST_F(EventSpaceTest, NullEventsAreReportedAndRoutingGoesOn) {
  Add(0, 0);
  Add(1, 1);
  StdoutCapture capture;
  const EventNodeC node(EventRefC(), {}, {}, {}, 0, 0);
  EXPECT_EQ(capture.Text(), ErrorText("EventNodeC::EventNodeC",
                                      " cannot assign event as NULL in EventHost Constructor"));
  capture.Clear();
  At(0).broadcast.push_back(EventRefC());
  At(0).PushEvent(0, kEveryComponent, 4);
  space.Update();
  EXPECT_EQ(capture.Text(),
            ErrorText("EventSpaceC::Update",
                      " event node attempted to be distributed in EventSpaceC::Update() that had "
                      "a NULL event pointer"));
  EXPECT_EQ(Waiting(1), (std::vector<int32_t>{4}));
  capture.Clear();
  space.Update();
  EXPECT_EQ(capture.Text(), ErrorText("EventSpaceC::DeleteAllEventsInGlobalQueue",
                                      " event node attempted to be deleted in "
                                      "EventSpaceC::DeleteAllEventsInGlobalQueue() that had a "
                                      "NULL event pointer"));
}

TEST_F(EventSpaceTest, DebugDrawingShowsCirclesArrowsAndComponents) {
  space.debugDraw = true;
  Add(0, 0);
  Add(1, 0);
  At(0).PushEvent(0, 3.0f, 1);
  space.Update();
  // Arrow (4 lines) for the delivery, outline (10 lines) for the radius, one disc per component.
  ASSERT_EQ(space.debugShapes.size(), 16u);
  const auto* arrowShaft = space.debugShapes[0].CastPtr<DebugLineC>();
  EXPECT_FLOAT_EQ(arrowShaft->x0, 1);  // tip at the receiver
  const auto* sender = space.debugShapes[14].CastPtr<DebugCircleC>();
  const auto* receiver = space.debugShapes[15].CastPtr<DebugCircleC>();
  EXPECT_EQ(sender->b, 1.0f);
  EXPECT_EQ(receiver->r, 1.0f);
  EXPECT_EQ(receiver->a, 0.5f);
}

TEST(EventSpaceReleaseTest, QueuedEventsAreFreedWithTheSpace) {
  int destroyed = 0;
  {
    EventSpaceC space(3);
    space.Initialize(-100, -100, 100, 100, 20, 20);
    space.debugDraw = false;
    Handle a = space.CreateEventObject(1, 0);
    Handle b = space.CreateEventObject(1, 1);
    a->broadcast.push_back(EventRefC(static_cast<EventC*>(new CountedEventC(&destroyed))));
    space.Update();  // routed: now owned by the global queue, borrowed by b
    ASSERT_EQ(b->received.size(), 1u);
    b->broadcast.push_back(EventRefC(static_cast<EventC*>(new CountedEventC(&destroyed))));
    EXPECT_EQ(destroyed, 0);
    space.DeleteEventObject(a);
    space.DeleteEventObject(b);
    a.Invalidate();
    b.Invalidate();
    space.Release();
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(space.GetPool().GetNumAlive(), 0u);
  }
  EXPECT_EQ(destroyed, 2);
}

}  // namespace
