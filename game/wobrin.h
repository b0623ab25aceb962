#pragma once
// The main character. Its scripts get moods and a navigation goal to keep, a ground path request
// with an iterator that walks the found path in time, a sprite offset, a frame-smoothed sprite
// placement, and a position setter that moves its two objects with their bodies, sound emitter
// and event component. It does nothing by itself over time.
//
// The iterator keeps its own share of the path it walks, so a path replaced by a new request or
// dropped by "CleanupPath" never leaves it reading a freed path. When a remap gave that path a new
// route (its generation changed), the iterator moves to the same time along the new route.

#include <deque>
#include <optional>
#include <utility>

#include "foundation/type_name.h"
#include "game/actor_class.h"
#include "game/constant_actor.h"
#include "navigation/nav_path.h"

class WobrinC : public ScriptedActorC<WobrinC, FixedActorExtC> {
 public:
  static constexpr const char* kTypeName = "WobrinCpp";

  WobrinC() : ScriptedActorC(kPlacedActorAnswers) {}

  // Objects 1 and 0 go to (x, y); their bodies, object 0's sound emitter and event component to
  // (x, y) plus the sprite offset. The sprite is left to PositionSpriteUpdate.
  void SetPosition(float x, float y) override;
  void SetRotation(float angle) override;
  void SetScale(float x, float y) override;
  void SetOffset(float x, float y) override;
  Vector2 GetPosition() override;
  float GetRotation() override;

  // ---- Moods and goal: kept for the scripts ----
  void SetFear(float value) { fear_ = value; }
  void SetHunger(float value) { hunger_ = value; }
  void SetSadness(float value) { sadness_ = value; }
  void SetFatigue(float value) { fatigue_ = value; }
  float GetFear() { return fear_; }
  float GetHunger() { return hunger_; }
  float GetSadness() { return sadness_; }
  float GetFatigue() { return fatigue_; }
  void SetNavGoal(Vector2 goal) { goal_ = goal; }
  Vector2 GetNavGoal() { return goal_; }

  // ---- Sprite ----
  Vector2 GetSpriteOffset() { return spriteOffset_; }
  // Stores the offset and places the character again, so everything offset moves at once.
  void SetSpriteOffset(Vector2 offset);
  void SetFrameSmoothing(unsigned int window) { window_ = window; }
  // Places object 0's sprite at the mean of the recorded positions, then records the current one.
  void PositionSpriteUpdate();

  // ---- Path ----
  void RequestPath(Vector2 start, Vector2 goal);
  void SetupGroundIterator();
  void IncrimentPathItr(float dt);
  void CleanupPath();
  bool GetPathIsProcessed();
  bool GetPathWasFound();
  bool GetPathItrBeforeEnd();
  bool GetPathItrEdgeIsJump();
  bool GetHasPathRequest() { return path_ != nullptr; }
  Vector2 GetPathItrPos();
  Vector2 GetPathItrFuturePos(float lookAhead);
  Vector2 GetPathEndPos();
  float GetPathItrEdgeType() { return 0.0f; }
  float GetPathMaxTime();
  float GetPathItrCurrentTime();
  std::pair<int, int> GetPathItrNodeIds();

  const GroundPathRefC& GetPath() const { return path_; }

  static const std::span<const ActorMethodC> kMethods;

 private:
  // An iterator with its share of the path it walks.
  struct WalkC {
    GroundPathRefC path;
    GroundPathC::Itr at;
    uint32_t generation = 0;
  };

  bool HasPath(const char* method) const;
  const WalkC* Walk(const char* method) const;

  GroundPathRefC path_;
  mutable std::optional<WalkC> walk_;
  std::deque<Vector2> recent_;  // newest first
  Vector2 goal_{0.0f, 0.0f};
  Vector2 spriteOffset_{0.0f, 0.0f};
  float fear_ = 0.0f;
  float sadness_ = 0.0f;
  float hunger_ = 0.0f;
  float fatigue_ = 0.0f;
  unsigned int window_ = 8;
};
VP_CLASS_NAME(WobrinC)
