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
  static Component* Find(lua_State* state, const char* label, ScriptAddressC& address,
                         const char* lookupName) {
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

struct AiVisionConeKindC : AiVisionKindC<LightC, &AiEntityC::light> {
  static LightC* Resolve(lua_State* state, const char* label, ScriptAddressC& address) {
    return Find(state, label, address, "GetAgentVisionSafe");
  }
};
struct AiVisionOccluderKindC : AiVisionKindC<LightSpaceObjectC, &AiEntityC::lightObject> {
  static LightSpaceObjectC* Resolve(lua_State* state, const char* label,
                                    ScriptAddressC& address) {
    return Find(state, label, address, "GetAgentVisionOccSafe");
  }
};

constexpr AiVisionConeKindC kVisionConeKind{};
constexpr AiVisionOccluderKindC kVisionOccluderKind{};

// The agent's handle with the area it lives in; an invalid handle after the lookup's reports.
HandleC<AgentC> AgentHandleSafe(lua_State* state, const char* label, ScriptAddressC& address) {
  const RefC<ObjectC> object = GetComponentObjectSafe(state, kAiAgentKind.reports, label, address);
  if (object.IsNull()) return {};
  if (!object->aiAgent.IsValid()) {
    ReportAddress(kAiAgentKind.reports.lookup, kAiAgentKind.reports.missing, label, address,
                  kAiAgentKind.reports.missingQuotes);
    return {};
  }
  return object->aiAgent;
}

AiSpaceC& AiSpaceOf(const ScriptAddressC& address) {
  return *WorldC::Instance()->GetArea(static_cast<uint32_t>(address.envIndex))->GetAiSpace();
}

constexpr char kCreateObjectLabel[] = "LuaCreateAiZorvel";
constexpr auto kCreateAgent = [](ObjectC& object, AreaC& area) {
  return object.CreateAiAgent(*area.GetAiSpace());
};

constexpr auto kSetEntityPosition = [](AgentC& agent, float x, float y) {
  if (AiEntityC* entity = agent.entity.GetPtr()) entity->SetPosition(x, y);
};
constexpr auto kSetAgentGroup = [](AgentC& agent, unsigned int group) {
  agent.group = static_cast<int32_t>(group);
};
constexpr auto kSyncEntity = [](AgentC& agent) {
  if (AiEntityC* entity = agent.entity.GetPtr()) entity->SyncComponents();
};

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

template <auto Operation, const char* LastLabel>
int AddBoxToOccluder(lua_State* state, const char* label) {
  float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f;
  ScriptPop(state, d, LastLabel);
  ReadArgs(state, label, a, b, c);
  LightSpaceObjectC* occluder = GetComponentSafe<kVisionOccluderKind>(state, label);
  if (occluder == nullptr) return kScriptFailure;
  Operation(*occluder, a, b, c, d);
  return 0;
}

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
  flat.reserve(seen.size() * 2);
  for (const HostIdC& host : seen) {
    const ActorSetC::Handle actor = actors.GetActorFromObjectUniqueId(host.uniqueId, label);
    if (!actor.IsValid()) return kScriptFailure;
    flat.push_back(actor->GetActorIndex());
    flat.push_back(static_cast<int32_t>(host.index));
  }
  return Push(state, flat);
}

using namespace light_ops;
namespace occ = light_object_ops;

constexpr ScriptFamilyE kAction = ScriptFamilyE::kAction;
constexpr ScriptFamilyE kSilent = ScriptFamilyE::kSilentAction;

