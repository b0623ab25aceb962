/*
 * A layer set that is not yet in the lookup gets a copy of the prototype as a new cache object,
 * with both stencil masks set from the bits; the state is committed, logged and recorded under the
 * bits.
 */
#include "graphics/stencil_layer_database.h"

#include "foundation/streams.h"

HandleC<DX10DepthStencilStateC> StencilLayerDatabaseC::GetStateForLayerBits(unsigned int bits) {
  HandleC<DX10DepthStencilStateC> handle = GetHandleFromLookup(bits);
  if (handle.IsValid()) return handle;
  handle = cache.CreateObject(prototype_);
  if (!handle.IsValid()) return handle;  // the database is full; the cache has said so
  // Masks keep only the low eight bits, but the key keeps them all: 0x1A3 and 0xA3 become two
  // states, both masked 0xA3.
  const auto layers = static_cast<uint8_t>(bits & 0xFF);
  handle->desc.stencilReadMask = layers;
  handle->desc.stencilWriteMask = layers;
  handle->Commit();
  {
    StreamLockC lock(StreamMutex());
    gDebugStream << "Creating new state stencil state with layer bits: " << bits << LineEnd;
  }
  AddHandleToLookup(bits, handle);
  return handle;
}

void StencilLayerDatabaseC::ReleaseStates() {
  cache.ForEachLocked([](DX10DepthStencilStateC& state) { state.Release(); });
  for (const auto& [bits, handle] : GetLookup()) RemoveHandleFromLookup(bits);
}
