/*
 * Runs one area of the world. Initialize builds its camera, script VM, actor set and spaces, and
 * Update runs each frame's script phase on the main thread. Four worker threads step sprites and
 * sound, physics, particles and navigation, and lights, vision and events. The main thread meets
 * them at one barrier twice a frame: in BeginWorkerPhase to start their work, and in
 * EndWorkerPhase to end it. asyncLocked_ is set when Update returns and cleared when the next
 * Update starts, and the space getters report any access while it is set. StopWorkers and
 * DeleteThreadResources end the threads and release the VM, the actors and the spaces.
 */
#include "world/area.h"

#include <iostream>
#include <numbers>
#include <utility>

#include "foundation/config.h"
#include "foundation/frame_phases.h"
#include "foundation/host_settings.h"
#include "foundation/streams.h"
#include "foundation/unique_id.h"
#include "graphics/graphics_device.h"
#include "graphics/texture_database.h"
#include "scene/render_resources.h"

namespace {

// These hooks are shared by every area.
AreaScriptHooksC gHooks;
// Holds the dt of the last Update; the workers step their spaces by it in the following worker
// phase.
double gFrameTime = 0.0;
uint32_t gPhaseStartId = 0;

// Calls the named global script function with dt as its only argument, or with no argument when dt
// is null.
void CallByName(ScriptVmC& vm, const char* name, const double* dt) {
  vm.LuaSetFunction(name);
  if (dt) vm.PushNumber(*dt);
  vm.CallFunction(-1);
}

// Moves every shape of a space's queue, front first, to the end of the area's queue.
void MoveShapes(DebugShapeQueueC& from, DebugShapeQueueC& to) {
  // Front-first moving keeps the shapes in the order the space queued them.
  while (!from.empty()) {
    to.push_back(from.front());
    from.pop_front();
  }
}

// Whether any event component holds a received event. Most frames deliver none, and the pool
// is far smaller than the walk over every object of every actor that hands events on.
bool AnyReceivedEvents(EventSpaceC& events) {
  for (const EventSpaceObjectC& component : events.GetPool())
    if (!component.received.empty()) return true;
  return false;
}

}  // namespace

// The two getters below answer references, so callers can write the globals through them.
void SetAreaScriptHooks(const AreaScriptHooksC& hooks) { gHooks = hooks; }
const AreaScriptHooksC& GetAreaScriptHooks() { return gHooks; }
uint32_t& PhaseStartUniqueId() { return gPhaseStartId; }
double& AreaFrameTime() { return gFrameTime; }

// Each space takes the area id. The sound space is held through a pointer.
AreaC::AreaC(uint32_t id, uint32_t uniqueId)
    : actorSet_(id),
      uniqueId_(uniqueId),
      id_(id),
      lightSpace_(id),
      spriteSpace_(id),
      collisionSpace_(id),
      eventSpace_(id),
      soundSpace_(std::make_unique<SoundSpaceC>(id)),
      aiSpace_(id),
      particleSpace_(id),
      navSpace_(id) {}

AreaC::~AreaC() {
  // The workers are stopped first, so no thread still touches the area while its members are
  // destroyed.
  StopWorkers();
  ClearDebugShapes(debugShapes_);
  // DeleteThreadResources clears vmBuilt_ after its own release, so the VM is never released
  // twice.
  if (vmBuilt_ && vm_.GetVm() != nullptr) vm_.Release();
}

void AreaC::Initialize(TextureDatabaseC* textures, const RefC<AreaExtC>& prototype,
                       RefC<AreaLinkC> self) {
  // Dropping the barrier and the mutex makes WorkersRunning answer false until StartWorkers runs
  // again.
  ResetState();
  SetUpCamera();
  actorSet_.Initialize(-2048.0f, -2048.0f, 2048.0f, 2048.0f, 20, 20);
  BuildScriptState();
  // self is moved into the extension as its host; a null prototype leaves the area without an
  // extension.
  if (!prototype.IsNull()) InstantiateExtension(*prototype, std::move(self));
  InitializeSpaces();
  ReportKnownLimits();
  spriteSheets_.LoadBlankNormalSheet();
  // textures may be null; then no textures are loaded into the sprite sheets.
  if (textures != nullptr) spriteSheets_.LoadTextures(*textures);
  // Last, because the extension fills spaces that must be initialised by now.
  if (!extension_.IsNull()) {
    extension_->InitializeParticles(&particleSpace_);
    extension_->InitializeNavigation(&navSpace_);
  }
}

