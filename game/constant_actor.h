#pragma once
// The answers the game's simplest actor types share: a position of (7, 0), a rotation of 1, a
// scale of (1, 1) and an offset of (-60, 0), whatever a script set, and nothing to do on the
// other operations. A type overrides what it does differently.

#include <string>
#include <utility>

#include "world/extensions.h"

// What the game's placed actors (the hunter, the main character) answer for the parts they do
// not keep: a scale of (1, 1) and an offset of (0, 0).
inline const FixedActorExtC::AnswersC kPlacedActorAnswers{{}, 0.0f, {1.0f, 1.0f}, {0.0f, 0.0f}};

class ConstantActorC : public FixedActorExtC {
 public:
  explicit ConstantActorC(std::string typeName)
      : FixedActorExtC(std::move(typeName), {{7.0f, 0.0f}, 1.0f, {1.0f, 1.0f}, {-60.0f, 0.0f}}) {}
};
