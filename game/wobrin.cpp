/*
 * Connects the wobrin's scripts to its two objects and its ground path. Position and rotation live
 * in object 0; object 1 follows the position, and the collision bodies, sound emitter and event
 * object sit at the position plus the sprite offset, while PositionSpriteUpdate moves the sprite
 * separately towards a running mean. A path is requested from object 0's ground agent into path_,
 * SetupGroundIterator copies it into walk_ with its start and generation, and the iterator queries
 * go through Walk, which re-anchors the iterator whenever the path's generation has changed.
 * Queries without a path or a walk report and answer zeros or false.
 */
#include "game/wobrin.h"

#include <algorithm>

#include "foundation/stream_line.h"
#include "game/host_object.h"
#include "navigation/nav_agent.h"

namespace {

constexpr auto kMethodTable = ActorMethodTable<WobrinC>(
    ActorMethod<WobrinC, &WobrinC::SetFear>("SetFear", "Stores the wobrin's fear."),
    ActorMethod<WobrinC, &WobrinC::SetHunger>("SetHunger", "Stores the wobrin's hunger."),
    ActorMethod<WobrinC, &WobrinC::SetSadness>("SetSadness", "Stores the wobrin's sadness."),
    ActorMethod<WobrinC, &WobrinC::SetFatigue>("SetFatigue", "Stores the wobrin's fatigue."),
    ActorMethod<WobrinC, &WobrinC::GetFear>("GetFear", "Answers the wobrin's fear."),
    ActorMethod<WobrinC, &WobrinC::GetHunger>("GetHunger", "Answers the wobrin's hunger."),
    ActorMethod<WobrinC, &WobrinC::GetSadness>("GetSadness", "Answers the wobrin's sadness."),
    ActorMethod<WobrinC, &WobrinC::GetFatigue>("GetFatigue", "Answers the wobrin's fatigue."),
    ActorMethod<WobrinC, &WobrinC::GetSpriteOffset>(
        "GetSpriteOffset",
        "Answers the offset (x, y) of the wobrin's sprite from its position, in world units."),
    ActorMethod<WobrinC, &WobrinC::RequestPath>(
        "RequestPath",
        "Asks its first object's ground agent for a path from (startX, startY) to (goalX, goalY), "
        "world units; the old path stays when there is no agent."),
    ActorMethod<WobrinC, &WobrinC::SetupGroundIterator>(
        "SetupGroundIterator",
        "Starts walking the current path: its iterator goes to the path's start, time 0."),
    ActorMethod<WobrinC, &WobrinC::IncrimentPathItr>(
        "IncrimentPathItr",
        "Advances the path iterator by the number given; path time is distance in world units, "
        "so pass speed × seconds."),
    ActorMethod<WobrinC, &WobrinC::PositionSpriteUpdate>(
        "PositionSpriteUpdate",
        "Moves its first object's sprite one smoothing step towards the wobrin's position."),
    ActorMethod<WobrinC, &WobrinC::GetPathIsProcessed>(
        "GetPathIsProcessed", "Answers whether the search for the requested path has finished."),
    ActorMethod<WobrinC, &WobrinC::GetPathWasFound>("GetPathWasFound",
                                                    "Answers whether the search found a path."),
    ActorMethod<WobrinC, &WobrinC::GetPathItrBeforeEnd>(
        "GetPathItrBeforeEnd", "Answers whether the iterator's time is before the path's end."),
    ActorMethod<WobrinC, &WobrinC::GetPathItrEdgeIsJump>(
        "GetPathItrEdgeIsJump", "Answers whether the iterator's current edge is a jump."),
    ActorMethod<WobrinC, &WobrinC::GetHasPathRequest>(
        "GetHasPathRequest", "Answers whether the wobrin holds a path request."),
    ActorMethod<WobrinC, &WobrinC::GetPathItrPos>(
        "GetPathItrPos", "Answers the point (x, y) on the path at the iterator's time."),
    ActorMethod<WobrinC, &WobrinC::GetPathItrFuturePos>(
        "GetPathItrFuturePos",
        "Answers the point on the path the given number of world units past the iterator."),
    ActorMethod<WobrinC, &WobrinC::GetPathEndPos>("GetPathEndPos",
                                                  "Answers the position of the path's last node."),
    ActorMethod<WobrinC, &WobrinC::SetFrameSmoothing>(
        "SetFrameSmoothing", "Sets over how many frames the sprite's position is smoothed."),
    ActorMethod<WobrinC, &WobrinC::GetPathItrEdgeType>("GetPathItrEdgeType", "Always answers 0."),
    ActorMethod<WobrinC, &WobrinC::CleanupPath>("CleanupPath",
                                                "Releases the wobrin's path and its iterator."),
    ActorMethod<WobrinC, &WobrinC::GetPathMaxTime>(
        "GetPathMaxTime", "Answers the path's length in world units, its largest time."),
    ActorMethod<WobrinC, &WobrinC::GetPathItrCurrentTime>(
        "GetPathItrCurrentTime",
        "Answers the iterator's time: the distance walked along the path, in world units."),
    ActorMethod<WobrinC, &WobrinC::GetPathItrNodeIds>(
        "GetPathItrNodeIds", "Answers the ids of the path's current and next nodes."),
    ActorMethod<WobrinC, &WobrinC::SetNavGoal>(
        "SetNavGoal", "Stores the point (x, y), in world units, the wobrin should walk to."),
    ActorMethod<WobrinC, &WobrinC::GetNavGoal>("GetNavGoal",
                                               "Answers the wobrin's goal (x, y) in world units."),
    ActorMethod<WobrinC, &WobrinC::SetSpriteOffset>(
        "SetSpriteOffset",
        "Sets the offset (x, y) of the wobrin's sprite from its position, in world units, and "
        "places the sprite again."));

// Appended after the method name in the reports of HasPath and Walk.
constexpr const char* kNoPath = " ground path did not exist in wobrin";
constexpr const char* kNoItr = " ground itr did not exist in wobrin";

// Places an object and its body; the body sits at the offset place.
void PlaceObject(ObjectC& object, float x, float y, Vector2 body) {
  object.x = x;
  object.y = y;
  object.z = 0.0f;
  // The object stands at (x, y) but its collision shape at the offset point given by the caller.
  if (!object.collisionShape.IsNull()) object.collisionShape->SetPosition(body);
}

}  // namespace

