#pragma once
// Sprites, lights and light objects carry an 8-bit set of stencil layers. The database turns
// such a set into a committed depth-stencil state whose stencil read and write masks are that
// set, derived from one prototype and created on first use (at most 256 states).

#include <string>

#include "foundation/database.h"
#include "foundation/handle.h"
#include "graphics/render_states.h"

class StencilLayerDatabaseC : public DatabaseC<DX10DepthStencilStateC, unsigned int> {
 public:
  static constexpr uint32_t kMaxStates = 300;

  explicit StencilLayerDatabaseC(const std::string& name = "StencilDatabase")
      : DatabaseC(name, kMaxStates) {}

  void SetBaseState(const DX10DepthStencilStateC& state) { prototype_ = state; }
  // The state for the layer set, made from the prototype and committed on first request.
  HandleC<DX10DepthStencilStateC> GetStateForLayerBits(unsigned int bits);
  // Releases every state and forgets the keys; later requests create and commit new states.
  void ReleaseStates();

 private:
  DX10DepthStencilStateC prototype_;
};
VP_CLASS_NAME(StencilLayerDatabaseC)
