/*
 * Gives each GPU resource its two names and a base Release that only reports an error.
 */
#include "graphics/resource.h"

#include "foundation/streams.h"

ResourceC::~ResourceC() {
  name.clear();
  secondName.clear();
}

void ResourceC::Release() {
  ReportError(VP_METHOD("ResourceC::Release"),
              " nothing called for ResourceC::Release()! Resource was of a type with no dynamic "
              "allocation!");
}