void AreaC::ResetState() {
  barrier_.reset();
  mutex_.reset();
  homeFolder_.clear();
  chunkFolder_.clear();
  tempFolder_.clear();
  tempSessionFolder_.clear();
  asyncLocked_ = 0;
  inputEnabled_ = 1;
  drawFrame_ = 1;
  alive_ = 1;
  kill_ = 0;
}

void AreaC::SetUpCamera() {
  camera_.SetPosition(0.0f, 0.0f, 10.0f);
  camera_.SetForward(0.0f, 0.0f, 1.0f);
  camera_.SetAspect(static_cast<float>(GetScreenWidth()) / static_cast<float>(GetScreenHeight()));
  camera_.SetNearFar(0.01f, 1000.0f);
  // pi / 4 gives a 45-degree field of view.
  camera_.SetFov(std::numbers::pi_v<float> / 4.0f);
  camera_.UpdateView();
  camera_.UpdatePerspectiveProjection();
}

void AreaC::BuildScriptState() {
  // Either way vmBuilt_ is set, and the destructor and DeleteThreadResources check it before
  // releasing the VM.
  if (gHooks.buildLibraries) {
    gHooks.buildLibraries(vm_, id_);
  } else {
    vm_.Initialize();
  }
  vmBuilt_ = true;
  AppendToErrorLog("after vm init ");
  AppendToErrorLog(vm_.GetTop());
}

void AreaC::InstantiateExtension(AreaExtC& prototype, RefC<AreaLinkC> self) {
  gDebugStream << "DEBUG: instantiating ext area type: " << prototype.GetTypeName() << LineEnd;
  // Clone may answer null; then no actor types are added and no host is set.
  extension_ = prototype.Clone();
  if (!extension_.IsNull()) {
    extension_->AddActorTypes();
    extension_->SetHost(std::move(self));
  }
  AppendToErrorLog("done initializing ext types ");
  AppendToErrorLog(vm_.GetTop());
}

void AreaC::InitializeSpaces() {
  lightSpace_.Initialize(-2048.0f, -2048.0f, 2048.0f, 2048.0f);
  gDebugStream << "done with light" << LineEnd;
  collisionSpace_.Initialize();
  collisionSpace_.UseSpatialHash(10.0);
  soundSpace_->Initialize();
  aiSpace_.Initialize(-2048.0f, -2048.0f, 2048.0f, 2048.0f);
  // The event space covers only -100..100 in 20 x 20 cells, so each cell is 200 / 20 = 10 units
  // wide.
  eventSpace_.Initialize(-100.0f, -100.0f, 100.0f, 100.0f, 20, 20);
  // The particle target needs a device; a headless test world has none and draws no particles.
  if (GetDx10Device() != nullptr)
    particleSpace_.GetRenderBlock().CreateRenderTarget(
        RefC<EffectC>(GetRenderResources().renderEffect));
  particleSpace_.GetCollisionSpace()->Initialize();
  spriteSpace_.Initialize(Vector2(-2048.0f, -2048.0f), Vector2(2048.0f, 2048.0f), 30.0f);
  navSpace_.Initialize();
  // Paths sent again after a remap start where their agent's object stands.
  navSpace_.SetHostPositionSource([this](const HostIdC& host, Vector2& at) {
    // host.uniqueId is an object's unique id, resolved through the actor set. host.index is that
    // object's slot.
    const ActorSetC::Handle actor =
        actorSet_.GetActorFromObjectUniqueId(host.uniqueId, "AreaC::NavHostPosition");
    if (!actor.IsValid()) return false;
    const std::vector<ObjectC>& objects = actor->GetObjects();
    // A released actor or an index past the object vector answers false and leaves at untouched.
    if (host.index >= objects.size()) return false;
    at = {objects[host.index].x, objects[host.index].y};
    return true;
  });
  eventSpace_.debugDraw = 0;
  navSpace_.debugDraw = false;
}

