// Event components for scripts: give an object one, place it and size its reach, broadcast
// integer events from it, block tags, find the components near a point, and switch debug
// drawing. Events pushed here are routed by the area's event space in its next worker phase and
// reach the receiving actors' scripts in the script phase after that.

#include "script_api/component_binding.h"
#include "script_api/component_creator.h"
#include "script_api/manifest.h"
#include "world/actor_set.h"
#include "world/area.h"
#include "world/world.h"

namespace {

// The radius a script passes covers both axes of the component's reach.
constexpr auto kMove = &EventSpaceObjectC::SetPosition;
constexpr auto kSetDebugDraw = [](EventSpaceObjectC& events, bool enabled) {
  events.debugDraw = enabled ? 1 : 0;
};
constexpr auto kGetDebugDraw = [](const EventSpaceObjectC& events) {
  return events.debugDraw != 0;
};

// The host pairs of the components near a point, as two lists: their actors' indices and their
// objects' indices. A component whose host object has left the actor set is left out of both.
int ProxyQuery(lua_State* state, const char* label) {
  float x = 0.0f;
  float y = 0.0f;
  float radius = -1.0f;
  ScriptPop(state, radius, label);
  ReadPair(state, label, x, y);
  ScriptAddressC address;
  GetComponentSafe<kEventZorvelKind>(state, label, address);
  std::vector<int> actors;
  std::vector<int> objects;
  const RefC<AreaC> area = WorldC::Instance()->GetArea(static_cast<uint32_t>(address.envIndex));
  if (!area.IsNull()) {
    std::vector<EventSpaceC::HostPairC> hosts;
    area->GetEventSpace()->ProxyQuery(hosts, x, y, radius);
    ActorSetC& actorSet = *area->GetActorSet();
    for (const EventSpaceC::HostPairC& host : hosts) {
      const HandleC<ActorC> actor = actorSet.GetActorFromObjectUniqueId(
          static_cast<uint32_t>(host.first), "LuaProxyQueryEventZorvels");
      if (!actor.IsValid()) continue;
      actors.push_back(static_cast<int>(actor.index));
      objects.push_back(host.second);
    }
  }
  return Push(state, actors, objects);
}

// The reads are not tested: a failed one places the component at 0 or gives it radius 0.
int CreateEventZorvel(lua_State* state, const char* label) {
  float x = 0.0f;
  float y = 0.0f;
  float radius = 0.0f;
  ReadArgs(state, label, x, y, radius);
  return ActionResult(CreateOnObject(state, label, label, "", [&](ObjectC& object, AreaC& area) {
    if (!object.CreateEventObject(*area.GetEventSpace())) return false;
    EventSpaceObjectC& events = *object.eventObject.operator->();
    events.SetPosition(x, y);
    events.SetRadius(radius);
    return true;
  }));
}

// The event component of GetEventObjectSafe, and when there is none a report of the function's
// own: `what` + `call`, quoting the indices as 0, as scripts have always seen them.
struct ReportedEventKindC {
  const char* what;
  const char* call;
  EventSpaceObjectC* Resolve(lua_State* state, const char* label, ScriptAddressC& address) const {
    EventSpaceObjectC* events = GetComponentSafe<kEventObjectKind>(state, label, address);
    if (events == nullptr) {
      ReportError(VP_METHOD(label), what, call, " envIndex: ", 0, " actIndex: ", 0,
                  " obIndex: ", 0);
    }
    return events;
  }
};
constexpr ReportedEventKindC kPushedEventKind = {" object accessed was not valid in call to: ",
                                                 "LuaPushEventToEventZorvel()"};
constexpr ReportedEventKindC kRadiusEventKind = {
    " event zorvel accessed was not valid in call to: ", "LuaSetRadiusEvent()"};
constexpr ReportedEventKindC kFilterEventKind = {
    " event zorvel accessed was not valid in call to: ", "LuaAddFilterTagToEvent()"};

// An unreadable radius is -1, which reaches every event component of the area.
constexpr auto kPushEvent = [](EventSpaceObjectC& events, int payload, float radius,
                               int filterTag) {
  events.PushEvent(static_cast<uint32_t>(filterTag), radius, payload);
};
// A tag that could not be read blocks nothing: adding tag 0 for it would silence the events
// scripts send without a tag.
constexpr auto kAddFilterTag = [](EventSpaceObjectC& events, int tag) {
  events.AddFilterTag(static_cast<uint32_t>(tag));
};

constexpr ScriptFamilyE kSilent = ScriptFamilyE::kSilentAction;

constexpr ScriptFunctionRowC kFunctions[] = {
    {"CppSetEventDebugDraw", ComponentAction<kEventZorvelKind, kSetDebugDraw, bool>,
     ScriptFamilyE::kAction, VP_SCRIPT_IDENTITY ", enabled boolean", "",
     "Turns the event zorvel's debug drawing (its radius circle) on or off."},
    {"CppGetEventDebugDraw", ComponentGetter<kEventZorvelKind, kGetDebugDraw>,
     ScriptFamilyE::kGetter, VP_SCRIPT_IDENTITY, "enabled boolean",
     "Answers whether the event zorvel is debug-drawn."},
    {"CppProxyQueryEventZorvels", ProxyQuery, ScriptFamilyE::kNoFailure,
     VP_SCRIPT_IDENTITY ", x number, y number, radius number", "actIndices table, obIndices table",
     "Answers the event zorvels within `radius` world units of (x, y) as {parallel lists}: their "
     "actor indices and their object indices."},
    {"CppSetEventObjectPosition", ComponentNoRet<kEventObjectKind, kMove, float, float>,
     ScriptFamilyE::kAction, VP_SCRIPT_IDENTITY ", x number, y number", "",
     "Moves the event zorvel to (x, y) world units, keeping its radius.", kNoRetLabel},
    {"CppCreateEventZorvel", CreateEventZorvel, ScriptFamilyE::kAction,
     VP_SCRIPT_IDENTITY ", x number, y number, radius number", "",
     "Creates the object's event zorvel at (x, y) with a hearing `radius` in world units; events "
     "pushed within reach arrive at the actor's `PassRecievedEventToActor`."},
    {"CppPushEventToEventZorvel",
     ComponentActionDefaults<kPushedEventKind, kPushEvent, int, Preset<-1.0f>, int>, kSilent,
     VP_SCRIPT_IDENTITY ", payload integer, radius number, filterTag integer", "",
     "Broadcasts the integer `payload` from the event zorvel to every event zorvel within "
     "`radius` world units that does not block `filterTag`; they receive it next frame."},
    {"CppSetRadiusEvent",
     ComponentActionDefaults<kRadiusEventKind, &EventSpaceObjectC::SetRadius, Preset<-1.0f>>,
     kSilent, VP_SCRIPT_IDENTITY ", radius number", "",
     "Sets the event zorvel's radius in world units."},
    {"CppAddFilterTagToEvent", ComponentActionValues<kFilterEventKind, kAddFilterTag, int>, kSilent,
     VP_SCRIPT_IDENTITY ", tag integer", "",
     "Makes the event zorvel ignore events pushed with filter tag `tag`."},
    {"CppEnableDebugDrawEvent",
     ComponentActionValues<kWorldAreaKind, &AreaC::SetEventDebugDraw, bool>, kSilent,
     "envIndex unsigned, enabled boolean", "",
     "Turns the debug drawing of every event zorvel of area `envIndex` on or off."},
};

}  // namespace

const ScriptLibraryC kEventLibrary = {
    "event",
    "RegisterEventLibrary",
    kFunctions,
    {},
    "Event zorvels carry messages between nearby actors: an object's event zorvel broadcasts "
    "integers to those within a radius, and the engine hands what each actor received to "
    "`PassRecievedEventToActor` in the next frame. Create one with `CppCreateEventZorvel`."};
