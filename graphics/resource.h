#pragma once
// The base of every GPU object the engine holds: meshes, layouts, effects, programs, variable
// handles, render states, viewports and pixel buffers. Its owner calls Release to free the
// platform objects before dropping it; destruction alone frees no GPU memory.

#include <string>

#include "foundation/checkable.h"
#include "foundation/type_name.h"

class ResourceC : public CheckableC {
 public:
  ResourceC() = default;
  ResourceC(const ResourceC&) = default;
  ResourceC& operator=(const ResourceC&) = default;
  ~ResourceC() override;

  virtual void Release();

  std::string name;  // a static texture's file path
  std::string secondName;
};

VP_CLASS_NAME(ResourceC)
