/*
 * Implements the swarm's scripted bug interface and its per-frame simulation. Scripts create bugs,
 * tie each to an object index and set positions, velocities and targets through Bug, which checks
 * the index. Update then steps the bugs in order with StepBug, which applies the force from
 * ComputeSteeringForce, shows the bug through its object, and draws a fresh target from
 * RandomPointInDisc around centre_ once the bug is within 2 units. The swarm's own transform is
 * centre_ alone; its rotation, scale and offset setters and its lifecycle hooks only print.
 */
#include "game/swarm.h"

#include <cmath>
#include <iostream>

#include "foundation/random.h"
#include "foundation/streams.h"
#include "game/host_object.h"

namespace {

constexpr auto kMethodTable = ActorMethodTable<SwarmC>(
    ActorMethod<SwarmC, &SwarmC::SetMaxForce>(
        "SetMaxForce", "Sets the largest steering force a bug of the swarm may apply."),
    ActorMethod<SwarmC, &SwarmC::SetMaxSpeed>(
        "SetMaxSpeed", "Sets the largest speed of the swarm's bugs, in world units per second."),
    ActorMethod<SwarmC, &SwarmC::SetSpeed>(
        "SetSpeed", "Sets the speed of the swarm's bugs, in world units per second."),
    ActorMethod<SwarmC, &SwarmC::SetBugObIndex>(
        "SetBugObIndex",
        "Ties the bug (first integer) to the swarm actor's object (second), whose sprite shows "
        "it."),
    ActorMethod<SwarmC, &SwarmC::SetBugPos>("SetBugPos",
                                            "Places the bug (the integer) at (x, y) world units."),
    ActorMethod<SwarmC, &SwarmC::SetBugVel>(
        "SetBugVel",
        "Sets the velocity of the bug (the integer) to (x, y) world units per second."),
    ActorMethod<SwarmC, &SwarmC::SetBugTarget>(
        "SetBugTarget", "Sets the point (x, y) the bug (the integer) flies towards."),
    ActorMethod<SwarmC, &SwarmC::GetBugPos>(
        "GetBugPos", "Answers the position of the bug (the integer) in world units."),
    ActorMethod<SwarmC, &SwarmC::GetBugVel>(
        "GetBugVel", "Answers the velocity of the bug (the integer) in world units per second."),
    ActorMethod<SwarmC, &SwarmC::GetBugTarget>(
        "GetBugTarget", "Answers the point the bug (the integer) flies towards."),
    ActorMethod<SwarmC, &SwarmC::CreateBug>("CreateBug",
                                            "Adds a bug to the swarm and answers its number."),
    ActorMethod<SwarmC, &SwarmC::GetRadius>("GetRadius",
                                            "Answers the swarm's radius in world units."),
    ActorMethod<SwarmC, &SwarmC::SetRadius>("SetRadius",
                                            "Sets the swarm's radius in world units."));

// Inside this distance the seek slows in proportion: halfway, at 5 units, the desired speed is
// half of max speed.
constexpr float kArrival = 10.0f;
// Squared, so a bug is retargeted within 2 units of its target.
constexpr float kRetargetDistanceSq = 4.0f;
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;

void PrintPair(const char* what, float x, float y) {
  std::cout << what << static_cast<double>(x) << " " << static_cast<double>(y) << " " << std::endl;
}

}  // namespace

Vector2 ComputeSteeringForce(Vector2 target, Vector2 position, Vector2 velocity, float maxSpeed,
                             float maxForce) {
  Vector2 d = target - position;
  const float dist = std::sqrt(d.x * d.x + d.y * d.y);
  // The negated test also catches a NaN distance, so a bug on its target, or with a NaN
  // coordinate, gets no force.
  if (!(dist > 0.0f)) return Vector2(0.0f, 0.0f);
  Vector2Normalize(d);
  Vector2 desired = d * maxSpeed;
  // Example with max speed 2 and max force 0.15, from (0, 0) at rest to (5, 0): desired is (2, 0),
  // scaled by 5 / 10 to (1, 0); the force (1, 0) is then clamped to (0.15, 0).
  if (dist < kArrival) desired = desired * (dist / kArrival);
  Vector2 force = desired - velocity;
  Vector2ClampLength(force, maxForce);
  return force;
}

Vector2 RandomPointInDisc(Vector2 centre, float radius) {
  const float r = radius * RandomFloat(0.0f, 1.0f);
  const float angle = 2.0f * (RandomFloat(0.0f, 1.0f) * kPi);
  return Vector2(centre.x + r * std::cos(angle), centre.y + r * std::sin(angle));
}

const std::span<const ActorMethodC> SwarmC::kMethods = kMethodTable;

void SwarmC::Initialize() { std::cout << "Initializing" << std::endl; }
void SwarmC::SyncProperties() { std::cout << "Sync" << std::endl; }
void SwarmC::Stabilize() { std::cout << "stabilizing" << std::endl; }
void SwarmC::SetScale(float x, float y) { PrintPair("SetScale: ", x, y); }
void SwarmC::SetOffset(float x, float y) { PrintPair("SetOffset: ", x, y); }

void SwarmC::SetRotation(float angle) {
  std::cout << "DEBUG: CALLING SET ROTATION with: " << static_cast<double>(angle) << std::endl;
}

