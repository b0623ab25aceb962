#pragma once
// One area: its own Lua state, camera, spaces and four worker threads. The world creates,
// updates and removes areas on the main thread; the workers touch the spaces only between the
// two barrier waits of a frame, one fixed group of spaces each.

#include <atomic>
#include <barrier>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "audio/sound_space.h"
#include "foundation/date_time.h"
#include "foundation/frame_phases.h"
#include "foundation/ref.h"
#include "graphics/sprite_sheet.h"
#include "host/editor_gui_call.h"
#include "host/script_vm.h"
#include "navigation/ai_space.h"
#include "navigation/nav_space.h"
#include "physics/collision_space.h"
#include "scene/camera.h"
#include "scene/light_space.h"
#include "scene/particle_space.h"
#include "scene/sprite_draw_list.h"
#include "scene/sprite_space.h"
#include "events/event_space.h"
#include "world/extensions.h"
#include "world/actor_set.h"
#include "space/world_links.h"

class TextureDatabaseC;

// What an area needs of the script layer above it: the builder of its Lua state (the engine's
// libraries). The application installs it at start-up; until then a bare state is built. The
// per-frame calls are the area's own: they call script globals by name.
class AreaC;
struct AreaScriptHooksC {
  void (*buildLibraries)(ScriptVmC& vm, uint32_t envIndex) = nullptr;
  // Once a frame, after the scripts have placed the camera and the actors have synced.
  void (*afterScriptPhase)(AreaC& area) = nullptr;
};
void SetAreaScriptHooks(const AreaScriptHooksC& hooks);
const AreaScriptHooksC& GetAreaScriptHooks();

// What a layer above the world keeps for one area (the maps loaded into it): the area owns it,
// so it goes when the area goes. Its owner finds it again by a key of its own (the address of
// something it owns), so the world needs to know nothing of what it holds.
class AreaAttachmentC {
 public:
  virtual ~AreaAttachmentC() = default;
};

// The unique id last issued when the current worker phase began; process-wide, main thread.
uint32_t& PhaseStartUniqueId();

class AreaC : public AreaLinkC, public GuiCallQueueC {
 public:
  static constexpr int kWorkerCount = 4;

  AreaC(uint32_t id, uint32_t uniqueId);
  AreaC(const AreaC&) = delete;
  AreaC& operator=(const AreaC&) = delete;
  // Workers still waiting are released and joined, so no thread outlives its area.
  ~AreaC() override;

  // Builds the fresh area: state, camera, actor set, Lua state, the extension cloned from
  // prototype (when not null, with self as its host), the spaces and the sprite sheets.
  void Initialize(TextureDatabaseC* textures, const RefC<AreaExtC>& prototype,
                  RefC<AreaLinkC> self);
  static void RunLoadScripts(AreaC& area, const std::string& domainStartupPath,
                             const std::string& areaBuildFile);
  static void CallOnLoad(AreaC& area);
  static void StartWorkers(AreaC& area);
  static void DeleteThreadResources(AreaC& area);

  void SetFolders(const std::string& homeFolder, const std::string& chunkFolder);
  void SetTempSessionFolder(const std::string& tempFolder, const DateTimeC& dateTime);

  void Update(double dt);
  void ScriptPhase(double dt);
  void UpdateDeletions();
  void RunPendingGuiCalls();
  static void SafeGuiCall(const GuiCallC& call, ScriptVmC& vm);

  // The two barrier waits of the worker phase, seen from the main thread. Without running
  // workers both do nothing, so a half-loaded or killed area never holds up the frame.
  void BeginWorkerPhase();
  void EndWorkerPhase();
  bool HasWorkers() const { return barrier_ != nullptr; }
  // Started and not yet stopped.
  bool WorkersRunning() const;
  // Releases the workers for the last time and joins them (the kill path and destruction).
  void StopWorkers();
  void SignalKill();

  // Getters; the first four report while the worker phase may be using the member.
  ActorSetC* GetActorSet();
  RefC<AiSpaceC> GetAiSpace();
  RefC<EventSpaceC> GetEventSpace();
  RefC<RigidCollisionSpaceC> GetCollisionSpace();
  RefC<SoundSpaceC> GetSoundSpace() { return RefC<SoundSpaceC>(soundSpace_.get()); }
  RefC<NavSpaceC> GetNavSpace() { return RefC<NavSpaceC>(&navSpace_); }
  RefC<SpriteSpaceC> GetSpriteSpace() { return RefC<SpriteSpaceC>(&spriteSpace_); }
  RefC<LightSpaceC> GetLightSpace() { return RefC<LightSpaceC>(&lightSpace_); }
  RefC<ParticleSpaceC> GetParticleSpace() { return RefC<ParticleSpaceC>(&particleSpace_); }
  RefC<SpriteSheetDatabaseC> GetSpriteSheetDatabase() {
    return RefC<SpriteSheetDatabaseC>(&spriteSheets_);
  }

