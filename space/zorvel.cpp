/*
 * Sets and clears single bits of a ZorvelC's layer mask, each change first passing LayerInRange,
 * which reports and refuses any layer above kHighestLayer; it also defines the shared report for
 * an object slot that already holds a live component.
 */
#include "space/zorvel.h"

#include "foundation/config.h"
#include "foundation/streams.h"

namespace {

// Every layer operation reports under the one helper name the scripts' logs have always shown.
bool LayerInRange(uint32_t layer) {
  // Layers 0 to 31 fit the 32-bit mask, and shifting 1u by 32 or more would be undefined.
  if (layer <= kHighestLayer) return true;
  ReportError(VP_METHOD("CallFuncOnLayerSetR"), " cannot use value: ", layer,
              ". Only up to layer 31 allowed in call to CallFuncOnLayerSet()");
  return false;
}

}  // namespace

void ReportComponentAlreadyHeld(uint32_t objectUniqueId) {
  ReportError(VP_METHOD("ObjectC::CheckSetRedundancy"),
              " Object already had an instance of this zorvel! ", objectUniqueId);
}

void ZorvelC::RemoveLayer(uint32_t layer) {
  if (LayerInRange(layer)) layerMask &= ~(1u << layer);
}

void ZorvelC::SetOnlyLayer(uint32_t layer) {
  layerMask = 0;
  if (LayerInRange(layer)) layerMask = 1u << layer;
}

void ZorvelC::AddLayer(uint32_t layer) {
  if (LayerInRange(layer)) layerMask |= 1u << layer;
}