void AreaC::ReportKnownLimits() {
  // The lock is held across all four writes, so they stay together in the stream.
  StreamLockC lock(StreamMutex());
  gWarningStream << "WARNING: light culling no longer takes has depth into account" << LineEnd;
  gWarningStream << "WARNING: logical light accumulation is incorrect due to not updating when "
                    "lights do not have color (search GetHasColor)"
                 << LineEnd;
  gWarningStream << "WARNING: there is a horrible, awful DANGEROUS hack in the navigation "
                    "system, the path cleanup thing cannot work, too many oppertunities for "
                    "stale pointers"
                 << LineEnd;
  gWarningStream << "WARNING: particle drawing/lighting is disabled" << LineEnd;
}

void AreaC::RunLoadScripts(AreaC& area, const std::string& domainStartupPath,
                           const std::string& areaBuildFile) {
  // The startup script runs first. The extension's actor script classes are registered next, and
  // then the build file runs.
  area.vm_.DoFile(domainStartupPath);
  if (!area.extension_.IsNull()) area.extension_->RegisterActorScriptClasses(&area.vm_);
  area.vm_.DoFile(areaBuildFile);
}

void AreaC::CallOnLoad(AreaC& area) { CallByName(area.vm_, "OnLoad", nullptr); }

void AreaC::SetFolders(const std::string& homeFolder, const std::string& chunkFolder) {
  homeFolder_ = homeFolder;
  chunkFolder_ = chunkFolder;
}

void AreaC::SetTempSessionFolder(const std::string& tempFolder, const DateTimeC& dateTime) {
  tempFolder_ = tempFolder;
  // The session folder is the temp folder followed by "\Tmp_" and the date's text.
  tempSessionFolder_ = tempFolder + "\\Tmp_" + dateTime.ToString();
}

void AreaC::Update(double dt) {
  if (!alive_) {
    ReportError(VP_METHOD("AreaC::Update"), " attempted to update a dead area!");
    return;
  }
  // Clearing the lock lets the script phase reach the spaces through the getters without reports.
  asyncLocked_ = 0;
  // The frame boundary: ground maps rebuilt away from the frame take their place here.
  navSpace_.FinishRemaps(false);
  // The light list is emptied here; the light worker refills it in the next worker phase.
  lightList_.clear();
  RunPendingGuiCalls();
  ScriptPhase(dt);
  // This flag tells the next physics step that a script phase has run; the physics worker clears
  // it after each step.
  scriptsSawStep_ = true;
  actorSet_.AutoBatchSync();
  if (gHooks.afterScriptPhase != nullptr) gHooks.afterScriptPhase(*this);
  UpdateDeletions();
  // The frame time is stored only after the script phase, so the workers' next phase steps by this
  // frame's dt.
  gFrameTime = dt;
  GatherDebugShapes();

  // On a kill the workers are stopped, and the area stays unlocked because no further worker phase
  // follows.
  if (kill_) {
    SignalKill();
    StopWorkers();
    asyncLocked_ = 0;
    return;
  }
  asyncLocked_ = 1;
}

void AreaC::GatherDebugShapes() {
  MoveShapes(collisionSpace_.debugShapes, debugShapes_);
  MoveShapes(eventSpace_.debugShapes, debugShapes_);
  MoveShapes(lightSpace_.debugShapes, debugShapes_);
  MoveShapes(spriteSpace_.debugShapes, debugShapes_);
  MoveShapes(navSpace_.debugShapes, debugShapes_);
  if (particleSpace_.GetDebugDraw()) particleSpace_.DebugDraw(debugShapes_);
  if (actorSet_.drawDependencies) actorSet_.DrawDependencies(debugShapes_);
  // Only the master area's queue is drawn (and emptied) by the frame render; the others would
  // otherwise grow for as long as they live.
  if (id_ != 0) ClearDebugShapes(debugShapes_);
}

