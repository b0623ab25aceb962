// Light objects for scripts: the zorvel through which an object casts shadows from the area's
// lights (its outline of boxes and triangles) and receives their light (its query circle, whose
// illumination scripts read back).

#include "script_api/component_creator.h"
#include "script_api/light_bodies.h"
#include "script_api/manifest.h"
#include "world/area.h"

namespace {

using namespace light_object_ops;

// Makes the light object in the area's light space. Unlike the light's creator, no extra arguments
// precede the identity, so CreateComponentBody with this creator serves directly as the row's
// body.
constexpr auto kCreateLightObject = [](ObjectC& object, AreaC& area) {
  return object.CreateLightObject(*area.GetLightSpace());
};

// The object's light object, found under the caller's label: the object lookup's report for an
// invalid object, and one naming the label twice for an object without a light object. Only the
// query-geometry rows look it up so; the others report through GetLightObjectSafe.
struct QueryLightObjectKindC {
  // Shaped as a kind for the component templates: it fills address from the script call and
  // answers a raw pointer to the component, or nullptr when the object or its light object is
  // missing.
  static LightSpaceObjectC* Resolve(lua_State* state, const char* label, ScriptAddressC& address) {
    // The caller's label goes to the object lookup, so its report for a missing object names the
    // script function, and nothing more is reported here.
    const RefC<ObjectC> object = GetObjectSafe(state, label, address);
    if (object.IsNull()) return nullptr;
    // Unlike GetLightObjectSafe, this report carries no envIndex or actIndex.
    if (!object->lightObject.IsValid()) {
      ReportError(VP_METHOD(label),
                  " object accessed did not have a valid light object in call to: ", label);
      return nullptr;
    }
    // operator-> is called explicitly to turn the handle into the raw pointer Resolve must return.
    return object->lightObject.operator->();
  }
};
// An instance, because the templates take the kind as a value template argument, just as
// kLightObjectKind is passed.
constexpr QueryLightObjectKindC kQueryLightObjectKind{};

// Its parameters match the line row's four floats after the component and the call; every value is
// ignored, and the only effect is a report under the caller's label.
constexpr auto kQueryLine = [](LightSpaceObjectC&, const ScriptCallC& call, float, float, float,
                               float) {
  // The message names the Lua function by a fixed name, whatever the label.
  ReportError(VP_METHOD(call.label),
              " behavior of LuaSetLightObjectQueryGeometryToLine() is not yet defined");
};

// Every row here is an action or a getter; none is silent.
constexpr ScriptFamilyE kAction = ScriptFamilyE::kAction;

// The rows follow the light library's shape. The two query-geometry rows resolve through
// kQueryLightObjectKind, so their reports carry the caller's label and they fail when there is no
// light object; the others go through kLightObjectKind. CppGetLightObjectIllumination declares
// three results to match the three-value tuple that kGetIllumination returns, and its own label
// replaces the derived LuaGetLightObjectIllumination.
constexpr ScriptFunctionRowC kFunctions[] = {
    {"CppSetLightObjectDebugDraw", ComponentAction<kLightObjectKind, kSetDebugDraw, bool>, kAction,
     VP_SCRIPT_IDENTITY ", flag boolean", "",
     "Turns the light object's outline in the debug drawing on or off."},
    {"CppGetLightObjectDebugDraw", ComponentGetter<kLightObjectKind, kGetDebugDraw>,
     ScriptFamilyE::kGetter, VP_SCRIPT_IDENTITY, "flag boolean",
     "Answers whether the light object's outline is debug-drawn."},
    {"CppAddBoxToLightObjectShape",
     ComponentActionDefaults<kLightObjectKind, kAddBox, float, float, float, float>, kAction,
     VP_SCRIPT_IDENTITY ", offsetX number, offsetY number, width number, height number", "",
     "Adds a `width` by `height` box (world units) to the light object's shadow outline; offsets "
     "other than (0, 0) are not supported yet and only warn."},
    {"CppAddBoxToLightObjectShapeMinMax",
     ComponentActionDefaults<kLightObjectKind, kAddBoxMinMax, float, float, float, float>, kAction,
     VP_SCRIPT_IDENTITY ", minX number, minY number, maxX number, maxY number", "",
     "Adds the box from (minX, minY) to (maxX, maxY), in the object's frame, to the shadow "
     "outline; a box not centred on the origin warns that offsets are not supported."},
    {"CppAddTriangleToLightObjectShape",
     ComponentActionDefaults<kLightObjectKind, kAddTriangle, float, float, float, float, float,
                             float>,
     kAction,
     VP_SCRIPT_IDENTITY ", x1 number, y1 number, x2 number, y2 number, x3 number, y3 number", "",
     "Adds the triangle with these corners (object frame, world units) to the light object's "
     "shadow outline."},
    {"CppCreateLightObjectZorvel", CreateComponentBody<kCreateLightObject>, kAction,
     VP_SCRIPT_IDENTITY, "",
     "Creates the object's light object: an occluder that casts shadows from its outline (add "
     "boxes or triangles) and, with a query circle, gathers how lit it is."},
    {"CppSetLightObjectFrontFaceProjection",
     ComponentAction<kLightObjectKind, kSetFrontFaceProjection, bool>, kAction,
     VP_SCRIPT_IDENTITY ", flag boolean", "",
     "Stores the front-face projection flag; shadow building does not read it yet."},
    {"CppSetLightObjectPosition",
     ComponentActionDefaults<kLightObjectKind, kSetPosition, float, float>, kAction,
     VP_SCRIPT_IDENTITY ", x number, y number", "",
     "Places the light object at (x, y) world units; a sync of the object overwrites it."},
    {"CppSetLightObjectRotation", ComponentActionDefaults<kLightObjectKind, kSetRotation, float>,
     kAction, VP_SCRIPT_IDENTITY ", angle number", "",
     "Turns the light object to `angle` radians, counter-clockwise."},
    {"CppSetLightObjectScale", ComponentActionDefaults<kLightObjectKind, kSetScale, float, float>,
     kAction, VP_SCRIPT_IDENTITY ", sx number, sy number", "",
     "Scales the light object's outline by (sx, sy)."},
    {"CppSetLightObjectQueryGeometryToCircle",
     ComponentActionDefaults<kQueryLightObjectKind, &LightSpaceObjectC::SetQueryCircle, float>,
     kAction, VP_SCRIPT_IDENTITY ", radius number", "",
     "Gives the light object a query circle of `radius` world units, over which lights measure "
     "its illumination."},
    {"CppSetLightObjectQueryGeometryToLine",
     ComponentActionDefaults<kQueryLightObjectKind, kQueryLine, float, float, float, float>,
     kAction, VP_SCRIPT_IDENTITY ", x1 number, y1 number, x2 number, y2 number", "",
     "Not supported: reports that line query geometry is not defined and changes nothing."},
    {"CppGetLightObjectIllumination", ComponentGetter<kLightObjectKind, kGetIllumination>,
     ScriptFamilyE::kGetter, VP_SCRIPT_IDENTITY, "r number, g number, b number",
     "Answers the light falling on the light object's query circle in the last frame, r, g, b (0 "
     "and up, summed over the lights that reach it).",
     "LuaSetLightObjectIllumination"},
    {"CppSetLightObjectOpacity", ComponentAction<kLightObjectKind, kSetOpacity, float>, kAction,
     VP_SCRIPT_IDENTITY ", opacity number", "",
     "Sets how dark the object's shadow is, 0 (none) to 1 (full); other values are reported and "
     "not stored."},
    {"CppSetLightObjectGroup", ComponentAction<kLightObjectKind, kSetGroup, unsigned int>, kAction,
     VP_SCRIPT_IDENTITY ", group unsigned", "",
     "Puts the light object in group `group`: a light of the same non-zero group ignores it as an "
     "occluder."},
    {"CppLightObjectDisableShadowLayer",
     ComponentLayerAction<kLightObjectKind, &LightSpaceObjectC::DisableShadowLayer, kShadowLayers>,
     kAction, VP_SCRIPT_IDENTITY ", layer unsigned", "",
     "Takes the light object off shadow layer `layer` (0 to 31): lights without that layer no "
     "longer see it."},
    {"CppLightObjectEnableShadowLayer",
     ComponentLayerAction<kLightObjectKind, &LightSpaceObjectC::EnableShadowLayer, kShadowLayers>,
     kAction, VP_SCRIPT_IDENTITY ", layer unsigned", "",
     "Puts the light object on shadow layer `layer` (0 to 31); it shadows the lights that share a "
     "layer with it."},
    {"CppLightObjectDisableStencilLayer",
     ComponentLayerAction<kLightObjectKind, &LightSpaceObjectC::DisableStencilLayer,
                          kStencilLayers>,
     kAction, VP_SCRIPT_IDENTITY ", layer unsigned", "",
     "Takes the light object off stencil layer `layer` (0 to 7)."},
    {"CppLightObjectEnableStencilLayer",
     ComponentLayerAction<kLightObjectKind, &LightSpaceObjectC::EnableStencilLayer, kStencilLayers>,
     kAction, VP_SCRIPT_IDENTITY ", layer unsigned", "",
     "Puts the light object on stencil layer `layer` (0 to 7)."},
};

}  // namespace

// Registered by the BuildLightObjectLibrary step, fourth in the area build order and one step
// before the light library. It has no wrappers, and its about text heads its section of the API
// reference.
const ScriptLibraryC kLightObjectLibrary = {
    "light object",
    "BuildLightObjectLibrary",
    kFunctions,
    {},
    "Light objects are what lights act on: an outline (boxes, triangles) that casts shadows from "
    "every light sharing a shadow layer with it, and an optional query circle over which the "
    "light falling on it is measured (`CppGetLightObjectIllumination`). Create it with "
    "`CppCreateLightObjectZorvel` on an object; a light with logical casting on sees it."};
