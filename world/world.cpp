/*
 * Keeps the registry of area-type prototypes by name, the live areas keyed by id, and the settings
 * read from "Config.lua" by Initialize. CreateArea puts a new AreaC at the lowest free id and
 * hands it a prototype. LoadArea builds on it by running the area's scripts and starting its
 * workers, and it removes the area on any failed step. RemoveArea tears an area down and is the
 * only path that erases from areas_. Update, the worker-phase pair and texture resolution each
 * walk areas_ in ascending id order, and Update reloads the default area for each one it removes
 * as killed.
 */
#include "world/world.h"

#include <filesystem>
#include <iostream>
#include <vector>

#include "foundation/config.h"
#include "foundation/path.h"
#include "foundation/stream_line.h"
#include "foundation/streams.h"
#include "foundation/unique_id.h"
#include "graphics/texture_database.h"
#include "host/script_file.h"
#include "navigation/nav_space.h"

// Built on the first call; the function-local static makes that first construction happen once
// even under concurrent calls.
WorldC* WorldC::Instance() {
  static WorldC* world = new WorldC();
  return world;
}

WorldC::WorldC() = default;

// Areas go before the prototypes because each area was initialized with one of them.
WorldC::~WorldC() {
  RemoveAllAreas();
  for (auto& [name, prototype] : areaTypes_) prototype.Delete();
}

// Each flag is reset to false before its read, so a key that GetBool does not fill cannot inherit
// the previous key's value.
void WorldC::Initialize(float originX, float originY, int cellsX, int cellsY,
                        const DateTimeC& startTime) {
  config_ = std::make_unique<ScriptFileC>("Config.lua");
  std::string project;
  config_->GetString("workspace", workspace_);
  config_->GetString("defaultProj", project);
  config_->GetString("guiStartupFile", guiStartupFile_);
  config_->GetString("areaBuildFile", areaBuildFile_);
  config_->GetString("recycleDirectory", recycleDirectory_);
  // Example: workspace "W" and defaultProj "P" give "W\P"; the session folder is recycleDirectory
  // plus "/Rcy_" and the start time's string.
  projectDirectory_ = workspace_ + "\\" + project;
  recycleSessionDirectory_ = recycleDirectory_ + "/Rcy_" + startTime.ToString();

  std::cout << "DEBUG PRINT: workspace: " << workspace_ << std::endl;
  std::cout << "DEBUG PRINT: project: " << projectDirectory_ << std::endl;
  std::cout << "DEBUG PRINT: index file: " << GetIndexFile() << std::endl;

  createdAreas_ = 0;
  bool flag = false;
  config_->GetBool("godRaysEnabled", flag);
  godRays_ = flag;
  flag = false;
  config_->GetBool("vSyncEnabled", flag);
  vSync_ = flag;
  flag = false;
  config_->GetBool("bloomEnabled", flag);
  bloom_ = flag;
  flag = false;
  config_->GetBool("eyeAdjustEnabled", flag);
  eyeAdjust_ = flag;
  flag = false;
  config_->GetBool("editorMode", flag);
  editorMode_ = flag;

  skyTop_ = {0.5f, 0.5f, 0.5f, 0.0f};
  skyBottom_ = {0.5f, 0.5f, 0.5f, 0.0f};
  gErrorStream << "HACK: be sure to clear areas from memory during initialization" << LineEnd;

  // Each cell spans 200 units: origin (0, 0) with 3 by 2 cells covers (0, 0) to (600, 400).
  areaGrid_.Create(originX, originY, originX + 200.0f * cellsX, originY + 200.0f * cellsY, cellsX,
                   cellsY);
  // Fixed span of 800 by 320 units, with a resolution of twice the span on each axis.
  scriptGrid_.minX = -400.0f;
  scriptGrid_.minY = -160.0f;
  scriptGrid_.maxX = 400.0f;
  scriptGrid_.maxY = 160.0f;
  scriptGrid_.SetResolution(1600, 640);
}

// An unknown id is reported and answers a null RefC; areas_ keeps ownership through its
// unique_ptr.
RefC<AreaC> WorldC::GetArea(uint32_t id) {
  auto it = areas_.find(id);
  if (it == areas_.end()) {
    ReportError(VP_METHOD("WorldC::GetArea"),
                " areaId was out of range in call to WorldC::GetArea(). Index was: ", id);
    return RefC<AreaC>();
  }
  return RefC<AreaC>(it->second.get());
}

// A duplicate name deletes the new prototype, so the first one registered stays.
void WorldC::AddAreaType(RefC<AreaExtC> prototype) {
  const std::string name = prototype->GetTypeName();
  if (areaTypes_.count(name) != 0) {
    WriteErrorLine("ERROR: already added area ext type: ", name);
    prototype.Delete();
    return;
  }
  areaTypes_[name] = prototype;
}

