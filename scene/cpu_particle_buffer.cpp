/*
 * Runs a CPU particle system whose spawn requests are queued as batches and turned into randomized
 * particles by TestInitC::Spawn. Each Update copies the alive particles into renderList_, locks
 * the buffer and steps every particle once through TestUpdateC::Update. That step applies gravity
 * from the named constants and ends the life of particles that meet the collision space, and the
 * spawn queue is then cleared. Render later hands renderList_ to TestRenderC, which fills instance
 * batches and flushes each one as an instanced quad draw with its own constant buffer. Lock and
 * Unlock only toggle a flag and report misuse.
 */
#include "scene/cpu_particle_buffer.h"

#include <cmath>

#include "foundation/config.h"
#include "foundation/random.h"
#include "space/debug_shapes.h"

namespace {

constexpr const char* kBufferClass =
    "CpuParticleBufferC<class ParticleC,class TestInitC,class TestUpdateC,class TestRenderC>";
constexpr unsigned kDrawTriangles = 1;

}  // namespace

ParticleC TestInitC::Spawn(const BatchParticleC& request) {
  ParticleC particle;
  // Angles are in radians (cos/sin). The spread is added on both sides inclusively, so direction
  // 1.5708 with spread 0 gives velocity (0, speed).
  const float direction =
      request.direction + RandomFloatInclusive(-request.directionSpread, request.directionSpread);
  const float speed = RandomFloatInclusive(request.minSpeed, request.maxSpeed);
  particle.velocityX = std::cos(direction) * speed;
  particle.velocityY = std::sin(direction) * speed;
  particle.x = RandomFloatInclusive(request.minX, request.maxX);
  particle.y = RandomFloatInclusive(request.minY, request.maxY);
  // Life and initialLife start equal, so the alpha in DebugDraw starts at 1.
  particle.life = particle.initialLife = RandomFloatInclusive(request.minLife, request.maxLife);
  particle.angle =
      request.angleBase + RandomFloatInclusive(-request.angleSpread, request.angleSpread);
  particle.alive = true;
  return particle;
}

float TestUpdateC::Update(recycleBuffer<ParticleC>& particles,
                          const std::map<std::string, float>& constants,
                          std::deque<BatchParticleC>& spawnQueue,
                          RigidCollisionSpaceC* collisionSpace, const std::string& bufferName,
                          bool& gravityReported, bool& spaceReported) {
  // Every queued request is spawned in order before any stepping, and a request with count 0 adds
  // nothing.
  while (!spawnQueue.empty()) {
    const BatchParticleC& request = spawnQueue.front();
    for (uint32_t i = 0; i < request.count; ++i) particles.Insert(TestInitC::Spawn(request));
    spawnQueue.pop_front();
  }

  float gravity = 0.0f;
  const auto found = constants.find("gravity");
  // A missing gravity constant means 0. The flag is passed by reference and lives in the buffer,
  // so the report appears once per buffer, not once per frame.
  if (found != constants.end()) {
    gravity = found->second;
  } else if (!gravityReported) {
    gravityReported = true;
    ReportError(VP_METHOD("TestUpdateC::Update"), " particle buffer ", bufferName,
                " has no constant gravity, its particles move without gravity");
  }
  // The missing collision space is likewise reported only once per buffer.
  if (collisionSpace == nullptr && !spaceReported) {
    spaceReported = true;
    ReportError(VP_METHOD("TestUpdateC::Update"), " particle buffer ", bufferName,
                " has no collision space, its particles touch nothing");
  }

  // Position advances by the velocity from before this step's gravity; for instance, at a rate of
  // 60 a velocityX of 30 moves 0.5 per step.
  const float rate = CpuParticleBufferC::kStepsPerSecond;
  for (ParticleC& particle : particles.Pool()) {
    if (!particle.alive) continue;
    particle.x += particle.velocityX / rate;
    particle.y += particle.velocityY / rate;
    particle.velocityY -= gravity / rate;
    // Life falls by a fixed amount per step, whatever the frame time, and touching the collision
    // space sets it straight to 0.
    particle.life -= CpuParticleBufferC::kLifeLoss;
    if (collisionSpace != nullptr &&
        collisionSpace->NearestPointQueryAny(Vector2{particle.x, particle.y}, 0.0f)) {
      particle.life = 0.0f;
    }
  }
  particles.Sweep();
  return gravity;
}

