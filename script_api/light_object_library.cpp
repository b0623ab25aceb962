// Light objects for scripts: the zorvel through which an object casts shadows from the area's
// lights (its outline of boxes and triangles) and receives their light (its query circle, whose
// illumination scripts read back).

#include "script_api/component_creator.h"
#include "script_api/light_bodies.h"
#include "script_api/manifest.h"
#include "world/area.h"

namespace {

using namespace light_object_ops;

constexpr auto kCreateLightObject = [](ObjectC& object, AreaC& area) {
  return object.CreateLightObject(*area.GetLightSpace());
};

// The object's light object, or null after the object lookup's report and one naming the label
// twice; the query-geometry rows look the slot up themselves.
LightSpaceObjectC* FindLightObjectOf(lua_State* state, const char* label) {
  ScriptAddressC address;
  const RefC<ObjectC> object = GetObjectSafe(state, label, address);
  if (object.IsNull()) return nullptr;
  if (!object->lightObject.IsValid()) {
    ReportError(VP_METHOD(label), " object accessed did not have a valid light object in call to: ",
                label);
    return nullptr;
  }
  return object->lightObject.operator->();
}

int SetQueryGeometryToCircle(lua_State* state, const char* label) {
  float radius = 0.0f;
  ReadArgs(state, label, radius);
  LightSpaceObjectC* lightObject = FindLightObjectOf(state, label);
  if (lightObject == nullptr) return kScriptFailure;
  kSetQueryCircle(*lightObject, radius);
  return 0;
}

int SetQueryGeometryToLine(lua_State* state, const char* label) {
  float unused[4] = {};
  ReadArgs(state, label, unused[0], unused[1], unused[2], unused[3]);
  if (FindLightObjectOf(state, label) == nullptr) return kScriptFailure;
  ReportError(VP_METHOD(label),
              " behavior of LuaSetLightObjectQueryGeometryToLine() is not yet defined");
  return 0;
}

constexpr ScriptFamilyE kAction = ScriptFamilyE::kAction;

constexpr ScriptFunctionRowC kFunctions[] = {
    {"CppSetLightObjectDebugDraw", ComponentAction<kLightObjectKind, kSetDebugDraw, bool>, kAction,
     VP_SCRIPT_IDENTITY ", flag boolean", ""},
    {"CppGetLightObjectDebugDraw", ComponentGetter<kLightObjectKind, kGetDebugDraw>, ScriptFamilyE::kGetter,
     VP_SCRIPT_IDENTITY, "flag boolean"},
    {"CppAddBoxToLightObjectShape",
     ComponentActionDefaults<kLightObjectKind, kAddBox, float, float, float, float>, kAction,
     VP_SCRIPT_IDENTITY ", offsetX number, offsetY number, width number, height number", ""},
    {"CppAddBoxToLightObjectShapeMinMax",
     ComponentActionDefaults<kLightObjectKind, kAddBoxMinMax, float, float, float, float>, kAction,
     VP_SCRIPT_IDENTITY ", minX number, minY number, maxX number, maxY number", ""},
    {"CppAddTriangleToLightObjectShape",
     ComponentActionDefaults<kLightObjectKind, kAddTriangle, float, float, float, float, float, float>,
     kAction,
     VP_SCRIPT_IDENTITY ", x1 number, y1 number, x2 number, y2 number, x3 number, y3 number", ""},
    {"CppCreateLightObjectZorvel", CreateComponentBody<kCreateLightObject>, kAction,
     VP_SCRIPT_IDENTITY, ""},
    {"CppSetLightObjectFrontFaceProjection",
     ComponentAction<kLightObjectKind, kSetFrontFaceProjection, bool>, kAction,
     VP_SCRIPT_IDENTITY ", flag boolean", ""},
    {"CppSetLightObjectPosition", ComponentActionDefaults<kLightObjectKind, kSetPosition, float, float>,
     kAction, VP_SCRIPT_IDENTITY ", x number, y number", ""},
    {"CppSetLightObjectRotation", ComponentActionDefaults<kLightObjectKind, kSetRotation, float>, kAction,
     VP_SCRIPT_IDENTITY ", angle number", ""},
    {"CppSetLightObjectScale", ComponentActionDefaults<kLightObjectKind, kSetScale, float, float>, kAction,
     VP_SCRIPT_IDENTITY ", sx number, sy number", ""},
    {"CppSetLightObjectQueryGeometryToCircle", SetQueryGeometryToCircle, kAction,
     VP_SCRIPT_IDENTITY ", radius number", ""},
    {"CppSetLightObjectQueryGeometryToLine", SetQueryGeometryToLine, kAction,
     VP_SCRIPT_IDENTITY ", x1 number, y1 number, x2 number, y2 number", ""},
    {"CppGetLightObjectIllumination", ComponentGetter<kLightObjectKind, kGetIllumination>,
     ScriptFamilyE::kGetter, VP_SCRIPT_IDENTITY, "r number, g number, b number",
     "LuaSetLightObjectIllumination"},
    {"CppSetLightObjectOpacity", ComponentAction<kLightObjectKind, kSetOpacity, float>, kAction,
     VP_SCRIPT_IDENTITY ", opacity number", ""},
    {"CppSetLightObjectGroup", ComponentAction<kLightObjectKind, kSetGroup, unsigned int>, kAction,
     VP_SCRIPT_IDENTITY ", group unsigned", ""},
    {"CppLightObjectDisableShadowLayer",
     ComponentLayerAction<kLightObjectKind, &LightSpaceObjectC::DisableShadowLayer>, kAction,
     VP_SCRIPT_IDENTITY ", layer unsigned", ""},
    {"CppLightObjectEnableShadowLayer",
     ComponentLayerAction<kLightObjectKind, &LightSpaceObjectC::EnableShadowLayer>, kAction,
     VP_SCRIPT_IDENTITY ", layer unsigned", ""},
    {"CppLightObjectDisableStencilLayer",
     ComponentLayerAction<kLightObjectKind, &LightSpaceObjectC::DisableStencilLayer>, kAction,
     VP_SCRIPT_IDENTITY ", layer unsigned", ""},
    {"CppLightObjectEnableStencilLayer",
     ComponentLayerAction<kLightObjectKind, &LightSpaceObjectC::EnableStencilLayer>, kAction,
     VP_SCRIPT_IDENTITY ", layer unsigned", ""},
};

}  // namespace

const ScriptLibraryC kLightObjectLibrary = {"light object", "BuildLightObjectLibrary",
                                            kFunctions};
