// Vertex layouts: the element table, offsets and the platform descriptions.

#include <algorithm>

#include "foundation/streams.h"
#include "graphics/mesh.h"
#include "platform/fx/effect_file.h"

using gpu::ElementFormat;

const VertexElementInfoC kVertexElements[kVertexElementCount] = {
    {"POSITION", 0, ElementFormat::kFloat4, 16}, {"NORMAL", 0, ElementFormat::kFloat4, 16},
    {"TANGENT", 0, ElementFormat::kFloat4, 16},  {"COLOR", 0, ElementFormat::kFloat4, 16},
    {"POSITION", 0, ElementFormat::kFloat3, 12}, {"NORMAL", 0, ElementFormat::kFloat3, 12},
    {nullptr, 0, ElementFormat::kFloat3, 12},    {"TANGENT", 0, ElementFormat::kFloat3, 12},
    {"TEXTURE", 0, ElementFormat::kFloat2, 8},   {"TEXTURE", 1, ElementFormat::kFloat2, 8},
    {"TEXTURE", 2, ElementFormat::kFloat2, 8},   {"TEXTURE", 3, ElementFormat::kFloat2, 8},
    {"TEXTURE", 3, ElementFormat::kFloat1, 4},   {"POSITIONT", 0, ElementFormat::kFloat4, 16},
    {"TEXTURE", 4, ElementFormat::kFloat1, 4},   {"PSIZE", 0, ElementFormat::kFloat1, 4},
    {"TEXTURE", 0, ElementFormat::kFloat2, 8},
};

void LayoutC::Clear() {
  elementCount = 0;
  vertexSize = 0;
  indexSize = 2;
  std::fill(std::begin(lookup), std::end(lookup), -1);
  inputLayoutFlag = false;
}

void LayoutC::AddElement(int code) { AddElement(code, 0, false, 0); }

void LayoutC::AddElement(int code, unsigned inputSlot, bool perInstance, unsigned stepRate) {
  if (elementCount == kMaxElements) {
    StreamLockC lock(StreamMutex());
    gErrorStream << "ERROR: attempted to add more elements than layout buffer can hold!" << LineEnd;
    return;
  }
  // A code outside the table (or the one without a format) would index past the lookup or
  // feed an element nothing describes.
  if (code < 0 || code >= kVertexElementCount || kVertexElements[code].semantic == nullptr) {
    ReportError(VP_METHOD("LayoutC::AddElement"), " vertex element (VertexElement)", code,
                " has no vertex format and cannot be added to a layout");
    return;
  }
  elements[elementCount] = {code, vertexSize, inputSlot, perInstance, stepRate};
  lookup[code] = elementCount;
  vertexSize += kVertexElements[code].size;
  ++elementCount;
}

int LayoutC::FindElement(int code) const {
  return code >= 0 && code < kVertexElementCount ? lookup[code] : -1;
}

unsigned LayoutC::GetElementByteOffset(int code) const {
  int index = FindElement(code);
  if (index < 0) {
    ReportError(VP_METHOD("LayoutC::GetElementByteOffset"), " vertex element (VertexElement)", code,
                " does not exist in LayoutC::GetElementByteOffset");
    return 0;
  }
  return elements[index].byteOffset;
}

void DX10LayoutC::Release() { Clear(); }

std::vector<gpu::InputElement> DX10LayoutC::GetDescriptions() const {
  std::vector<gpu::InputElement> descriptions;
  for (int i = 0; i < elementCount; ++i) {
    const VertexElementInfoC& info = kVertexElements[elements[i].code];
    // Effects put every input on its semantic's fixed location, so a layout made for one
    // program feeds all its elements to any other program that shares it.
    descriptions.push_back({info.semantic, info.semanticIndex, info.format, elements[i].byteOffset,
                            fx::AttributeLocation(info.semantic, info.semanticIndex)});
  }
  return descriptions;
}
