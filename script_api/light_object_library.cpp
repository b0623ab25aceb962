// Light objects for scripts: the zorvel through which an object casts shadows from the area's
// lights (its outline of boxes and triangles) and receives their light (its query circle, whose
// illumination scripts read back).

#include "script_api/light_bodies.h"
#include "script_api/manifest.h"
#include "world/area.h"

namespace {

using namespace light_object_ops;

bool CreateLightObject(AreaC& area, ObjectC& object) {
  return object.CreateLightObject(*area.GetLightSpace());
}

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
  if (lightObject == nullptr) return PushFailureZero(state);
  kSetQueryCircle(*lightObject, radius);
  return 0;
}

int SetQueryGeometryToLine(lua_State* state, const char* label) {
  float unused[4] = {};
  ReadArgs(state, label, unused[0], unused[1], unused[2], unused[3]);
  if (FindLightObjectOf(state, label) == nullptr) return PushFailureZero(state);
  ReportError(VP_METHOD(label),
              " behavior of LuaSetLightObjectQueryGeometryToLine() is not yet defined");
  return 0;
}

constexpr ScriptFamilyE kAction = ScriptFamilyE::kAction;
using Kind = LightObjectKind;

#define VP_LIGHT_OBJECT "envIndex integer, actIndex integer, obIndex integer"

constexpr ScriptFunctionRowC kFunctions[] = {
    {"CppSetLightObjectDebugDraw", ComponentSetter<Kind, kSetDebugDraw, bool>, kAction,
     VP_LIGHT_OBJECT ", flag boolean", ""},
    {"CppGetLightObjectDebugDraw", ComponentGetter<Kind, kGetDebugDraw>, ScriptFamilyE::kGetter,
     VP_LIGHT_OBJECT, "flag boolean"},
    {"CppAddBoxToLightObjectShape",
     ComponentSetterOnValid<Kind, kAddBox, float, float, float, float>, kAction,
     VP_LIGHT_OBJECT ", offsetX number, offsetY number, width number, height number", "",
     nullptr, true},
    {"CppAddBoxToLightObjectShapeMinMax",
     ComponentSetterOnValid<Kind, kAddBoxMinMax, float, float, float, float>, kAction,
     VP_LIGHT_OBJECT ", minX number, minY number, maxX number, maxY number", "", nullptr, true},
    {"CppAddTriangleToLightObjectShape",
     ComponentSetterOnValid<Kind, kAddTriangle, float, float, float, float, float, float>,
     kAction,
     VP_LIGHT_OBJECT ", x1 number, y1 number, x2 number, y2 number, x3 number, y3 number", "",
     nullptr, true},
    {"CppCreateLightObjectZorvel", ComponentCreation<CreateLightObject>, kAction,
     VP_LIGHT_OBJECT, ""},
    {"CppSetLightObjectFrontFaceProjection",
     ComponentSetter<Kind, kSetFrontFaceProjection, bool>, kAction,
     VP_LIGHT_OBJECT ", flag boolean", ""},
    {"CppSetLightObjectPosition", ComponentSetterOnValid<Kind, kSetPosition, float, float>,
     kAction, VP_LIGHT_OBJECT ", x number, y number", "", nullptr, true},
    {"CppSetLightObjectRotation", ComponentSetterOnValid<Kind, kSetRotation, float>, kAction,
     VP_LIGHT_OBJECT ", angle number", "", nullptr, true},
    {"CppSetLightObjectScale", ComponentSetterOnValid<Kind, kSetScale, float, float>, kAction,
     VP_LIGHT_OBJECT ", sx number, sy number", "", nullptr, true},
    {"CppSetLightObjectQueryGeometryToCircle", SetQueryGeometryToCircle, kAction,
     VP_LIGHT_OBJECT ", radius number", "", nullptr, true},
    {"CppSetLightObjectQueryGeometryToLine", SetQueryGeometryToLine, kAction,
     VP_LIGHT_OBJECT ", x1 number, y1 number, x2 number, y2 number", "", nullptr, true},
    {"CppGetLightObjectIllumination", ComponentGetter<Kind, kGetIllumination>,
     ScriptFamilyE::kGetter, VP_LIGHT_OBJECT, "r number, g number, b number",
     "LuaSetLightObjectIllumination"},
    {"CppSetLightObjectOpacity", ComponentSetter<Kind, kSetOpacity, float>, kAction,
     VP_LIGHT_OBJECT ", opacity number", ""},
    {"CppSetLightObjectGroup", ComponentSetter<Kind, kSetGroup, unsigned int>, kAction,
     VP_LIGHT_OBJECT ", group unsigned", ""},
    {"CppLightObjectDisableShadowLayer",
     ComponentLayerSetter<Kind, &LightSpaceObjectC::DisableShadowLayer>, kAction,
     VP_LIGHT_OBJECT ", layer unsigned", ""},
    {"CppLightObjectEnableShadowLayer",
     ComponentLayerSetter<Kind, &LightSpaceObjectC::EnableShadowLayer>, kAction,
     VP_LIGHT_OBJECT ", layer unsigned", ""},
    {"CppLightObjectDisableStencilLayer",
     ComponentLayerSetter<Kind, &LightSpaceObjectC::DisableStencilLayer>, kAction,
     VP_LIGHT_OBJECT ", layer unsigned", ""},
    {"CppLightObjectEnableStencilLayer",
     ComponentLayerSetter<Kind, &LightSpaceObjectC::EnableStencilLayer>, kAction,
     VP_LIGHT_OBJECT ", layer unsigned", ""},
};

#undef VP_LIGHT_OBJECT

}  // namespace

const ScriptLibraryC kLightObjectLibrary = {"light object", "BuildLightObjectLibrary",
                                            kFunctions};
