#pragma once
// The one world: the registry of area types, the live areas by id (0 to 49, always visited in
// ascending order), and the world-wide settings that "Config.lua" and the master area's scripts
// set. Every operation runs on the main thread; areas' workers only read settings.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "foundation/date_time.h"
#include "foundation/grid.h"
#include "foundation/ref.h"
#include "foundation/streams.h"
#include "foundation/vector.h"
#include "world/extensions.h"
#include "world/area.h"

class ScriptFileC;
class TextureDatabaseC;

class WorldC {
 public:
  static constexpr uint32_t kMaxAreas = 50;

  static WorldC* Instance();

  WorldC();
  ~WorldC();
  WorldC(const WorldC&) = delete;
  WorldC& operator=(const WorldC&) = delete;

  void Initialize(float originX, float originY, int cellsX, int cellsY, const DateTimeC& startTime);

  // Registers area type T under its type name; a name already added keeps its first type.
  template <class T>
  void AddExtType() {
    AddAreaType(RefC<AreaExtC>(new T(), true));
  }

  RefC<AreaC> GetArea(uint32_t id);
  uint32_t CreateArea(const std::string& typeName, TextureDatabaseC* textures);
  uint32_t LoadArea(TextureDatabaseC* textures, const std::string& areaFilePath);
  // The area that "Config.lua" names as defaultArea, read afresh (a saved Config.lua counts), with
  // the process's texture database: at start-up, and whenever area 0 is killed or reloaded.
  uint32_t LoadDefaultArea();
  void RemoveArea(uint32_t id);
  // Removes every area, releasing and joining its workers: the end of the run.
  void RemoveAllAreas();

  void Update(double dt);
  void StartAreaWorkerPhase();
  void EndAreaWorkerPhase();
  void ResolveAreaTextures(TextureDatabaseC& textures);

  std::string GetIndexFile() const { return projectDirectory_ + "\\Index.lua"; }
  // Makes the recycle directory and this run's session folder in it; false (reported) when there
  // is no recycle directory to make or the folder cannot be made. Runs that may share the game
  // folder pass `claim`, which makes the session folder as the run's own and answers the name it
  // has (another run may have the first choice), or "" with the error; without it the folder is
  // made as named.
  using SessionClaimF = std::string (*)(const std::string& wanted, std::error_code& error);
  bool MakeRecycleDirectory(SessionClaimF claim = nullptr);

  // The scripts' file lock. A second lock by its holder and an unlock by a thread that does not
  // hold it are reported and refused, so neither can hang the main thread.
  bool LockFiles();
  bool UnlockFiles();

  size_t GetAreaCount() const { return areas_.size(); }
  uint32_t GetCreatedAreaCount() const { return createdAreas_; }
  bool HasArea(uint32_t id) const { return areas_.count(id) != 0; }

  // Settings.
  const std::string& GetWorkspace() const { return workspace_; }
  const std::string& GetProjectDirectory() const { return projectDirectory_; }
  const std::string& GetGuiStartupFile() const { return guiStartupFile_; }
  const std::string& GetAreaBuildFile() const { return areaBuildFile_; }
  const std::string& GetRecycleDirectory() const { return recycleDirectory_; }
  const std::string& GetSessionRecycleDirectory() const { return recycleSessionDirectory_; }
  const Vector4& GetSkyColorTop() const { return skyTop_; }
  const Vector4& GetSkyColorBottom() const { return skyBottom_; }
  void SetSkyColorTop(float r, float g, float b) { skyTop_ = {r, g, b, 0.0f}; }
  void SetSkyColorBottom(float r, float g, float b) { skyBottom_ = {r, g, b, 0.0f}; }
  const Vector4& GetScreenColor() const { return screenColor_; }
  void SetScreenColor(float r, float g, float b) { screenColor_ = {r, g, b, 1.0f}; }
  bool GetGodRaysEnabled() const { return godRays_ != 0; }
  void SetGodRaysEnabled(bool b) { godRays_ = b; }
  bool GetBloomEnabled() const { return bloom_ != 0; }
  void SetBloomEnabled(bool b) { bloom_ = b; }
  bool GetEyeAdjustEnabled() const { return eyeAdjust_ != 0; }
  void SetEyeAdjustEnabled(bool b) { eyeAdjust_ = b; }
  bool GetEditorMode() const { return editorMode_ != 0; }
  void SetEditorMode(bool b) { editorMode_ = b; }
  bool GetVSyncEnabled() const { return vSync_ != 0; }
  void SetVSyncEnabled(bool b) { vSync_ = b; }
  float GetEyeBlur() const { return eyeBlur_; }
  void SetEyeBlur(float blur) { eyeBlur_ = blur; }
  Vector2 GetVisionSplit() const { return visionSplit_; }
  void SetVisionSplit(float a, float b) { visionSplit_ = Vector2(a, b); }
  DatalessGridC& GetScriptGrid() { return scriptGrid_; }
  GridC<RefC<AreaC>>& GetAreaGrid() { return areaGrid_; }

 private:
  void AddAreaType(RefC<AreaExtC> prototype);
  std::map<std::string, RefC<AreaExtC>> areaTypes_;
  std::map<uint32_t, std::unique_ptr<AreaC>> areas_;
  uint32_t createdAreas_ = 0;
  GridC<RefC<AreaC>> areaGrid_;
  DatalessGridC scriptGrid_;
  Vector4 skyTop_{0.0f, 0.0f, 0.0f, 1.0f};
  Vector4 skyBottom_{0.0f, 0.0f, 0.0f, 1.0f};
  Vector4 screenColor_{1.0f, 1.0f, 1.0f, 1.0f};
  uint8_t godRays_ = 0;
  uint8_t bloom_ = 0;
  uint8_t eyeAdjust_ = 0;
  uint8_t editorMode_ = 1;
  uint8_t vSync_ = 0;
  float eyeBlur_ = 0.0f;
  Vector2 visionSplit_{0.0f, 0.0f};
  std::string workspace_, projectDirectory_, guiStartupFile_, areaBuildFile_, recycleDirectory_,
      recycleSessionDirectory_;
  std::unique_ptr<ScriptFileC> config_;

  std::timed_mutex fileLock_;
  std::thread::id fileLockHolder_;
  bool fileLockHeld_ = false;
};