CpuParticleBufferC::CpuParticleBufferC(const CpuParticleBufferDescC& desc, const std::string& name)
    : ParticleBufferC(name),
      sheet_(desc.sheet),
      workOnCopies_(desc.workOnCopies),
      initialGravity_(desc.initialGravity),
      render_(desc.render) {
  // gravity_ holds this value only until the first Update stores the constant, or 0.
  gravity_ = desc.initialGravity;
}

void CpuParticleBufferC::Initialize() {
  // This only reports; the lock state is left unchanged.
  if (locked_) {
    WriteReport(gErrorStream,
                "ERROR:", VP_METHOD(std::string(kBufferClass) + "::Initialize").c_str(), " buffer ",
                name_, " was locked");
  }
}

void CpuParticleBufferC::Release() {
  sheet_.Release();
  // A render policy handed over as owned goes with its buffer; a shared one stays its maker's.
  if (!render_.IsNull() && render_.IsOwned()) render_.Delete();
  render_ = RefC<TestRenderC>();
}

void CpuParticleBufferC::GetDebugShapes(DebugShapeQueueC& queue) {
  // Shapes are moved out, not copied, so each one reaches the queue once.
  while (!ownDebugShapes_.empty()) {
    queue.push_back(ownDebugShapes_.front());
    ownDebugShapes_.pop_front();
  }
}

void CpuParticleBufferC::DebugDraw(DebugShapeQueueC& queue) {
  for (const ParticleC& particle : renderList_) {
    // Alpha is the fraction of life left (life 0.5 of 2 gives 0.25); an initialLife of 0 gives 0
    // instead of dividing.
    const float alpha = particle.initialLife != 0.0f ? particle.life / particle.initialLife : 0.0f;
    PushDebugQuad(queue, particle.x, particle.y, particle.instanceValue, 2.0f, 2.0f, 0.0f, 0.0f,
                  1.0f, 1.0f, 0.0f, alpha);
  }
}

void CpuParticleBufferC::Lock() {
  // A second Lock reports and leaves the buffer locked.
  if (locked_) {
    StreamLockC lock(StreamMutex());
    gErrorStream << "ERROR: attempt to lock cpu particle buffer " << name_
                 << " that was already locked" << LineEnd;
    return;
  }
  locked_ = true;
}

void CpuParticleBufferC::Unlock() {
  if (!locked_) {
    StreamLockC lock(StreamMutex());
    gErrorStream << "ERROR: attempt to unlock cpu particle buffer " << name_
                 << " that was not locked" << LineEnd;
    return;
  }
  locked_ = false;
}

void CpuParticleBufferC::Update(double) {
  // The lock from the previous frame is dropped here, so the Lock below does not report.
  if (locked_) Unlock();
  // The render list is taken before stepping, so it shows the state before this step, and new
  // spawns first appear next frame.
  renderList_.clear();
  for (const ParticleC& particle : particles_.Pool()) {
    if (particle.alive) renderList_.push_back(particle);
  }
  Lock();
  RigidCollisionSpaceC* space = collisionSpace_.IsNull() ? nullptr : collisionSpace_.Get();
  // A nonzero workOnCopies_ steps against copies of the constants and queue; particles are still
  // spawned into particles_ from the copied queue.
  if (workOnCopies_ != 0) {
    std::map<std::string, float> constants = constants_;
    std::deque<BatchParticleC> queue = spawnQueue_;
    gravity_ = TestUpdateC::Update(particles_, constants, queue, space, name_, gravityReported_,
                                   spaceReported_);
  } else {
    gravity_ = TestUpdateC::Update(particles_, constants_, spawnQueue_, space, name_,
                                   gravityReported_, spaceReported_);
  }
  // The queue ends empty in both branches, so no request spawns twice.
  spawnQueue_.clear();
}

bool CpuParticleBufferC::Render() {
  // Returns false when there is no renderer or no particle was alive at the last Update.
  if (render_.IsNull() || renderList_.empty()) return false;
  render_->Render(renderList_.data(), renderList_.data() + renderList_.size());
  return true;
}