constexpr ScriptFunctionRowC kFunctions[] = {
    {"CppSetAgentDebugDraw", ComponentAction<kAiAgentKind, kSetDebugDraw, bool>, kAction,
     VP_SCRIPT_IDENTITY ", flag boolean", ""},
    {"CppGetAgentDebugDraw", ComponentGetter<kAiAgentKind, kGetDebugDraw>, ScriptFamilyE::kGetter,
     VP_SCRIPT_IDENTITY, "flag boolean"},
    {"CppCreateAgentZorvel", CreateComponentBody<kCreateAgent, kCreateObjectLabel>, kAction,
     VP_SCRIPT_IDENTITY, ""},
    {"CppSetPositionAi", ComponentAction<kAiAgentKind, kSetEntityPosition, float, float>, kAction,
     VP_SCRIPT_IDENTITY ", x number, y number", ""},
    {"CppSetGroupAi", ComponentAction<kAiAgentKind, kSetAgentGroup, unsigned int>, kAction,
     VP_SCRIPT_IDENTITY ", group unsigned", ""},
    {"CppAgentZorvelSync", ComponentAction<kAiAgentKind, kSyncEntity>, kAction, VP_SCRIPT_IDENTITY, ""},
    {"CppEnableAgentVision", EnableComponent<&AiSpaceC::EnableAgentVision>, kAction,
     VP_SCRIPT_IDENTITY, "", "EnableAgentComponent"},
    {"CppEnableAgentVisualOcclusion", EnableComponent<&AiSpaceC::EnableAgentVisualOcclusion>,
     kAction, VP_SCRIPT_IDENTITY, "", "EnableAgentComponent"},
    {"CppAddBoxToAiVisOcc", AddBoxToOccluder<occ::kAddBox, kBoxLastLabel>, kSilent,
     VP_SCRIPT_IDENTITY ", offsetX number, offsetY number, width number, height number", "",
     "LuaAddBoxToAiOcc"},
    {"CppAddBoxToAiVisOccShapeMinMax", AddBoxToOccluder<occ::kAddBoxMinMax, kBoxMinMaxLastLabel>,
     kSilent, VP_SCRIPT_IDENTITY ", minX number, minY number, maxX number, maxY number", "",
     "LuaAddBoxToAiOccShapeMinMax"},
    {"CppAddTriangleToAiVisOcc",
     ComponentActionDefaults<kVisionOccluderKind, occ::kAddTriangle, float, float, float, float,
                             float, float>,
     kSilent,
     VP_SCRIPT_IDENTITY ", x1 number, y1 number, x2 number, y2 number, x3 number, y3 number", "",
     "LuaAddTriangleToAiOcc"},
    {"CppSetAiVisOccPosition", ComponentAction<kVisionOccluderKind, occ::kSetPosition, float, float>,
     kAction, VP_SCRIPT_IDENTITY ", x number, y number", "", "LuaSetPositionAiVisOcc"},
    {"CppSetAiVisOccRotation", ComponentAction<kVisionOccluderKind, occ::kSetRotation, float>,
     kAction, VP_SCRIPT_IDENTITY ", angle number", ""},
    {"CppSetAiVisOccScale", ComponentAction<kVisionOccluderKind, occ::kSetScale, float, float>,
     kAction, VP_SCRIPT_IDENTITY ", sx number, sy number", "", "LuaSetScaleAiVisOcc"},
    {"CppSetAiOccQueryGeometryToCircle",
     ComponentAction<kVisionOccluderKind, occ::kSetQueryCircle, float>, kAction,
     VP_SCRIPT_IDENTITY ", radius number", "", "LuaSetAiQueryGeometryToCircle"},
    {"CppSetGroupAiVisOcc", ComponentAction<kVisionOccluderKind, occ::kSetGroup, unsigned int>,
     kAction, VP_SCRIPT_IDENTITY ", group unsigned", ""},
    {"CppGetListOfVisibleActorIdsAi", VisibleActors, ScriptFamilyE::kGetter,
     VP_SCRIPT_IDENTITY ", threshold number", "visible table"},
    {"CppSetVisionRangeAi", ComponentAction<kVisionConeKind, kSetRange, float>, kAction,
     VP_SCRIPT_IDENTITY ", range number", ""},
    {"CppSetVisionArcRangeAi", ComponentAction<kVisionConeKind, kSetArcRange, float>, kAction,
     VP_SCRIPT_IDENTITY ", arc number", ""},
    {"CppSetVisionAngleAi", ComponentAction<kVisionConeKind, kSetAngle, float>, kAction,
     VP_SCRIPT_IDENTITY ", angle number", ""},
    {"CppSetVisionGroup", ComponentAction<kVisionConeKind, kSetGroup, unsigned int>, kAction,
     VP_SCRIPT_IDENTITY ", group unsigned", ""},
    {"CppSetVisionPosition", ComponentAction<kVisionConeKind, AsVector4<&LightC::SetPosition>,
                                             float, float, float>,
     kAction, VP_SCRIPT_IDENTITY ", x number, y number, z number", ""},
};

}  // namespace

const ScriptLibraryC kAiLibrary = {"AI", "RegisterAiLibrary", kFunctions};