  void Kill() { kill_ = 1; }
  bool IsKilled() const { return kill_ != 0; }
  bool IsAlive() const { return alive_ != 0; }
  bool IsAsyncLocked() const { return asyncLocked_ != 0; }
  void SetDeltaMultiplier(float m) { deltaMultiplier_ = m; }
  float GetDeltaMultiplier() const { return deltaMultiplier_; }
  void SetPaused(bool paused) { pauseFactor_ = paused ? 0.0f : 1.0f; }
  float GetPauseFactor() const { return pauseFactor_; }
  void SetInputEnabled(bool b) { inputEnabled_ = b; }
  bool IsInputEnabled() const { return inputEnabled_ != 0; }
  void SetDrawFrameEnabled(bool b) { drawFrame_ = b; }
  bool IsDrawFrameEnabled() const { return drawFrame_ != 0; }
  void SetRenderEnabled(bool b) { render_ = b; }
  bool IsRenderEnabled() const { return render_ != 0; }
  void SetDependenceDrawEnabled(bool b) { actorSet_.drawDependencies = b; }
  void SetEventDebugDraw(bool b) { eventSpace_.debugDraw = b; }
  void SetPathDebugDraw(bool b) { navSpace_.debugDraw = b; }
  void RemapGroundSpaceHACK();
  const std::string& GetHomeFolder() const { return homeFolder_; }
  const std::string& GetChunkFolder() const { return chunkFolder_; }
  const std::string& GetTempFolder() const { return tempFolder_; }
  const std::string& GetTempSessionFolder() const { return tempSessionFolder_; }
  void SetAmbientColor(float r, float g, float b, float a) { ambient_ = {r, g, b, a}; }
  const Vector4& GetAmbientColor() const { return ambient_; }
  uint32_t GetId() const { return id_; }
  uint32_t GetUniqueId() const override { return uniqueId_; }
  ScriptVmC& GetVm() { return vm_; }
  CameraC& GetCamera() { return camera_; }
  DebugShapeQueueC& GetDebugShapes() { return debugShapes_; }
  // The area's on-screen texts, which the frame render draws after the image.
  TextDrawC& GetTextDraw() { return spriteSpace_.textDraw; }
  // Plain access for the frame render, which reads them while the workers are parked.
  SpriteSheetDatabaseC& SpriteSheets() { return spriteSheets_; }
  ParticleSpaceC& Particles() { return particleSpace_; }
  SpriteDrawListC& GetDrawList() { return drawList_; }
  std::vector<LightSpaceC::LightHandleC>& GetLightList() { return lightList_; }
  uint32_t GetFrameCount() const { return frameCount_; }
  void AddGuiCall(const GuiCallC& call) override { pendingGuiCalls_.push_back(call); }
  void RequestTextures(TextureDatabaseC& textures) { spriteSheets_.RequestTextures(textures); }
  RefC<AreaExtC> GetExtension() const { return extension_; }
  // The spaces that hold object components, for creating and releasing them.
  ObjectSpacesC GetObjectSpaces();
  // The new actor's index; kNoActor after a report when the type is unknown (never an index of
  // another actor, which a caller would take for the new one).
  static constexpr uint32_t kNoActor = 0xFFFFFFFFu;
  uint32_t CreateActor(const std::string& typeName);
  void ReleaseExtension();
  // The attachment under `key`, or null. Attach puts one in the place of any under the same key.
  AreaAttachmentC* FindAttachment(const void* key) const;
  AreaAttachmentC& Attach(const void* key, std::unique_ptr<AreaAttachmentC> attachment);
  // Areas never issue worker-phase ids; the world counts completed phases here.
  void CountFinishedPhase() {
    if (frameCount_ < 5) ++frameCount_;
  }

 private:
  template <class Work>
  void WorkerLoop(FramePhaseE phase, Work work);
  void SpriteSoundWorker();
  void PhysicsWorker();
  void ParticleNavWorker();
  void LightEventWorker();
  // The steps of Initialize, in its order.
  void ResetState();
  void SetUpCamera();
  void BuildScriptState();
  void InstantiateExtension(AreaExtC& prototype, RefC<AreaLinkC> self);
  void InitializeSpaces();
  static void ReportKnownLimits();
  void GatherDebugShapes();
  void ReportAsyncAccess(const char* getter) const;

  RefC<AreaExtC> extension_;
  ActorSetC actorSet_;
  ScriptVmC vm_;
  bool vmBuilt_ = false;
  uint32_t uniqueId_;
  uint8_t alive_ = 1;
  uint32_t id_;
  std::deque<GuiCallC> pendingGuiCalls_;
  float deltaMultiplier_ = 1.0f;
  float pauseFactor_ = 1.0f;

  LightSpaceC lightSpace_;
  SpriteSpaceC spriteSpace_;
  RigidCollisionSpaceC collisionSpace_;
  EventSpaceC eventSpace_;
  std::unique_ptr<SoundSpaceC> soundSpace_;
  AiSpaceC aiSpace_;
  ParticleSpaceC particleSpace_;
  NavSpaceC navSpace_;
  SpriteSheetDatabaseC spriteSheets_;
  DebugShapeQueueC debugShapes_;
  CameraC camera_;
  Vector4 ambient_{0.0f, 0.0f, 0.0f, 1.0f};

  std::unique_ptr<std::barrier<>> barrier_;
  std::thread threads_[kWorkerCount];
  std::unique_ptr<std::mutex> mutex_;

  SpriteDrawListC drawList_;
  std::vector<LightSpaceC::LightHandleC> lightList_;
  std::string homeFolder_, chunkFolder_, tempFolder_, tempSessionFolder_;

  // Read by the workers after the barrier, written by the main thread before it.
  std::atomic<uint8_t> kill_{0};
  uint8_t asyncLocked_ = 0;
  uint8_t inputEnabled_ = 1;
  uint8_t drawFrame_ = 1;
  uint8_t render_ = 1;
  uint32_t frameCount_ = 0;
  // A script phase ran since the last physics step (main thread before the barrier, the
  // physics worker after it).
  bool scriptsSawStep_ = true;
  bool spacesReleased_ = false;
  // Last, so they go before the actors and spaces they may name.
  std::vector<std::pair<const void*, std::unique_ptr<AreaAttachmentC>>> attachments_;
};

// The frame time that every area's Update stores and the workers read.
double& AreaFrameTime();
VP_CLASS_NAME(AreaC)