const std::span<const ActorMethodC> WobrinC::kMethods = kMethodTable;

// ---- Transform
// -----------------------------------------------------------------------------------

void WobrinC::SetPosition(float x, float y) {
  // Example: at (10, 5) with a sprite offset of (0, -2), the bodies, sound emitter and event
  // object go to (10, 3) while both objects stand at (10, 5).
  const Vector2 offset(x + spriteOffset_.x, y + spriteOffset_.y);
  // Object 1 is placed first and on its own, so a missing object 1 does not stop object 0 from
  // being placed, nor the reverse.
  const RefC<ObjectC> second = HostObject(*this, 1);
  if (!second.IsNull()) PlaceObject(*second, x, y, offset);
  const RefC<ObjectC> first = HostObject(*this, 0);
  if (first.IsNull()) return;
  PlaceObject(*first, x, y, offset);
  // The emitter and the event object are only moved when their handles are valid.
  if (first->soundEmitter.IsValid()) first->soundEmitter->SetPosition(offset.x, offset.y);
  if (first->eventObject.IsValid()) first->eventObject->SetPosition(offset.x, offset.y);
}

void WobrinC::SetRotation(float angle) {
  const RefC<ObjectC> first = TurnHostObject(*this, 0, angle);
  if (first.IsNull()) return;
  if (SpriteC* sprite = CheckedComponent(first->sprite)) sprite->SetRotation(angle);
}

