#pragma once
// Bodies the scene's component libraries share beyond the kit's templates: the shadow and
// stencil layer setters, and the debug-draw flag. Like the kit's templates they take the kind,
// so the AI library's vision cone and occluder and the fluid emitter run them on their own
// slots.

#include "foundation/config.h"
#include "foundation/streams.h"
#include "script_api/component_binding.h"

// Shadow and stencil layer setters. A layer is checked against its set before the component is
// asked (its set would raise std::out_of_range for a bit past the end): the call is reported and
// fails like any refused action.
inline constexpr unsigned int kShadowLayers = 32;
inline constexpr unsigned int kStencilLayers = 8;

template <const auto& Kind, auto Method, unsigned int Layers>
int ComponentLayerAction(lua_State* state, const char* label) {
  unsigned int layer = 0;
  const bool read = ReadArgs(state, label, layer);
  auto* component = GetComponentStrict<Kind>(state, label);
  if (component == nullptr || !read) return kScriptFailure;
  if (layer >= Layers) {
    ReportError(VP_METHOD(label), " layer index out of range: ", layer);
    return kScriptFailure;
  }
  (component->*Method)(layer);
  return 0;
}

// The debug-draw flag every drawable component carries.
inline constexpr auto kSetDebugDraw = [](auto& component, bool on) { component.debugDraw = on; };
inline constexpr auto kGetDebugDraw = [](const auto& component) {
  return component.debugDraw != 0;
};