void AreaC::RunPendingGuiCalls() {
  // The loop runs until the queue is empty, which includes calls queued by the calls run inside
  // it.
  while (!pendingGuiCalls_.empty()) {
    // The call may queue further calls; copy before the queue can move.
    GuiCallC call = pendingGuiCalls_.front();
    pendingGuiCalls_.pop_front();
    SafeGuiCall(call, vm_);
  }
}

void AreaC::SafeGuiCall(const GuiCallC& call, ScriptVmC& vm) {
  // The script function receives three strings in this order: control text, function name, control
  // name.
  vm.LuaSetFunction("SafeGuiCall");
  vm.PushString(call.controlText);
  vm.PushString(call.functionName);
  vm.PushString(call.controlName);
  vm.CallFunction(-1);
}

void AreaC::ScriptPhase(double dt) {
  CallByName(vm_, "UpdateCamera", &dt);
  // The buffers are swapped before received events are handed to the actors, and cleared after.
  CallByName(vm_, "SwapBroadcastAndReceivedBuffers", nullptr);
  if (AnyReceivedEvents(eventSpace_)) actorSet_.PassReceivedEvents(vm_);
  CallByName(vm_, "ClearReceivedBuffer", nullptr);
  actorSet_.TestPassZorvelEventsToActors(vm_);
  CallByName(vm_, "UpdateArea", &dt);
  // The area extension gets the raw dt. The actor extensions get the scaled one: with
  // deltaMultiplier_ 2 and pauseFactor_ 0, a dt of 0.016 becomes 2 * 0.016 * 0 = 0 for the actors,
  // while the area extension still gets 0.016.
  if (!extension_.IsNull()) extension_->Update(static_cast<float>(dt));
  actorSet_.UpdateExtensions(static_cast<float>(deltaMultiplier_ * dt * pauseFactor_));
  CallByName(vm_, "UpdateActors", nullptr);
}

void AreaC::UpdateDeletions() {
  if (!alive_) {
    ReportError(VP_METHOD("AreaC::UpdateDeletions"),
                " attempted to update deletions on a dead area!");
    return;
  }
  // Deletions run after the script phase and after the after-phase hook.
  CallByName(vm_, "UpdateDeletion", nullptr);
}

void AreaC::ReportAsyncAccess(const char* getter) const {
  // The access is only reported; the getters still answer the space.
  if (asyncLocked_)
    ReportError(VP_METHOD(getter), " attempt to access ", getter, " while async was locked!");
}

ActorSetC* AreaC::GetActorSet() {
  ReportAsyncAccess("AreaC::GetActorSet");
  return &actorSet_;
}

RefC<AiSpaceC> AreaC::GetAiSpace() {
  ReportAsyncAccess("AreaC::GetAiSpace");
  return RefC<AiSpaceC>(&aiSpace_);
}

uint32_t AreaC::CreateActor(const std::string& typeName) {
  RefC<ActorExtC> prototype;
  // An empty type name makes an untyped actor with a null prototype. An unknown name, or an area
  // without an extension, reports and creates no actor.
  if (!typeName.empty()) {
    if (!extension_.IsNull()) prototype = extension_->GetActorExtensionType(typeName);
    if (prototype.IsNull()) {
      ReportError(VP_METHOD("AreaC::CreateActor"),
                  "ERROR: actor creation failed because type: ", typeName, " was not found");
      return kNoActor;
    }
  }
  return actorSet_.CreateActor(prototype);
}

ObjectSpacesC AreaC::GetObjectSpaces() {
  // The bundle makes no async report; it hands the spaces to the release paths.
  ObjectSpacesC spaces;
  spaces.lights = &lightSpace_;
  spaces.sprites = &spriteSpace_;
  spaces.collision = &collisionSpace_;
  spaces.events = &eventSpace_;
  spaces.sound = soundSpace_.get();
  spaces.ai = &aiSpace_;
  spaces.particles = &particleSpace_;
  spaces.navigation = &navSpace_;
  return spaces;
}

