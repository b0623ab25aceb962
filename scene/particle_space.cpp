/*
 * Owns an area's particle buffers in a name-keyed map, a static collision space for occluder
 * bodies, two sprite spaces and an off-screen render block. CPU buffers are built here, wired to
 * the collision space and stored through AddParticleBuffer, which deletes a buffer whose name is
 * taken. Update, Render and DebugDraw walk the map in name order. Each occluder pairs a cache
 * entry with a static body and an occlusion sprite, made together and freed together. Release
 * frees the buffers, the target and the collision space, after telling occluders to forget their
 * bodies.
 */
#include "scene/particle_space.h"

#include <iostream>

#include "foundation/unique_id.h"
#include "scene/cpu_particle_buffer.h"

namespace {

constexpr int kRenderTargetSize = 512;
constexpr int kRenderTargetFormat = 3;  // RGBA, 16-bit float per channel

}  // namespace

// Constants

bool ParticleBufferC::SetConstant(const std::string& name, float value) {
  auto found = constants_.find(name);
  if (found == constants_.end()) {
    StreamLockC lock(StreamMutex());
    gErrorStream << "ERROR: attempted to set non-existing constant: " << name
                 << " in particle type buffer " << name_ << LineEnd;
    return false;
  }
  // Only names added by AddConstant can be set.
  found->second = value;
  return true;
}

bool ParticleBufferC::AddConstant(const std::string& name, float value) {
  // emplace never overwrites, so a second add of a name keeps the first value.
  if (!constants_.emplace(name, value).second) {
    StreamLockC lock(StreamMutex());
    gErrorStream << "ERROR: attempted to add existing constant: " << name
                 << " in particle type buffer " << name_ << LineEnd;
    return false;
  }
  return true;
}

float ParticleBufferC::GetConstant(const std::string& name) {
  auto found = constants_.find(name);
  if (found == constants_.end()) {
    StreamLockC lock(StreamMutex());
    gErrorStream << "ERROR: attempted to get missing constant: " << name
                 << " in particle type buffer " << name_ << LineEnd;
    // A missing name returns 0, which matches a stored 0 except for the report.
    return 0.0f;
  }
  return found->second;
}

// Render block

ParticleRenderBlockC::~ParticleRenderBlockC() { ReleaseRenderTarget(); }

void ParticleRenderBlockC::CreateRenderTarget(const RefC<EffectC>& effect) {
  std::cout << "DEBUG: linking to effect" << std::endl;
  effect_ = effect;
  // The old target is released first, so repeated calls do not keep two targets alive.
  ReleaseRenderTarget();
  // Render targets are numbered with the textures, world-wide.
  auto* target = new DX10RenderTargetC(GetNewUniqueId(0));
  // Reports its own failure and then holds no texture, viewport or views.
  target->Create(kRenderTargetSize, kRenderTargetSize, kRenderTargetFormat);
  target_ = RefC<PixelBufferC>(target);
  viewport_ = target->GetViewport();
}

void ParticleRenderBlockC::ReleaseRenderTarget() {
  // The viewport, which came from the target, is dropped before the target.
  viewport_ = RefC<ViewportC>();
  if (!target_.IsNull()) {
    target_->Release();
    target_.Delete();
  }
}

// Space

ParticleSpaceC::ParticleSpaceC(uint32_t areaIndex)
    : MinimalSubsystemC(areaIndex),
      collisionSpace_(areaIndex),
      occluderSprites_(areaIndex),
      fluidEmitterSprites_(areaIndex) {
  debugDraw = true;
}

ParticleSpaceC::~ParticleSpaceC() {
  // Buffers not released by the area go with the space.
  for (auto& [name, buffer] : buffers_) {
    // The IsNull check skips empty entries, such as names whose buffer Release has already
    // deleted.
    if (!buffer.IsNull()) {
      buffer->Release();
      buffer.Delete();
    }
  }
}

RefC<ParticleBufferC> ParticleSpaceC::CreateCpuBuffer(const std::string& name,
                                                      const CpuParticleBufferDescC& desc) {
  // Checked before building, so a taken name never constructs a buffer that AddParticleBuffer
  // would then have to delete.
  if (buffers_.count(name) != 0) {
    ReportError(VP_METHOD("ParticleSpaceC::CreateCpuBuffer"), "cannot create new CPU buffer, name ",
                name, " was taken");
    return RefC<ParticleBufferC>();
  }
  auto* buffer = new CpuParticleBufferC(desc, name);
  // Each buffer holds the space its particles die in; it is this area's own, so the reference
  // cannot outlive the area.
  buffer->SetCollisionSpace(GetCollisionSpace());
  return AddParticleBuffer(name, RefC<ParticleBufferC>(buffer, true));
}