// An empty typeName creates an area with a null prototype; an unknown name answers kMaxAreas, the
// failure value.
uint32_t WorldC::CreateArea(const std::string& typeName, TextureDatabaseC* textures) {
  RefC<AreaExtC> prototype;
  if (!typeName.empty()) {
    auto type = areaTypes_.find(typeName);
    if (type == areaTypes_.end()) {
      WriteErrorLine("ERROR: cannot find area type: ", typeName);
      return kMaxAreas;
    }
    std::cout << "DEBUG: creating new area with type: " << typeName << std::endl;
    prototype = type->second;
  }
  uint32_t id = 0;
  while (id < kMaxAreas && areas_.count(id) != 0) ++id;
  // The lowest free id wins: with 0, 1 and 3 live the new area gets 2; only when all 50 are taken
  // does the search end at kMaxAreas.
  if (id == kMaxAreas) {
    WriteErrorLine("TRYCOUNTER IN AREA CREATION FAILED");
    return kMaxAreas;
  }
  const uint32_t uniqueId = GetNewUniqueId(0);
  AreaC* area = new AreaC(id, uniqueId);
  // The area is owned by areas_ before Initialize runs, so a later RemoveArea can find and destroy
  // it.
  areas_[id].reset(area);
  area->Initialize(textures, prototype, RefC<AreaLinkC>(area));
  // Area 0 becomes the master GUI call queue; RemoveArea clears that pointer again.
  if (id == 0) SetMasterGuiCallQueue(area);
  ++createdAreas_;
  return id;
}

// Every failure answers 0, both before and after the area exists.
uint32_t WorldC::LoadArea(TextureDatabaseC* textures, const std::string& path) {
  ScriptFileC file(path);
  if (!file.IsLoaded()) {
    WriteErrorLine("ERROR: failed to load area data: ", path);
    return 0;
  }
  std::string extType, script;
  if (!file.GetString("extType", extType)) {
    WriteErrorLine("ERROR: could not get 'extType' (area type) from ", path,
                   ". Cannot create area");
    return 0;
  }
  if (!file.GetString("file", script)) {
    WriteErrorLine("ERROR: could not get areaStartup (area script) from ", path,
                   ". Cannot create area");
    return 0;
  }
  const uint32_t id = CreateArea(extType, textures);
  if (id >= kMaxAreas) return 0;
  AreaC& area = *areas_[id];

  // A load that fails from here on removes the area whole: half-loaded areas have no workers and
  // nothing would ever remove them.
  if (editorMode_ && createdAreas_ == 1 && !area.GetVm().DoFile(guiStartupFile_)) {
    // Reached only in editor mode for the first area this world ever created: CreateArea has just
    // raised createdAreas_ to 1, and removals never lower it.
    WriteErrorLine("ERROR: failed to execute GUI starup file ", guiStartupFile_,
                   ". Cannot create area");
    RemoveArea(id);
    return 0;
  }
  std::string tempFolder, homeFolder, chunksFolder;
  const bool hasTemp = file.GetString("tempFolder", tempFolder);
  const bool hasHome = file.GetString("homeFolder", homeFolder);
  const bool hasChunks = file.GetString("chunksFolder", chunksFolder);
  // All three folder keys are required; one missing one removes the area.
  if (!hasTemp || !hasHome || !hasChunks) {
    WriteErrorLine("ERROR: loading data from: ", path);
    RemoveArea(id);
    return 0;
  }
  // An area of any type may name a ground navigation map of the default grid: made before its
  // scripts run, so they can place agents on it, and built from their occluders once they ran.
  std::string groundMap;
  // HasVariable is checked first so an absent key passes silently; a key present but not readable
  // as a string is reported below, and loading goes on without a ground map.
  const bool hasGroundMap =
      file.HasVariable("groundNavMap") && file.GetString("groundNavMap", groundMap);
  if (hasGroundMap)
    area.GetNavSpace()->CreateGroundMap(groundMap, GroundNavDescC{});
  else if (file.HasVariable("groundNavMap"))
    WriteErrorLine("ERROR: 'groundNavMap' in ", path,
                   " is not a map name; the area has no ground map of its own");
  DateTimeC now;
  GetLocalDateTime(now);
  area.SetFolders(homeFolder, chunksFolder);
  area.SetTempSessionFolder(tempFolder, now);
  // Order: domain startup and build file, then the area's own script, then OnLoad, then the
  // ground-map remap, then workers. The return of RunLoadScripts is not checked.
  AreaC::RunLoadScripts(area, "Scripts\\src\\Domain\\Domain_Startup.lua", areaBuildFile_);
  if (!area.GetVm().DoFile(script)) {
    WriteErrorLine("ERROR: cannot load or execute area file: ", script);
    RemoveArea(id);
    return 0;
  }
  AreaC::CallOnLoad(area);
  // Remapped only when the map's buffer exists after the scripts ran.
  if (hasGroundMap && !area.GetNavSpace()->GetBuffer(groundMap).IsNull())
    area.GetNavSpace()->RemapSpace(groundMap);
  // Workers start only after every earlier step succeeded.
  AreaC::StartWorkers(area);
  return id;
}