RefC<EventSpaceC> AreaC::GetEventSpace() {
  ReportAsyncAccess("AreaC::GetEventSpace");
  return RefC<EventSpaceC>(&eventSpace_);
}

RefC<RigidCollisionSpaceC> AreaC::GetCollisionSpace() {
  ReportAsyncAccess("AreaC::GetCollisionSpace");
  return RefC<RigidCollisionSpaceC>(&collisionSpace_);
}

void AreaC::RemapGroundSpaceHACK() {
  std::cout << "HACK: remapping space" << std::endl;
  navSpace_.RemapSpace("ground");
}

AreaAttachmentC* AreaC::FindAttachment(const void* key) const {
  // A linear search by key pointer; null when nothing is attached under that key.
  for (const auto& [owner, attachment] : attachments_)
    if (owner == key) return attachment.get();
  return nullptr;
}

AreaAttachmentC& AreaC::Attach(const void* key, std::unique_ptr<AreaAttachmentC> attachment) {
  for (auto& [owner, held] : attachments_) {
    // A key already present has its attachment replaced in place, destroying the old one.
    // Otherwise a new pair is appended. Either way the answer is a reference to the stored
    // attachment.
    if (owner == key) {
      held = std::move(attachment);
      return *held;
    }
  }
  return *attachments_.emplace_back(key, std::move(attachment)).second;
}

void AreaC::ReleaseExtension() {
  if (extension_.IsNull()) return;
  // The extension releases its own state before its reference is deleted.
  extension_->Release();
  extension_.Delete();
}

// ---------------------------------------------------------------------------------------------
// Workers

void AreaC::StartWorkers(AreaC& area) {
  // The barrier counts the workers plus the main thread, which takes part through
  // BeginWorkerPhase, EndWorkerPhase and StopWorkers.
  area.barrier_ = std::make_unique<std::barrier<>>(kWorkerCount + 1);
  area.mutex_ = std::make_unique<std::mutex>();
  area.threads_[0] = std::thread([&area] { area.SpriteSoundWorker(); });
  area.threads_[1] = std::thread([&area] { area.PhysicsWorker(); });
  area.threads_[2] = std::thread([&area] { area.ParticleNavWorker(); });
  area.threads_[3] = std::thread([&area] { area.LightEventWorker(); });
}

template <class Work>
void AreaC::WorkerLoop(FramePhaseE phase, Work work) {
  for (;;) {
    // Each pass waits for BeginWorkerPhase, checks for a kill, does its work and then waits for
    // EndWorkerPhase. The kill check sits right after the first wait, so one arrival by
    // StopWorkers lets every worker leave.
    barrier_->arrive_and_wait();
    if (kill_.load(std::memory_order_acquire)) return;
    {
      FramePhaseScopeC scope(phase);
      work();
    }
    barrier_->arrive_and_wait();
  }
}

void AreaC::SpriteSoundWorker() {
  WorkerLoop(FramePhaseE::kSpriteSoundWorker, [this] {
    // The step is the last frame time scaled by deltaMultiplier_ and pauseFactor_, the same
    // scaling the actor extensions get.
    const double step = deltaMultiplier_ * gFrameTime * pauseFactor_;
    {
      FramePhaseScopeC phase(FramePhaseE::kSpriteUpdate);
      spriteSpace_.Update(step);
    }
    soundSpace_->Update(step);
    FramePhaseScopeC phase(FramePhaseE::kDrawList);
    // The draw list is built after the sprite update and uses the camera view that
    // BeginWorkerPhase refreshed.
    spriteSpace_.BuildDrawList(drawList_, camera_);
  });
}