// The index is the size before the append: the first bug is 0, the third 2. Appending may move the
// vector's storage, so a SwarmBugC pointer from Bug does not survive it.
int SwarmC::CreateBug() {
  bugs_.push_back(SwarmBugC{});
  return static_cast<int>(bugs_.size()) - 1;
}

SwarmBugC* SwarmC::Bug(int bug, const char* method) {
  if (bug < 0 || static_cast<std::size_t>(bug) >= bugs_.size()) {
    ReportError(method, " bug index out of range: ", bug, " number of bugs: ", bugs_.size());
    return nullptr;
  }
  return &bugs_[static_cast<std::size_t>(bug)];
}

void SwarmC::SetBugObIndex(int bug, int objectIndex) {
  if (SwarmBugC* found = Bug(bug, VP_METHOD("SwarmC::SetBugObIndex")))
    found->objectIndex = objectIndex;
}

void SwarmC::SetBugPos(int bug, Vector2 position) {
  if (SwarmBugC* found = Bug(bug, VP_METHOD("SwarmC::SetBugPos"))) found->position = position;
}

void SwarmC::SetBugVel(int bug, Vector2 velocity) {
  if (SwarmBugC* found = Bug(bug, VP_METHOD("SwarmC::SetBugVel"))) found->velocity = velocity;
}

void SwarmC::SetBugTarget(int bug, Vector2 target) {
  if (SwarmBugC* found = Bug(bug, VP_METHOD("SwarmC::SetBugTarget"))) found->target = target;
}

Vector2 SwarmC::GetBugPos(int bug) {
  const SwarmBugC* found = Bug(bug, VP_METHOD("SwarmC::GetBugPos"));
  return found == nullptr ? Vector2(0.0f, 0.0f) : found->position;
}

Vector2 SwarmC::GetBugVel(int bug) {
  const SwarmBugC* found = Bug(bug, VP_METHOD("SwarmC::GetBugVel"));
  return found == nullptr ? Vector2(0.0f, 0.0f) : found->velocity;
}

Vector2 SwarmC::GetBugTarget(int bug) {
  const SwarmBugC* found = Bug(bug, VP_METHOD("SwarmC::GetBugTarget"));
  return found == nullptr ? Vector2(0.0f, 0.0f) : found->target;
}

bool SwarmC::StepBug(SwarmBugC& bug, float dt) {
  const Vector2 force =
      ComputeSteeringForce(bug.target, bug.position, bug.velocity, maxSpeed_, maxForce_);
  // Velocity and then position are both scaled by speed times dt, and the position uses the
  // already updated velocity; with speed 5 and dt 0.02, each uses a factor of 0.1.
  bug.velocity = bug.velocity + force * (speed_ * dt);
  bug.position = bug.position + bug.velocity * (speed_ * dt);

  // A missing object ends the step after the bug has moved, so its new position is kept but it is
  // not shown, and later bugs wait for the next frame.
  const RefC<ObjectC> shown = HostObject(*this, bug.objectIndex);
  if (shown.IsNull()) {
    StreamLockC lock(StreamMutex());
    gErrorStream << "ERROR: object index out of range: " << bug.objectIndex << LineEnd;
    return false;
  }
  float heading = std::atan2(bug.velocity.y, bug.velocity.x);
  // atan2 gives (-π, π]; negatives are shifted into [0, 2π), so a velocity of (0, -1) gives 3π/2
  // rather than -π/2.
  if (heading < 0.0f) heading += kTwoPi;
  if (SpriteC* sprite = CheckedComponent(shown->sprite)) {
    sprite->SetPosition(bug.position.x, bug.position.y);
    sprite->SetRotation(heading);
  }
  if (LightC* light = CheckedComponent(shown->light)) {
    light->SetPosition(Vector4{bug.position.x, bug.position.y, 0.0f, 1.0f});
  }
  // A bug need not be heard: no report for a missing emitter.
  if (shown->soundEmitter.IsValid())
    shown->soundEmitter->SetPosition(bug.position.x, bug.position.y);

  const Vector2 d = bug.target - bug.position;
  // The new target is drawn around centre_, which GetPosition answers, within radius_; the check
  // uses the position after this frame's move.
  if (d.x * d.x + d.y * d.y <= kRetargetDistanceSq)
    bug.target = RandomPointInDisc(GetPosition(), radius_);
  return true;
}

void SwarmC::Update(float dt) {
  for (SwarmBugC& bug : bugs_) {
    // A failed step stops the frame before the mean is taken, so the event component keeps its
    // previous place.
    if (!StepBug(bug, dt)) return;
  }
  // Without bugs there is no mean to show: the event component stays where it is.
  if (bugs_.empty()) return;
  Vector2 sum(0.0f, 0.0f);
  for (const SwarmBugC& bug : bugs_) sum = sum + bug.position;
  // Example: bugs at (0, 0) and (4, 2) put the event component at (2, 1).
  const float count = static_cast<float>(bugs_.size());
  const RefC<ObjectC> base = HostObject(*this, 0);
  ObjectC* holder = base.operator->();
  if (holder == nullptr) return;
  if (EventSpaceObjectC* event = CheckedComponent(holder->eventObject)) {
    event->SetPosition(sum.x / count, sum.y / count);
  }
}
