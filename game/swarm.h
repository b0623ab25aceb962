#pragma once
// A swarm of bugs around a centre. Every frame each bug is steered towards its own target with a
// seek-and-arrive force, moves, and is shown by one object of the swarm's actor (sprite placed
// and turned along its heading, light and any sound emitter following it); a bug that reached
// its target draws a new one inside the swarm's disc. The mean bug position then goes to the
// event component of object 0, so events sent with a radius find the swarm where its bugs are.

#include <cstdint>
#include <vector>

#include "foundation/type_name.h"
#include "game/actor_class.h"

struct SwarmBugC {
  Vector2 position{0.0f, 0.0f};
  Vector2 velocity{0.0f, 0.0f};
  Vector2 target{0.0f, 0.0f};
  int32_t objectIndex = -1;  // the object of the swarm's actor that shows the bug
};

// The steering force towards target: the desired velocity (max speed towards it, slowed inside
// 10 units) minus the velocity, no longer than max force. Zero at the target.
Vector2 ComputeSteeringForce(Vector2 target, Vector2 position, Vector2 velocity, float maxSpeed,
                             float maxForce);
// A point within radius of the centre, drawn from the shared rand stream (radius first, then the
// angle). The radius is not square-rooted, so points gather towards the centre.
Vector2 RandomPointInDisc(Vector2 centre, float radius);

class SwarmC : public ScriptedActorC<SwarmC, ActorExtC> {
 public:
  static constexpr const char* kTypeName = "SwarmCpp";

  SwarmC() = default;

  void Initialize() override;
  void StaticUpdate() override {}
  void SyncProperties() override;
  void SetPosition(float x, float y) override { centre_ = Vector2(x, y); }
  void SetRotation(float angle) override;
  void SetScale(float x, float y) override;
  void SetOffset(float x, float y) override;
  Vector2 GetPosition() override { return centre_; }
  float GetRotation() override { return 1.0f; }
  Vector2 GetScale() override { return Vector2(1.0f, 1.0f); }
  Vector2 GetOffset() override { return Vector2(-60.0f, 0.0f); }
  void Stabilize() override;
  void Update(float dt) override;

  void SetMaxForce(float value) { maxForce_ = value; }
  void SetMaxSpeed(float value) { maxSpeed_ = value; }
  void SetSpeed(float value) { speed_ = value; }
  void SetRadius(float value) { radius_ = value; }
  float GetRadius() { return radius_; }
  // Bugs are only appended; the index of a bug never changes.
  int CreateBug();
  // A bug index outside the swarm is reported; the setters then change nothing and the getters
  // answer (0, 0).
  void SetBugObIndex(int bug, int objectIndex);
  void SetBugPos(int bug, Vector2 position);
  void SetBugVel(int bug, Vector2 velocity);
  void SetBugTarget(int bug, Vector2 target);
  Vector2 GetBugPos(int bug);
  Vector2 GetBugVel(int bug);
  Vector2 GetBugTarget(int bug);

  const std::vector<SwarmBugC>& Bugs() const { return bugs_; }
  float GetMaxForce() const { return maxForce_; }
  float GetMaxSpeed() const { return maxSpeed_; }
  float GetSpeed() const { return speed_; }

  static const std::span<const ActorMethodC> kMethods;

 private:
  SwarmBugC* Bug(int bug, const char* method);
  // Moves one bug and shows it by its object; false when the bug has no object, which ends the
  // frame's update.
  bool StepBug(SwarmBugC& bug, float dt);

  std::vector<SwarmBugC> bugs_;
  Vector2 centre_{0.0f, 0.0f};
  float radius_ = 7.0f;
  float maxForce_ = 0.15f;
  float maxSpeed_ = 2.0f;
  float speed_ = 5.0f;
};
VP_CLASS_NAME(SwarmC)