void AreaC::PhysicsWorker() {
  WorkerLoop(FramePhaseE::kPhysicsWorker, [this] {
    // Two steps run before an area's first script phase (the first frames advance no world),
    // and one in every frame too long to simulate: their first contacts wait for the scripts.
    collisionSpace_.Step(deltaMultiplier_ * (1.0 / 60.0) * pauseFactor_, !scriptsSawStep_);
    scriptsSawStep_ = false;
  });
}

void AreaC::ParticleNavWorker() {
  WorkerLoop(FramePhaseE::kParticleNavWorker, [this] {
    particleSpace_.Update(deltaMultiplier_ * gFrameTime * pauseFactor_);
    navSpace_.UpdateBuffers();
  });
}

void AreaC::LightEventWorker() {
  WorkerLoop(FramePhaseE::kLightEventWorker, [this] {
    if (frameCount_ == 5) lightSpace_.Update(camera_, lightList_);
    aiSpace_.UpdateVision();
    eventSpace_.Update();
  });
}

void AreaC::BeginWorkerPhase() {
  camera_.UpdateView();
  // Records the last unique id handed out when the phase begins.
  gPhaseStartId = GetLastUniqueId();
  // Workers leave their loop as soon as they see a kill, so a kill made since the last update
  // (in OnLoad, or by the replacement area loading) ends them here and this frame has no phase:
  // waiting for them at the end of the phase would wait for threads that are gone.
  if (kill_) {
    StopWorkers();
    return;
  }
  // Without running workers the frame has no worker phase, and the main thread never waits.
  if (WorkersRunning()) barrier_->arrive_and_wait();
}

void AreaC::EndWorkerPhase() {
  if (WorkersRunning()) barrier_->arrive_and_wait();
}

// Both the barrier and a joinable first thread are needed.
bool AreaC::WorkersRunning() const { return barrier_ && threads_[0].joinable(); }

void AreaC::SignalKill() {
  // kill_ is written under the mutex when one exists, and written directly before the workers have
  // been started.
  if (mutex_) {
    std::lock_guard<std::mutex> lock(*mutex_);
    kill_ = 1;
  } else {
    kill_ = 1;
  }
}

void AreaC::StopWorkers() {
  if (!WorkersRunning()) return;
  // The kill is set before the barrier is reached, so each worker that wakes from its start wait
  // sees it and returns. The joins below therefore end.
  SignalKill();
  // The camera and the phase id are refreshed just as BeginWorkerPhase would do.
  camera_.UpdateView();
  gPhaseStartId = GetLastUniqueId();
  barrier_->arrive_and_wait();
  gDebugStream << "DEBUG: waiting for subsystem thread to close" << LineEnd;
  for (std::thread& thread : threads_)
    if (thread.joinable()) thread.join();
  gDebugStream << "DEBUG: subsystem thread closed" << LineEnd;
}

void AreaC::DeleteThreadResources(AreaC& area) {
  gDebugStream << "DEBUG: deleting thread resources" << LineEnd;
  // A worker still running here would outlive what it works on.
  area.StopWorkers();
  area.barrier_.reset();
  for (std::thread& thread : area.threads_) thread = std::thread();
  area.mutex_.reset();
  gDebugStream << "DEBUG: done deleting thread resources" << LineEnd;

  if (area.vmBuilt_ && area.vm_.GetVm() != nullptr) {
    area.vm_.Release();
    area.vmBuilt_ = false;
  } else {
    std::cout << "\t\tERROR: lua VM is already released or never existed!" << std::endl;
  }
  // spacesReleased_ makes this release happen once. Actors are released first, while the spaces
  // their objects' components live in still exist.
  if (!area.spacesReleased_) {
    area.actorSet_.ReleaseAllActors(area.GetObjectSpaces());
    area.lightSpace_.Release();
    area.collisionSpace_.Release();
    area.soundSpace_->Release();
    area.aiSpace_.GetVisionSpace().Release();
    area.eventSpace_.Release();
    area.particleSpace_.Release();
    area.spriteSpace_.Release();
    area.spriteSheets_.Release();
    area.spacesReleased_ = true;
  }
  // From here on Update and UpdateDeletions report and return.
  area.alive_ = 0;
}