void TestRenderC::BatchC::Add(const ParticleC& particle) {
  // Slot `count` gets x, y, 0 and instanceValue, and the life row gets life, initialLife and the
  // tag as float.
  float* position = block.position[count];
  position[0] = particle.x;
  position[1] = particle.y;
  position[2] = 0.0f;
  position[3] = particle.instanceValue;
  float* life = block.life[count];
  life[0] = particle.life;
  life[1] = particle.initialLife;
  life[2] = static_cast<float>(particle.tag);
  life[3] = 0.0f;
  ++count;
}

TestRenderC::TestRenderC(const RefC<EffectC>& effect, const ParticleSheetRefC& sheet)
    : sheet_(sheet) {
  // Without an effect or the named program, the constructor reports and returns with mesh_ and
  // constantBuffer_ null, so Render later draws nothing.
  if (!effect.IsNull()) program_ = effect->GetGpuProgram("CpuParticleRender", 0);
  if (program_.IsNull()) {
    StreamLockC lock(StreamMutex());
    gErrorStream << "ERROR: cannot create CpuParticleRender effect in TestRenderC()" << LineEnd;
    return;
  }
  // The mesh holds one quad with room for kBatchCapacity instances per draw.
  mesh_ = CreateInstancedQuadMesh(program_, {0, 11}, kBatchCapacity);
  constantBuffer_ = ConstantBuffFactoryC::Create<ParticleBatchStructC>();
}

TestRenderC::~TestRenderC() {
  // The mesh with its own layout and the batch's constant buffer are this renderer's alone;
  // the program stays with its effect. Left behind, each renderer would strand its GPU buffers
  // and keep the platform device alive with them.
  if (!mesh_.IsNull()) {
    DX10ImmutableMeshC& mesh = *mesh_;
    if (mesh.vertexBuffer != nullptr) mesh.vertexBuffer->Release();
    if (mesh.indexBuffer != nullptr) mesh.indexBuffer->Release();
    // Both pointers are cleared after release so the deleted mesh refers to no released buffer.
    mesh.vertexBuffer = mesh.indexBuffer = nullptr;
    if (!mesh.layout.IsNull()) {
      // Only a DX10 layout's input layout is released here; a layout of any other kind is simply
      // deleted.
      auto* layout = dynamic_cast<DX10LayoutC*>(mesh.layout.GetPtr());
      if (layout != nullptr && layout->inputLayout != nullptr) layout->inputLayout->Release();
      mesh.layout.Delete();
    }
    mesh_.Delete();
  }
  // A constant buffer's own Release only reports, as the engine's shared buffers live for the
  // whole run; this one goes with its renderer, so its platform buffer is released here.
  if (!constantBuffer_.IsNull()) {
    // The platform buffer exists only if creation succeeded, so only then is it released.
    if (constantBuffer_->IsCreated()) constantBuffer_->GetBufferObject()->Release();
    constantBuffer_.Delete();
  }
}

void TestRenderC::Render(const ParticleC* first, const ParticleC* last) {
  // Render quietly skips the draw when the sheet handle is invalid, it has no texture, or any GPU
  // resource is missing.
  if (!sheet_.handle.IsValid()) return;
  SpriteSheetC& sheet = *sheet_.handle.operator->();
  if (!sheet.HasTexture() || program_.IsNull() || mesh_.IsNull() || constantBuffer_.IsNull())
    return;
  if (RefC<GpuSamplerHandleC> texture = program_->GetSamplerHandle("particleDiffuseTex");
      !texture.IsNull()) {
    // The sampler gets the sheet's texture only if the program exposes it.
    texture->Set(RefC<PixelBufferC>(sheet.GetTexture()));
  }
  // Batch receives the range, the reusable batch_ and a callback that flushes a batch.
  Batch(first, last, batch_, [this](BatchC& batch) { Flush(batch); });
}

void TestRenderC::Flush(BatchC& batch) {
  // This uploads the batch, binds it, draws count instances and counts the draw; count then resets
  // so batch_ can be refilled.
  constantBuffer_->Set(batch.block);
  program_->SetConstantBuffer("ParticleInstConst", constantBuffer_);
  mesh_->DrawInstanced(program_, batch.count, kDrawTriangles);
  ++draws_;
  batch.count = 0;
}