// Order: the extension is released, thread resources are deleted, the master queue pointer is
// dropped if it named this area, and then erase destroys the AreaC.
void WorldC::RemoveArea(uint32_t id) {
  auto it = areas_.find(id);
  if (it == areas_.end()) {
    // For an unknown id, GetArea's report is reused and nothing is removed.
    GetArea(id);  // the report of a missing id
    return;
  }
  AreaC& area = *it->second;
  area.ReleaseExtension();
  AreaC::DeleteThreadResources(area);
  if (MasterGuiCallQueue() == &area) SetMasterGuiCallQueue(nullptr);
  areas_.erase(it);
}

// Each RemoveArea erases the first entry, so areas go in ascending id order until the map is
// empty.
void WorldC::RemoveAllAreas() {
  while (!areas_.empty()) RemoveArea(areas_.begin()->first);
}

void WorldC::Update(double dt) {
  for (auto& [id, area] : areas_) area->Update(dt);
  // Killed ids are collected first because RemoveArea and LoadDefaultArea change areas_, which the
  // loop above iterates. Each killed area triggers its own default load; its id is already free
  // then, so killing area 0 lets the default reload as 0 when 0 is the lowest free id.
  std::vector<uint32_t> killed;
  for (auto& [id, area] : areas_)
    if (area->IsKilled()) killed.push_back(id);
  for (uint32_t id : killed) {
    RemoveArea(id);
    LoadDefaultArea();
  }
}

// Config.lua is read again on every call. The texture database is ensured before gTextureDatabase
// is passed on.
uint32_t WorldC::LoadDefaultArea() {
  ScriptFileC config("Config.lua");
  std::string defaultArea;
  config.GetString("defaultArea", defaultArea);
  EnsureTextureDatabase();
  return LoadArea(gTextureDatabase, defaultArea);
}

void WorldC::StartAreaWorkerPhase() {
  for (auto& [id, area] : areas_) area->BeginWorkerPhase();
}

// After each area's EndWorkerPhase, any unique id handed out since the phase started is reported
// with a count: start 100 and last 103 print "3 objects created". The stream lock serializes the
// lines with other writers.
void WorldC::EndAreaWorkerPhase() {
  for (auto& [id, area] : areas_) {
    area->EndWorkerPhase();
    const uint32_t last = GetLastUniqueId();
    if (last != PhaseStartUniqueId()) {
      StreamLockC lock(StreamMutex());
      gErrorStream << "ERROR: used GetNewUniqueId() in subsystem update, this is not allowed: "
                   << LineEnd;
      gErrorStream << (last - PhaseStartUniqueId()) << " objects created" << LineEnd;
    }
    area->CountFinishedPhase();
  }
}

void WorldC::ResolveAreaTextures(TextureDatabaseC& textures) {
  for (auto& [id, area] : areas_) area->RequestTextures(textures);
}

// Without claim, create_directories makes the parents and the session folder in one step, and a
// folder that already exists is no error. With claim, only the parent is made here; claim is
// skipped if that failed, and an empty answer keeps the wanted name while error decides the
// result.
bool WorldC::MakeRecycleDirectory(SessionClaimF claim) {
  if (recycleDirectory_.empty()) {
    // Without a configured directory the session folder would land at the file-system root.
    ReportError(VP_METHOD("WorldC::MakeRecycleDirectory"),
                " no recycleDirectory is configured; no recycle directory was made");
    return false;
  }
  std::error_code error;
  if (claim == nullptr) {
    std::filesystem::create_directories(ToOpenPath(recycleSessionDirectory_), error);
  } else {
    std::filesystem::create_directories(ToOpenPath(recycleDirectory_), error);
    const std::string claimed = error ? std::string() : claim(recycleSessionDirectory_, error);
    if (!claimed.empty()) recycleSessionDirectory_ = claimed;
  }
  if (error) {
    ReportError(VP_METHOD("WorldC::MakeRecycleDirectory"), " cannot create ",
                recycleSessionDirectory_, ": ", error.message());
    return false;
  }
  return true;
}

// The timed_mutex is not recursive, so a second lock by the holder is refused instead of blocking
// forever; other threads wait in lock(). The holder is recorded only after the lock is taken.
bool WorldC::LockFiles() {
  if (fileLockHeld_ && fileLockHolder_ == std::this_thread::get_id()) {
    ReportError(VP_METHOD("WorldC::LockFiles"), " the file lock is already held by this caller");
    return false;
  }
  fileLock_.lock();
  fileLockHolder_ = std::this_thread::get_id();
  fileLockHeld_ = true;
  return true;
}

// Holder state is cleared while the lock is still held, so the next thread to lock writes its own
// id without racing these writes.
bool WorldC::UnlockFiles() {
  if (!fileLockHeld_ || fileLockHolder_ != std::this_thread::get_id()) {
    ReportError(VP_METHOD("WorldC::UnlockFiles"), " the file lock is not held by this caller");
    return false;
  }
  fileLockHeld_ = false;
  fileLockHolder_ = std::thread::id();
  fileLock_.unlock();
  return true;
}
