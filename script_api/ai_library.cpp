// AI vision for scripts: an agent on an object, its entity's place and group, its vision cone (a
// light of the AI space's own light space) and its visual occluder (a light object there), and
// which actors the cone sees. The cone and occluder run the light and light-object operations.

#include <lua.hpp>

#include <vector>

#include "foundation/config.h"
#include "foundation/streams.h"
#include "navigation/ai_space.h"
#include "script_api/component_binding.h"
#include "script_api/component_creator.h"
#include "script_api/light_bodies.h"
#include "script_api/manifest.h"
#include "world/actor_set.h"
#include "world/area.h"
#include "world/world.h"

namespace {

// The agent's entity: a vision lookup goes through the agent lookup, then one slot of the entity.
template <class Component, HandleC<Component> AiEntityC::*Slot>
struct AiVisionKindC {
  // Looks up the agent first; that lookup reports its own failures. Then it follows the agent's
  // entity and reads the handle in the slot named by the template's member pointer. A null entity
  // and an invalid slot handle get the same report. That report carries lookupName, so a script
  // message shows whether the cone or the occluder was missing.
  static Component* Find(lua_State* state, const char* label, ScriptAddressC& address,
                         const char* lookupName) {
    // The agent lookup has already reported, so the function returns null here without a second
    // message.
    AgentC* agent = GetComponentSafe<kAiAgentKind>(state, label, address);
    if (agent == nullptr) return nullptr;
    AiEntityC* entity = agent->entity.GetPtr();
    if (entity == nullptr || !(entity->*Slot).IsValid()) {
      ReportError(VP_METHOD(lookupName),
                  " agent accessed did not have a valid vision zorvel in call to: ", label);
      return nullptr;
    }
    return (entity->*Slot).operator->();
  }
};

// The vision cone is the entity's light slot. Resolve only fixes the lookup name that its failure
// reports carry.
struct AiVisionConeKindC : AiVisionKindC<LightC, &AiEntityC::light> {
  static LightC* Resolve(lua_State* state, const char* label, ScriptAddressC& address) {
    return Find(state, label, address, "GetAgentVisionSafe");
  }
};
// The seen shape is the entity's light-object slot, reported under its own lookup name.
struct AiVisionOccluderKindC : AiVisionKindC<LightSpaceObjectC, &AiEntityC::lightObject> {
  static LightSpaceObjectC* Resolve(lua_State* state, const char* label, ScriptAddressC& address) {
    return Find(state, label, address, "GetAgentVisionOccSafe");
  }
};

// These are constexpr objects so they can be template arguments, as in
// ComponentAction<kVisionConeKind, ...> and GetComponentSafe<kVisionOccluderKind>.
constexpr AiVisionConeKindC kVisionConeKind{};
constexpr AiVisionOccluderKindC kVisionOccluderKind{};

// The agent's handle with the area it lives in; an invalid handle after the lookup's reports.
HandleC<AgentC> AgentHandleSafe(lua_State* state, const char* label, ScriptAddressC& address) {
  // Uses the agent kind's own report texts, so a failure here reads like any other agent lookup.
  // It answers the handle, not a pointer, because the AI space calls take a HandleC<AgentC>. It
  // also fills address for the caller.
  const RefC<ObjectC> object = GetComponentObjectSafe(state, kAiAgentKind.reports, label, address);
  if (object.IsNull()) return {};
  // The object exists but has no agent. This sends the agent kind's missing-agent report, and the
  // empty handle makes the caller fail.
  if (!object->aiAgent.IsValid()) {
    ReportAddress(kAiAgentKind.reports.lookup, kAiAgentKind.reports.missing, label, address,
                  kAiAgentKind.reports.missingQuotes);
    return {};
  }
  return object->aiAgent;
}

// Dereferences the area without a check. It is called only after AgentHandleSafe has answered a
// valid handle for the same address.
AiSpaceC& AiSpaceOf(const ScriptAddressC& address) {
  return *WorldC::Instance()->GetArea(static_cast<uint32_t>(address.envIndex))->GetAiSpace();
}

constexpr char kCreateObjectLabel[] = "LuaCreateAiZorvel";
// The agent is created in the AI space of the area passed in by CreateComponentBody.
constexpr auto kCreateAgent = [](ObjectC& object, AreaC& area) {
  return object.CreateAiAgent(*area.GetAiSpace());
};

// An agent with no entity ignores the position quietly; nothing is reported.
constexpr auto kSetEntityPosition = [](AgentC& agent, float x, float y) {
  if (AiEntityC* entity = agent.entity.GetPtr()) entity->SetPosition(x, y);
};
constexpr auto kSetAgentGroup = [](AgentC& agent, unsigned int group) {
  // The group is read as unsigned but stored in the agent's signed 32-bit field.
  agent.group = static_cast<int32_t>(group);
};
constexpr auto kSyncEntity = [](AgentC& agent) {
  if (AiEntityC* entity = agent.entity.GetPtr()) entity->SyncComponents();
};

// The template parameter picks which AiSpaceC member gets the agent's handle. The function answers
// 0 (nothing pushed) on success, and kScriptFailure after the lookup's reports.
template <void (AiSpaceC::*Enable)(const HandleC<AgentC>&)>
int EnableComponent(lua_State* state, const char* label) {
  ScriptAddressC address;
  const HandleC<AgentC> agent = AgentHandleSafe(state, label, address);
  if (!agent.IsValid()) return kScriptFailure;
  (AiSpaceOf(address).*Enable)(agent);
  return 0;
}

// The box rows read their last argument under a label of their own.
constexpr char kBoxLastLabel[] = " LuaAddBoxToAiOcc";
constexpr char kBoxMinMaxLastLabel[] = "LuaAddBoxToAiOccShapeMinMaxx";

// Reads the four numbers before the lookup, last one first: d under LastLabel, then a, b, c
// through ReadArgs. GetComponentSafe then reads the identity that lies beneath them. Operation
// gets them in script order. For kAddBox with (0, 0, 2, 1), that is a 2 by 1 box with no offset.
template <auto Operation, const char* LastLabel>
int AddBoxToOccluder(lua_State* state, const char* label) {
  float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f;
  ScriptPop(state, d, LastLabel);
  ReadArgs(state, label, a, b, c);
  LightSpaceObjectC* occluder = GetComponentSafe<kVisionOccluderKind>(state, label);
  // A missing agent or seen shape has already been reported by the lookup; nothing is added.
  if (occluder == nullptr) return kScriptFailure;
  Operation(*occluder, a, b, c, d);
  return 0;
}

// Reads the threshold, then finds the agent. It asks the AI space which hosts the cone sees and
// turns each host into two numbers: its actor's index, then the host's object index. Two hosts
// seen give the flat list {actorA, objectA, actorB, objectB}.
int VisibleActors(lua_State* state, const char* label) {
  float threshold = 0.0f;
  ReadArgs(state, label, threshold);
  ScriptAddressC address;
  const HandleC<AgentC> agent = AgentHandleSafe(state, label, address);
  if (!agent.IsValid()) return kScriptFailure;
  AreaC& area = *WorldC::Instance()->GetArea(static_cast<uint32_t>(address.envIndex));
  std::vector<HostIdC> seen;
  area.GetAiSpace()->GetVisibleHostIdListFromEntity(seen, agent, threshold);
  ActorSetC& actors = *area.GetActorSet();
  std::vector<int32_t> flat;
  // Each host seen adds exactly two entries.
  flat.reserve(seen.size() * 2);
  for (const HostIdC& host : seen) {
    const ActorSetC::Handle actor = actors.GetActorFromObjectUniqueId(host.uniqueId, label);
    // If any host's object unique id maps to no actor, the whole call fails. The pairs collected
    // so far are dropped and nothing is pushed.
    if (!actor.IsValid()) return kScriptFailure;
    flat.push_back(actor->GetActorIndex());
    flat.push_back(static_cast<int32_t>(host.index));
  }
  // Pushes the whole flat list as one table and answers Push's result.
  return Push(state, flat);
}

using namespace light_ops;
namespace occ = light_object_ops;

// Short names for the families the rows use. The seen-shape add rows use the silent family.
constexpr ScriptFamilyE kAction = ScriptFamilyE::kAction;
constexpr ScriptFamilyE kSilent = ScriptFamilyE::kSilentAction;

// The agent rows resolve through kAiAgentKind. The cone rows resolve through kVisionConeKind and
// the seen-shape rows through kVisionOccluderKind, so a missing cone or occluder fails with its
// own lookup name. The box rows use the hand-written AddBoxToOccluder, and the visible list uses
// VisibleActors.
constexpr ScriptFunctionRowC kFunctions[] = {
    {"CppSetAgentDebugDraw", ComponentAction<kAiAgentKind, kSetDebugDraw, bool>, kAction,
     VP_SCRIPT_IDENTITY ", flag boolean", "", "Turns the AI agent's debug drawing on or off."},
    {"CppGetAgentDebugDraw", ComponentGetter<kAiAgentKind, kGetDebugDraw>, ScriptFamilyE::kGetter,
     VP_SCRIPT_IDENTITY, "flag boolean", "Answers whether the AI agent is debug-drawn."},
    {"CppCreateAgentZorvel", CreateComponentBody<kCreateAgent, kCreateObjectLabel>, kAction,
     VP_SCRIPT_IDENTITY, "",
     "Creates the object's AI agent, which can see (`CppEnableAgentVision`) and be seen "
     "(`CppEnableAgentVisualOcclusion`)."},
    {"CppSetPositionAi", ComponentAction<kAiAgentKind, kSetEntityPosition, float, float>, kAction,
     VP_SCRIPT_IDENTITY ", x number, y number", "",
     "Places the AI agent at (x, y) world units; a sync of the object overwrites it."},
    {"CppSetGroupAi", ComponentAction<kAiAgentKind, kSetAgentGroup, unsigned int>, kAction,
     VP_SCRIPT_IDENTITY ", group unsigned", "", "Puts the AI agent in group `group`."},
    {"CppAgentZorvelSync", ComponentAction<kAiAgentKind, kSyncEntity>, kAction, VP_SCRIPT_IDENTITY,
     "",
     "Passes the agent's position to its vision cone and its occluder; call it after moving the "
     "agent by hand."},
    {"CppEnableAgentVision", EnableComponent<&AiSpaceC::EnableAgentVision>, kAction,
     VP_SCRIPT_IDENTITY, "",
     "Gives the agent a vision cone (a light in the AI's own light space) set with the "
     "`CppSetVision...` calls.",
     "EnableAgentComponent"},
    {"CppEnableAgentVisualOcclusion", EnableComponent<&AiSpaceC::EnableAgentVisualOcclusion>,
     kAction, VP_SCRIPT_IDENTITY, "",
     "Gives the agent a shape other agents can see (add boxes or triangles, and a query circle).",
     "EnableAgentComponent"},
    {"CppAddBoxToAiVisOcc", AddBoxToOccluder<occ::kAddBox, kBoxLastLabel>, kSilent,
     VP_SCRIPT_IDENTITY ", offsetX number, offsetY number, width number, height number", "",
     "Adds a `width` by `height` box (world units) to the agent's seen shape; offsets other than "
     "(0, 0) only warn.",
     "LuaAddBoxToAiOcc"},
    {"CppAddBoxToAiVisOccShapeMinMax", AddBoxToOccluder<occ::kAddBoxMinMax, kBoxMinMaxLastLabel>,
     kSilent, VP_SCRIPT_IDENTITY ", minX number, minY number, maxX number, maxY number", "",
     "Adds the box from (minX, minY) to (maxX, maxY), in the agent's frame, to its seen shape.",
     "LuaAddBoxToAiOccShapeMinMax"},
    {"CppAddTriangleToAiVisOcc",
     ComponentActionDefaults<kVisionOccluderKind, occ::kAddTriangle, float, float, float, float,
                             float, float>,
     kSilent,
     VP_SCRIPT_IDENTITY ", x1 number, y1 number, x2 number, y2 number, x3 number, y3 number", "",
     "Adds the triangle with these corners (agent frame, world units) to the agent's seen shape.",
     "LuaAddTriangleToAiOcc"},
    {"CppSetAiVisOccPosition",
     ComponentAction<kVisionOccluderKind, occ::kSetPosition, float, float>, kAction,
     VP_SCRIPT_IDENTITY ", x number, y number", "",
     "Places the agent's seen shape at (x, y) world units.", "LuaSetPositionAiVisOcc"},
    {"CppSetAiVisOccRotation", ComponentAction<kVisionOccluderKind, occ::kSetRotation, float>,
     kAction, VP_SCRIPT_IDENTITY ", angle number", "",
     "Turns the agent's seen shape to `angle` radians."},
    {"CppSetAiVisOccScale", ComponentAction<kVisionOccluderKind, occ::kSetScale, float, float>,
     kAction, VP_SCRIPT_IDENTITY ", sx number, sy number", "",
     "Scales the agent's seen shape by (sx, sy).", "LuaSetScaleAiVisOcc"},
    {"CppSetAiOccQueryGeometryToCircle",
     ComponentAction<kVisionOccluderKind, occ::kSetQueryCircle, float>, kAction,
     VP_SCRIPT_IDENTITY ", radius number", "",
     "Gives the agent's seen shape a query circle of `radius` world units, over which other "
     "agents' vision is measured.",
     "LuaSetAiQueryGeometryToCircle"},
    {"CppSetGroupAiVisOcc", ComponentAction<kVisionOccluderKind, occ::kSetGroup, unsigned int>,
     kAction, VP_SCRIPT_IDENTITY ", group unsigned", "",
     "Puts the agent's seen shape in group `group`: a vision cone of the same non-zero group "
     "ignores it."},
    {"CppGetListOfVisibleActorIdsAi", VisibleActors, ScriptFamilyE::kGetter,
     VP_SCRIPT_IDENTITY ", threshold number", "visible table",
     "Answers the agents this agent's vision cone reaches with at most `threshold` occlusion (0 = "
     "in full view, 1 = fully hidden), as {index pairs} of their actor and object indices."},
    {"CppSetVisionRangeAi", ComponentAction<kVisionConeKind, kSetRange, float>, kAction,
     VP_SCRIPT_IDENTITY ", range number", "", "Sets how far the agent sees, in world units."},
    {"CppSetVisionArcRangeAi", ComponentAction<kVisionConeKind, kSetArcRange, float>, kAction,
     VP_SCRIPT_IDENTITY ", arc number", "",
     "Sets the half-angle of the agent's vision cone in radians (at most pi, a full circle)."},
    {"CppSetVisionAngleAi", ComponentAction<kVisionConeKind, kSetAngle, float>, kAction,
     VP_SCRIPT_IDENTITY ", angle number", "",
     "Points the agent's vision cone at `angle` radians, counter-clockwise from +x."},
    {"CppSetVisionGroup", ComponentAction<kVisionConeKind, kSetGroup, unsigned int>, kAction,
     VP_SCRIPT_IDENTITY ", group unsigned", "",
     "Puts the vision cone in group `group`: seen shapes of the same non-zero group are ignored."},
    {"CppSetVisionPosition",
     ComponentAction<kVisionConeKind, AsVector4<&LightC::SetPosition>, float, float, float>,
     kAction, VP_SCRIPT_IDENTITY ", x number, y number, z number", "",
     "Places the vision cone's eye at (x, y, z) world units."},
};

}  // namespace

// Enabling vision or occlusion before the agent exists fails in AgentHandleSafe with the
// missing-agent report, which is why the description asks for the agent first.
const ScriptLibraryC kAiLibrary = {
    "AI",
    "RegisterAiLibrary",
    kFunctions,
    {},
    "AI agents see each other: an agent gets a vision cone (a light in the AI's own light space) "
    "and a shape others can see (an occluder with a query circle), and asks which agents its cone "
    "reaches unhidden. Create the agent first, then enable vision and visual occlusion."};
