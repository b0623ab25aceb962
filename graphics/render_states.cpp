/*
 * Wraps the platform's depth-stencil and rasterizer state objects and its viewport records. A
 * state is edited through its description, then Commit creates the immutable platform object; a
 * second Commit is refused until Release drops it. Depth-stencil copies each take their own
 * reference on the platform object, while rasterizer and viewport copies share their description
 * or record through shared pointers.
 */
#include "graphics/render_states.h"

#include <utility>

#include "foundation/streams.h"
#include "foundation/unique_id.h"

// --- depth-stencil state ---------------------------------------------------------------------

DX10DepthStencilStateC::DX10DepthStencilStateC() : uniqueId_(GetNewUniqueId(0)) {
  // Other fields keep the defaults of gpu::DepthStencilDesc; only the depth comparison becomes
  // less-or-equal.
  desc.depthFunc = gpu::Comparison::kLessEqual;
}

DX10DepthStencilStateC::DX10DepthStencilStateC(const DX10DepthStencilStateC& other)
    : DepthStencilStateC(other),
      desc(other.desc),
      apiState_(other.apiState_),
      uniqueId_(other.uniqueId_) {
  // The copy keeps the source's unique id and adds a reference, so each copy's Release drops only
  // its own hold.
  if (apiState_ != nullptr) apiState_->AddRef();
}

DX10DepthStencilStateC::DX10DepthStencilStateC(DX10DepthStencilStateC&& other) noexcept
    : DepthStencilStateC(other),
      desc(other.desc),
      apiState_(std::exchange(other.apiState_, nullptr)),
      uniqueId_(other.uniqueId_) {}

DX10DepthStencilStateC& DX10DepthStencilStateC::operator=(const DX10DepthStencilStateC& other) {
  if (this == &other) return *this;
  // Adding the new reference before releasing the old one keeps the object alive when both sides
  // already hold the same one.
  if (other.apiState_ != nullptr) other.apiState_->AddRef();
  if (apiState_ != nullptr) apiState_->Release();
  DepthStencilStateC::operator=(other);
  desc = other.desc;
  apiState_ = other.apiState_;
  uniqueId_ = other.uniqueId_;
  return *this;
}

void DX10DepthStencilStateC::SetStencilFailKeep() {
  // Each stencil setter writes the front and back faces alike.
  desc.frontFace.failOp = desc.backFace.failOp = gpu::StencilOp::kKeep;
}
void DX10DepthStencilStateC::SetStencilPassReplace() {
  desc.frontFace.passOp = desc.backFace.passOp = gpu::StencilOp::kReplace;
}
void DX10DepthStencilStateC::SetStencilPassKeep() {
  desc.frontFace.passOp = desc.backFace.passOp = gpu::StencilOp::kKeep;
}
void DX10DepthStencilStateC::SetStencilFuncGreater() {
  desc.frontFace.func = desc.backFace.func = gpu::Comparison::kGreater;
}
void DX10DepthStencilStateC::SetStencilFuncAlways() {
  desc.frontFace.func = desc.backFace.func = gpu::Comparison::kAlways;
}

void DX10DepthStencilStateC::Commit() {
  // A second commit would overwrite the held object, so it is refused.
  if (apiState_ != nullptr) {
    ReportError(VP_METHOD("DX10DepthStencilStateC::Commit"),
                " attempted to commit an already committed depth/stencil state!");
    return;
  }
  gpu::Device* device = GetDx10Device();
  gpu::Result result = device != nullptr ? device->CreateDepthStencilState(desc, &apiState_)
                                         : gpu::Result::kInvalidCall;
  if (gpu::Failed(result)) {
    // Cleared so a failed creation counts as uncommitted and Commit can be tried again.
    apiState_ = nullptr;
    // The lock keeps this message whole while others write to the shared error stream.
    StreamLockC lock(StreamMutex());
    gErrorStream << "ERROR: committing depth stencil state: " << HresultToText(result) << LineEnd;
  }
}

void DX10DepthStencilStateC::Release() {
  // A double release is reported and does nothing.
  if (apiState_ == nullptr) {
    ReportError(VP_METHOD("DX10DepthStencilStateC::Release"),
                " release an already released depth/stencil state!");
    return;
  }
  apiState_->Release();
  apiState_ = nullptr;
}