// Scale and offset are not applied; each call only writes a warning line.
void WobrinC::SetScale(float, float) {
  WriteStreamLine(gWarningStream, "WARNING: WobrinC::SetScale has no implementation");
}

void WobrinC::SetOffset(float, float) {
  WriteStreamLine(gWarningStream, "WARNING: WobrinC::SetOffset has no implementation");
}

// This is the object's own place, without the sprite offset.
Vector2 WobrinC::GetPosition() { return HostObjectPosition(*this, 0); }

float WobrinC::GetRotation() { return HostObjectAngle(*this, 0); }

// ---- Sprite
// --------------------------------------------------------------------------------------

void WobrinC::SetSpriteOffset(Vector2 offset) {
  spriteOffset_ = offset;
  // Placing again at the current position moves the bodies, emitter and event object to the new
  // offset at once.
  const Vector2 at = GetPosition();
  SetPosition(at.x, at.y);
}

void WobrinC::PositionSpriteUpdate() {
  // Each call shows the mean of the positions recorded by earlier calls and only then records the
  // current one; the trim before the push leaves at most window_ + 1 entries. Example with window_
  // = 2: the fourth call averages the first three positions, pops the oldest and pushes the
  // fourth, leaving three.
  const Vector2 now = GetPosition() + spriteOffset_;
  // The first step has nothing recorded yet: the sprite starts where the character is.
  Vector2 mean = now;
  if (!recent_.empty()) {
    Vector2 sum(0.0f, 0.0f);
    for (const Vector2& p : recent_) sum = sum + p;
    const float count = static_cast<float>(recent_.size());
    mean = Vector2(sum.x / count, sum.y / count);
  }
  const RefC<ObjectC> first = HostObject(*this, 0);
  if (!first.IsNull()) {
    if (SpriteC* sprite = CheckedComponent(first->sprite)) sprite->SetPosition(mean.x, mean.y);
  }
  while (recent_.size() > window_) recent_.pop_back();
  recent_.push_front(now);
}

// ---- Path
// ----------------------------------------------------------------------------------------

bool WobrinC::HasPath(const char* method) const {
  if (path_ != nullptr) return true;
  ReportError(method, kNoPath);
  return false;
}

const WobrinC::WalkC* WobrinC::Walk(const char* method) const {
  if (!walk_.has_value()) {
    ReportError(method, kNoItr);
    return nullptr;
  }
  const GroundPathC& path = *walk_->path;
  // A path whose generation changed since the walk was set up or last checked is re-anchored,
  // keeping the iterator's distance past the path's begin. Example: at time 12 with the new begin
  // at time 3, the iterator becomes the begin advanced by 9; a time before the new begin clamps to
  // the begin itself.
  if (walk_->generation != path.GetGeneration()) {
    const double from = path.Begin().time;
    walk_->at = path.Begin().AdvanceByTime(std::max(0.0, walk_->at.time - from));
    walk_->generation = path.GetGeneration();
  }
  return &*walk_;
}

void WobrinC::RequestPath(Vector2 start, Vector2 goal) {
  const RefC<ObjectC> first = HostObject(*this, 0);
  RefC<GroundAgentC> agent;
  // Only a nav agent that casts to a ground agent can serve; without object 0 or such an agent the
  // call reports, and path_ and walk_ stay as they were.
  if (!first.IsNull()) agent = first->navAgent.Cast<GroundAgentC>();
  if (agent.IsNull()) {
    ReportError(VP_METHOD("WobrinC::RequestPath"), " could not get back ground agent for wobrin");
    return;
  }
  // A new request replaces path_ only; walk_ keeps the path it was set up on until
  // SetupGroundIterator runs again. A null answer still replaces path_, so the old request is
  // gone.
  path_ = agent->CreatePathRequest(start, goal, nullptr);
  if (path_ == nullptr) {
    ReportError(VP_METHOD("WobrinC::RequestPath"), " could not get back ground path for wobrin");
  }
}