RefC<ParticleBufferC> ParticleSpaceC::AddParticleBuffer(const std::string& name,
                                                        RefC<ParticleBufferC> buffer) {
  // On a taken name, the buffer passed in is released and deleted and the stored one is kept. The
  // caller's copy of the reference must not be deleted again.
  auto [position, inserted] = buffers_.emplace(name, buffer);
  if (!inserted) {
    ReportError(VP_METHOD("ParticleSpaceC::AddParticleBuffer"), "buffer by name: ", name,
                " already existed");
    {
      StreamLockC lock(StreamMutex());
      gWarningStream
          << "WARNING: deleting buffer pointer to prevent memory leaks, do not Delete again"
          << LineEnd;
    }
    if (!buffer.IsNull()) {
      buffer->Release();
      buffer.Delete();
    }
    return RefC<ParticleBufferC>();
  }
  return position->second;
}

RefC<ParticleBufferC> ParticleSpaceC::GetBuffer(const std::string& name) {
  auto found = buffers_.find(name);
  if (found == buffers_.end()) {
    ReportError(VP_METHOD("ParticleSpaceC::GetBuffer"), "buffer by name: ", name, " not found");
    return RefC<ParticleBufferC>();
  }
  return found->second;
}

template <class Function>
void ParticleSpaceC::ForEachBuffer(Function&& function) {
  for (auto& [name, buffer] : buffers_) {
    // An empty reference reports itself and is passed over.
    if (ParticleBufferC* object = buffer.operator->()) function(*object);
  }
}

void ParticleSpaceC::Update(double dt) {
  ForEachBuffer([dt](ParticleBufferC& buffer) { buffer.Update(dt); });
}

bool ParticleSpaceC::Render() {
  bool drawn = false;
  // Render is called before the ||, so every buffer draws even after an earlier one has already
  // drawn.
  ForEachBuffer([&drawn](ParticleBufferC& buffer) { drawn = buffer.Render() || drawn; });
  return drawn;
}

void ParticleSpaceC::DebugDraw(DebugShapeQueueC& queue) {
  if (debugDraw) ForEachBuffer([&queue](ParticleBufferC& buffer) { buffer.DebugDraw(queue); });
  // Occluder bodies are drawn whatever the debugDraw flag says.
  occluders_.ForEachLocked([&queue](ParticleOccluderC& occluder) {
    RefC<CollisionShapeC> body = occluder.GetCollisionShape();
    if (!body.IsNull()) body->DebugDraw(queue);
  });
}

void ParticleSpaceC::Release() {
  // The names stay in the map.
  for (auto& [name, buffer] : buffers_) {
    if (buffer.IsNull()) continue;
    buffer->Release();
    buffer.Delete();
  }
  renderBlock_.ReleaseRenderTarget();
  // The collision space frees every body; occluders that outlive it must not touch theirs.
  occluders_.ForEachLocked([](ParticleOccluderC& occluder) { occluder.ForgetBody(); });
  collisionSpace_.Release();
}

// Occluders and fluid emitters

HandleC<ParticleOccluderC> ParticleSpaceC::CreateOccluder(int32_t hostUniqueId,
                                                          int32_t hostObjectIndex) {
  // Occluders of every area are numbered from the world-wide counter.
  HandleC<ParticleOccluderC> handle =
      occluders_.CreateObject(ParticleOccluderC(hostUniqueId, hostObjectIndex, GetNewUniqueId(0)));
  // If the cache fails, the handle is returned before any body or sprite is made.
  if (!handle.IsValid()) return handle;
  RefC<CollisionShapeC> body = collisionSpace_.CreateStaticBody(0.0f, 0.0f, 0.0f, 1.0f, -1.0f,
                                                                hostUniqueId, hostObjectIndex);
  HandleC<SpriteC> sprite = occluderSprites_.CreateSprite();
  // Both are handed over together; the occluder takes them only when both are present or both are
  // empty.
  handle->SetColAndFluidOcc(body, sprite);
  return handle;
}

void ParticleSpaceC::DeleteOccluder(HandleC<ParticleOccluderC>& handle) {
  if (!handle.IsValid()) {
    // The invalid handle still goes to the cache so that it reports.
    occluders_.DeleteAndReleaseObject(handle, "ParticleSpaceC::DeleteOccluder");  // reports
    return;
  }
  // Copied out first, because releasing the occluder drops its own references to both.
  RefC<CollisionShapeC> body = handle->GetCollisionShape();
  HandleC<SpriteC> sprite = handle->GetSprite();
  occluders_.DeleteAndReleaseObject(handle, "ParticleSpaceC::DeleteOccluder");
  if (sprite.IsValid()) occluderSprites_.DeleteSprite(sprite);
  // The sprite goes first, then the body leaves the collision space.
  if (!body.IsNull()) collisionSpace_.DeleteBody(body);
}

HandleC<SpriteC> ParticleSpaceC::CreateFluidEmitter() {
  // Fluid emitters are bare sprites, with no cache entry and no body.
  return fluidEmitterSprites_.CreateSprite();
}

void ParticleSpaceC::DeleteFluidEmitter(HandleC<SpriteC>& handle) {
  fluidEmitterSprites_.DeleteSprite(handle);
}
