// The area's camera and the frame-wide picture settings for scripts: camera place, zoom and
// opacity depth range, screen and world coordinates, the screen, sky and ambient colours, eye
// blur and vision split, and the area's audio listener and reverb. None of these fails with a
// result: a missing area does nothing after the world's report, and an unreadable value goes on
// as its reader left it.
//
// The screen colour and the sky colours belong to the whole frame and are read by the render
// thread's settings of the master area, so only environment 0 may set them; eye blur and vision
// split are plain values any area may write.

#include "audio/sound_space.h"
#include "foundation/host_settings.h"
#include "foundation/stream_line.h"
#include "script_api/component_binding.h"
#include "script_api/manifest.h"
#include "world/area.h"
#include "world/world.h"

namespace {

WorldC& World() { return *WorldC::Instance(); }

// `Operation(area, values...)` on the area the last-read index names, with the readers' defaults
// of values that could not be read.
template <auto Operation, class... Ts>
constexpr ScriptBodyFn SceneSetter = ComponentActionDefaults<kWorldAreaKind, Operation, Ts...>;

void Recompute(CameraC& camera) {
  camera.UpdateView();
  camera.UpdatePerspectiveProjection();
}

// Row vector times matrix, as the camera's matrices are laid out.
Vector4 Transform(const Vector4& v, const Matrix4& m) {
  Vector4 r;
  r.x = v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + v.w * m.m[3][0];
  r.y = v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + v.w * m.m[3][1];
  r.z = v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + v.w * m.m[3][2];
  r.w = v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + v.w * m.m[3][3];
  return r;
}

Vector2 WorldToScreen(CameraC& camera, const Vector2& point) {
  Recompute(camera);
  const Vector4 clip = Transform(Transform({point.x, point.y, 0.0f, 1.0f}, camera.GetView()),
                                 camera.GetProjection());
  const float width = static_cast<float>(GetScreenWidth());
  const float height = static_cast<float>(GetScreenHeight());
  if (clip.w == 0.0f) {
    StreamLockC lock(StreamMutex());
    gWarningStream << "WARNING: failed to perform world->screen space conversion because final "
                      "point w coordinate was 0"
                   << LineEnd;
    return {width * 0.5f, height * 0.5f};
  }
  return {width * (clip.x / clip.w * 0.5f + 0.5f),
          height * (1.0f - (clip.y / clip.w * 0.5f + 0.5f))};
}

Vector2 ScreenToWorld(CameraC& camera, const Vector2& pixel) {
  Recompute(camera);
  // A ray parallel to the plane meets it nowhere: the camera's own answer, (0, 0), stands.
  return camera.ScreenToWorldPlanePoint(pixel);
}

// A point in, a point out: nothing when the area does not exist.
template <auto Convert>
constexpr auto kThroughCamera = [](AreaC& area, float x, float y) {
  return Convert(area.GetCamera(), Vector2{x, y});
};

constexpr auto kCameraPosition = [](AreaC& area) {
  const Vector3& position = area.GetCamera().GetPosition();
  return Vector2{position.x, position.y};
};

int SetCameraZoomOut(lua_State* state, const char* label) {
  float zoom = 0.0f;
  ScriptPop(state, zoom, "LuaSetZoomOut");
  if (AreaC* area = GetComponentSafe<kWorldAreaKind>(state, label))
    area->GetCamera().position.z = -zoom;
  return 0;
}

int SetVisionSplit(lua_State* state, const char* label) {
  float x = 0.0f;
  float y = 0.0f;
  ReadPair(state, label, x, y);
  World().SetVisionSplit(x, y);
  return 0;
}

int SetEyeBlur(lua_State* state, const char* label) {
  float amount = 0.0f;
  ReadArgs(state, label, amount);
  World().SetEyeBlur(amount);
  return 0;
}

int SetScreenColor(lua_State* state, const char* label) {
  float r = 0.0f, g = 0.0f, b = 0.0f;
  ReadArgs(state, label, r, g, b);
  unsigned int envIndex = 0;
  ScriptPop(state, envIndex, label);
  if (envIndex != 0) {
    WriteErrorLine("ERROR: cannot set screen color outside of master area due to threading issues");
    return 0;
  }
  if (!World().GetArea(0).IsNull()) World().SetScreenColor(r, g, b);
  return 0;
}

// Pops the environment index; true for 0, otherwise reported under the caller's label.
bool PopEnvIndexAndCheckIsOrigion(lua_State* state, const char* label) {
  unsigned int envIndex = 0;
  ScriptPop(state, envIndex, label);
  if (envIndex == 0) return true;
  ReportError(VP_METHOD("PopEnvIndexAndCheckIsOrigion"), " method ", label,
              " cannot be called fro any other environment than 0. Environment was: ", envIndex);
  return false;
}

template <void (WorldC::*Setter)(float, float, float)>
int SetSkyColor(lua_State* state, const char* label) {
  float r = 0.0f, g = 0.0f, b = 0.0f;
  ReadArgs(state, label, r, g, b);
  if (PopEnvIndexAndCheckIsOrigion(state, label) && !World().GetArea(0).IsNull())
    (World().*Setter)(r, g, b);
  return 0;
}

constexpr auto kSetAmbientReverb = [](AreaC& area, const std::string& preset) {
  area.GetSoundSpace()->SetAmbientReverb(preset);
};
// The last two numbers are read and left unused.
constexpr auto kSetListenerTransform = [](AreaC& area, float px, float py, float vx, float vy,
                                          float, float) {
  area.GetSoundSpace()->SetListenerTransform({px, py}, {vx, vy});
};
constexpr auto kSetListener3d = [](AreaC& area, float doppler, float distance, float rolloff) {
  if (sound::System* system = area.GetSoundSpace()->GetSystem().Get())
    system->set3DSettings(doppler, distance, rolloff);
};
constexpr auto kSetCameraPosition = [](AreaC& area, float x, float y) {
  CameraC& camera = area.GetCamera();
  camera.position.x = x;
  camera.position.y = y;
};
constexpr auto kRecompute = [](AreaC& area) { Recompute(area.GetCamera()); };
constexpr auto kSetAmbientColor = [](AreaC& area, float r, float g, float b) {
  area.SetAmbientColor(r, g, b, 0.0f);
};
// A is the upper limit, B the lower; the script passes B first.
constexpr auto kSetOpacityDepthRange = [](AreaC& area, int b, int a) {
  area.GetCamera().SetOpacityDepthRange(b, a);
};

constexpr ScriptFamilyE kNone = ScriptFamilyE::kSilentAction;
constexpr ScriptFamilyE kGetter = ScriptFamilyE::kGetter;

constexpr ScriptFunctionRowC kFunctions[] = {
    {"CppSetAmbientReverb", SceneSetter<kSetAmbientReverb, std::string>, kNone,
     "envIndex unsigned, preset string", "", "Sets the area's ambient reverb to the named preset."},
    {"CppSetListenerTransform",
     SceneSetter<kSetListenerTransform, float, float, float, float, float, float>, kNone,
     "envIndex unsigned, px number, py number, vx number, vy number, unused1 number, "
     "unused2 number",
     "",
     "Places the listener (the ears) at (px, py) world units moving at (vx, vy) units per second; "
     "the last two numbers are not used."},
    {"CppSetListener3dProperties", SceneSetter<kSetListener3d, float, float, float>, kNone,
     "envIndex unsigned, doppler number, distance number, rolloff number", "",
     "Sets the sound system's doppler scale, distance factor (world units per metre) and rolloff "
     "scale."},
    {"CppSetCameraPosition", SceneSetter<kSetCameraPosition, float, float>, kNone,
     "envIndex unsigned, x number, y number", "",
     "Centres the area's camera on (x, y) world units."},
    {"CppSetCameraZoomOut", SetCameraZoomOut, kNone, "envIndex unsigned, zoom number", "",
     "Moves the camera `zoom` units back from the world plane (z = -zoom): the view then shows "
     "about 0.83 × zoom world units from top to bottom. The camera starts at z = +10, past the "
     "plane, so nothing shows until a zoom is set."},
    {"CppGetCameraPosition", ComponentGetterDefaults<kWorldAreaKind, kCameraPosition>, kGetter,
     "envIndex unsigned", "x number, y number",
     "Answers where the area's camera is centred, in world units."},
    {"CppSetVisionSplit", SetVisionSplit, kNone, "splitX number, splitY number", "",
     "Sets the split-screen vision effect's split point (splitX, splitY)."},
    {"CppSetEyeBlur", SetEyeBlur, kNone, "amount number", "",
     "Sets the eye-blur amount of the picture (0 for none)."},
    {"CppSetScreenColor", SetScreenColor, kNone, "envIndex unsigned, r number, g number, b number",
     "",
     "Multiplies the whole finished frame by the colour (r, g, b, 0 to 1; 1, 1, 1 at start) to "
     "tint or fade it; only area 0 may. The background is the sky (`CppSetSkyColorTop`, "
     "`CppSetSkyColorBottom`)."},
    {"CppCameraRecompute", SceneSetter<kRecompute>, kNone, "envIndex unsigned", "",
     "Rebuilds the area camera's view and projection at once (the view is rebuilt every frame "
     "anyway)."},
    {"CppSetSkyColorBottom", SetSkyColor<&WorldC::SetSkyColorBottom>, kNone,
     "envIndex unsigned, r number, g number, b number", "",
     "Sets the sky gradient's bottom colour (r, g, b, 0 to 1); only area 0 may."},
    {"CppSetSkyColorTop", SetSkyColor<&WorldC::SetSkyColorTop>, kNone,
     "envIndex unsigned, r number, g number, b number", "",
     "Sets the sky gradient's top colour (r, g, b, 0 to 1); only area 0 may."},
    {"CppSetAmbientColor", SceneSetter<kSetAmbientColor, float, float, float>, kNone,
     "envIndex unsigned, r number, g number, b number", "",
     "Sets the area's ambient light (r, g, b, 0 to 1; 0, 0, 0 at start), the light every sprite "
     "gets without a light."},
    {"CppCameraScreenToWorldCoordinate",
     ComponentGetterDefaults<kWorldAreaKind, kThroughCamera<ScreenToWorld>, float, float>, kGetter,
     "envIndex unsigned, sx number, sy number", "x number, y number",
     "Turns the screen pixel (sx, sy) (origin top left, y down) into the world point under it."},
    {"CppCameraWorldToScreenCoordinate",
     ComponentGetterDefaults<kWorldAreaKind, kThroughCamera<WorldToScreen>, float, float>, kGetter,
     "envIndex unsigned, x number, y number", "sx number, sy number",
     "Turns the world point (x, y) into a screen pixel (origin top left, y down)."},
    {"CppCameraSetOpacityDepthRange", SceneSetter<kSetOpacityDepthRange, int, int>, kNone,
     "envIndex unsigned, b integer, a integer", "",
     "Sets the sprite depths outside which sprites are drawn faded: below `b` or above `a` (-100 "
     "and 100 at start)."},
};

}  // namespace

const ScriptLibraryC kSceneLibrary = {
    "camera and scene",
    "RegisterSceneLibrary",
    kFunctions,
    {},
    "The area's camera (position, zoom, screen and world conversions), the frame's colours and "
    "effects, and the audio listener. An area's camera starts at (0, 0, 10) looking towards +z, "
    "past the world plane: nothing shows until `CppSetCameraZoomOut` sets a zoom. World-wide "
    "settings (screen and sky colours) may only be changed from area 0."};