void WobrinC::SetupGroundIterator() {
  if (!HasPath(VP_METHOD("WobrinC::SetupGroundIterator"))) return;
  // The generation is recorded so that Walk can notice later changes to this path.
  walk_ = WalkC{path_, path_->Begin(), path_->GetGeneration()};
}

void WobrinC::IncrimentPathItr(float dt) {
  // Walk is called first so the iterator is re-anchored before it advances.
  if (Walk(VP_METHOD("WobrinC::IncrimentPathItr")) == nullptr) return;
  walk_->at = walk_->at.AdvanceByTime(dt);
}

void WobrinC::CleanupPath() {
  if (!HasPath(VP_METHOD("WobrinC::CleanupPath"))) return;
  // The flag is set while path_ still holds the path; afterwards every path and iterator query
  // reports and answers its default until a new request and setup.
  path_->cleanUp = 1;
  path_.reset();
  walk_.reset();
}

bool WobrinC::GetPathIsProcessed() {
  // Without a path, the short-circuit answers false after the report.
  return HasPath(VP_METHOD("WobrinC::GetPathIsProcessed")) && path_->GetIsProcessed();
}

bool WobrinC::GetPathWasFound() {
  return HasPath(VP_METHOD("WobrinC::GetPathWasFound")) && path_->GetFound();
}

float WobrinC::GetPathMaxTime() {
  return HasPath(VP_METHOD("WobrinC::GetPathMaxTime")) ? path_->GetMaxTime() : 0.0f;
}

Vector2 WobrinC::GetPathEndPos() {
  if (!HasPath(VP_METHOD("WobrinC::GetPathEndPos"))) return Vector2(0.0f, 0.0f);
  // Not processed yet, or not found: no last node to stand on.
  if (path_->NodeIds().empty()) return Vector2(0.0f, 0.0f);
  return path_->GetItrPosition(path_->End());
}

bool WobrinC::GetPathItrBeforeEnd() {
  const WalkC* walk = Walk(VP_METHOD("WobrinC::GetPathItrBeforeEnd"));
  if (walk == nullptr) return false;
  // The end is that of the character's request; with none left, that of the walked path.
  const GroundPathC& path = path_ != nullptr ? *path_ : *walk->path;
  // The comparison is strict, so an iterator exactly at the end time is no longer before it.
  return path.End().time > walk->at.time;
}

bool WobrinC::GetPathItrEdgeIsJump() {
  const WalkC* walk = Walk(VP_METHOD("WobrinC::GetPathItrEdgeIsJump"));
  return walk != nullptr && walk->path->GetItrEdgeIsJump(walk->at);
}

Vector2 WobrinC::GetPathItrPos() {
  const WalkC* walk = Walk(VP_METHOD("WobrinC::GetPathItrPos"));
  return walk == nullptr ? Vector2(0.0f, 0.0f) : walk->path->GetItrPosition(walk->at);
}

Vector2 WobrinC::GetPathItrFuturePos(float lookAhead) {
  const WalkC* walk = Walk(VP_METHOD("WobrinC::GetPathItrFuturePos"));
  if (walk == nullptr) return Vector2(0.0f, 0.0f);
  // A copy of the iterator is advanced, so walk_ itself does not move.
  return walk->path->GetItrPosition(walk->at.AdvanceByTime(lookAhead));
}

float WobrinC::GetPathItrCurrentTime() {
  const WalkC* walk = Walk(VP_METHOD("WobrinC::GetPathItrCurrentTime"));
  // The double time is narrowed to float for the script.
  return walk == nullptr ? 0.0f : static_cast<float>(walk->at.time);
}

std::pair<int, int> WobrinC::GetPathItrNodeIds() {
  const WalkC* walk = Walk(VP_METHOD("WobrinC::GetPathItrNodeIds"));
  if (walk == nullptr) return {0, 0};
  const auto [node, next] = walk->path->GetItrNodeIds(walk->at);
  // Both node ids are narrowed to int.
  return {static_cast<int>(node), static_cast<int>(next)};
}