gpu::DepthStencilState* DX10DepthStencilStateC::GetApiState() const {
  if (apiState_ == nullptr) {
    // Reported, but null is still returned.
    ReportError(VP_METHOD("DX10DepthStencilStateC::GetApiState"),
                " attempted obtain a null depth/stencil state from "
                "DX10DepthStencilStateC::GetApiState()!");
  }
  return apiState_;
}

// --- rasterizer state ------------------------------------------------------------------------

DX10RasterizerStateC::DX10RasterizerStateC() : desc_(std::make_shared<gpu::RasterizerDesc>()) {
  // Defaults: solid fill, no culling, clockwise front faces and no depth clipping.
  desc_->fillMode = gpu::FillMode::kSolid;
  desc_->cullMode = gpu::CullMode::kNone;
  desc_->frontCounterClockwise = false;
  desc_->depthClipEnable = false;
}

bool DX10RasterizerStateC::IsCommitedAutoError() const {
  // An uncommitted state returns false silently; a committed one reports and returns true, so the
  // setter stops.
  if (apiState_.IsNull()) return false;
  ReportError(VP_METHOD("DX10RasterizerStateC::IsCommitedAutoError"),
              " attempted to change the properties of a commited (unchangable) rasterizer state!");
  return true;
}

void DX10RasterizerStateC::SetCullMode(gpu::CullMode mode) {
  // After Release desc_ is null and the setter does nothing.
  if (IsCommitedAutoError() || desc_ == nullptr) return;
  desc_->cullMode = mode;
}

void DX10RasterizerStateC::SetFillMode(gpu::FillMode mode) {
  if (IsCommitedAutoError() || desc_ == nullptr) return;
  desc_->fillMode = mode;
}

void DX10RasterizerStateC::Commit() {
  if (!apiState_.IsNull()) {
    ReportError(VP_METHOD("DX10RasterizerStateC::Commit"),
                " attempted to commit an already committed rasterizer state!");
    return;
  }
  gpu::Device* device = GetDx10Device();
  gpu::RasterizerState* state = nullptr;
  // Without a device or a description (after Release) no object results: the state stays
  // uncommitted, as the platform leaves it when creation fails.
  if (device != nullptr && desc_ != nullptr) device->CreateRasterizerState(*desc_, &state);
  apiState_ = state;
}

void DX10RasterizerStateC::Release() {
  if (!apiState_.IsNull()) apiState_->Release();
  apiState_ = RefC<gpu::RasterizerState>();
  // This drops only this object's share of the description, so a copy keeps it, but this state can
  // no longer commit since Commit needs desc_.
  desc_.reset();
}

RefC<gpu::RasterizerState> DX10RasterizerStateC::GetApiState() const {
  if (apiState_.IsNull()) {
    ReportError(VP_METHOD("DX10RasterizerStateC::GetApiState"),
                " attempted obtain a null rasterizer state from "
                "ID3D10RasterizerStateC::GetApiState()!");
  }
  return apiState_;
}

// --- viewport -------------------------------------------------------------------------------

DX10ViewportC::DX10ViewportC() : record_(std::make_shared<gpu::Viewport>()) {
  // Every other field keeps the defaults of gpu::Viewport.
  record_->maxDepth = 0.0f;
}

DX10ViewportC::DX10ViewportC(unsigned width, unsigned height, float minDepth, float maxDepth)
    : record_(
          std::make_shared<gpu::Viewport>(gpu::Viewport{0, 0, width, height, minDepth, maxDepth})) {
}

void DX10ViewportC::SetX(int x) {
  if (record_) record_->topLeftX = x;
}
void DX10ViewportC::SetY(int y) {
  if (record_) record_->topLeftY = y;
}
void DX10ViewportC::SetWidth(int width) {
  if (record_) record_->width = static_cast<unsigned>(width);
}
void DX10ViewportC::SetHeight(int height) {
  if (record_) record_->height = static_cast<unsigned>(height);
}
void DX10ViewportC::SetMaxDepth(unsigned depth) {
  // Depths arrive as whole numbers and become floats, so 1 gives 1.0f.
  if (record_) record_->maxDepth = static_cast<float>(depth);
}
void DX10ViewportC::SetMinDepth(unsigned depth) {
  if (record_) record_->minDepth = static_cast<float>(depth);
}
