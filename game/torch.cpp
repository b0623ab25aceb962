/*
 * Animates the torch every frame from two clocks. phase_ grows by a random share of half of dt and
 * feeds FlickerFactor, which sets the light's range, colour and height; elapsed_ grows by exactly
 * half of dt and feeds the flame's offsetRefrac. The light uses the flicker from before the clocks
 * advance.
 */
#include "game/torch.h"

#include <cmath>

#include "foundation/random.h"
#include "game/host_object.h"

namespace {

constexpr auto kMethodTable = ActorMethodTable<TorchC>(ActorMethod<TorchC, &TorchC::SetRGB>(
    "SetRGB", "Sets the colour of the torch's flickering light (r, g, b, 0 to 1)."));

constexpr float kFlameHeight = 4.5f;

}  // namespace

const std::span<const ActorMethodC> TorchC::kMethods = kMethodTable;

void TorchC::SetRGB(float r, float g, float b) {
  r_ = r;
  g_ = g;
  b_ = b;
}

float TorchC::FlickerFactor(float x) {
  // Example: x = 0 gives a wave of 0.5 and a factor of 0.925.
  const float wave = (std::sin(x) + 1.0f) * 0.5f;
  return 0.85f + 0.15f * wave;
}

void TorchC::Update(float dt) {
  const RefC<ObjectC> base = HostObject(*this, 0);
  ObjectC* holder = base.operator->();
  // Without object 0 the torch has nowhere to burn: the frame is skipped, the clock kept.
  if (holder == nullptr) return;
  const float x0 = holder->x;
  const float y0 = holder->y;
  const float f = FlickerFactor(50.0f * phase_);
  LightC* light = CheckedComponent(holder->light);
  if (light != nullptr) {
    // With the base range 5, the range runs from 5.525 to 6.5 as f runs from 0.85 to 1.
    light->SetRange(baseRange_ * f * 1.3f);
    const float shade = f * 0.5f;
    light->SetColor(RgbaC{r_ * shade, g_ * shade, b_ * shade, 1.0f});
  }
  // The draw is taken even without a light, so the shared random stream advances every frame that
  // object 0 exists.
  const float u = RandomFloatInclusive(0.0f, 1.0f);
  phase_ += u * (dt * 0.5f);
  elapsed_ += dt * 0.5f;
  if (light != nullptr) light->SetPosition(Vector4{x0, y0 + f * 0.5f, 0.0f, 1.0f});

  const RefC<ObjectC> flameObject = HostObject(*this, 1);
  ObjectC* flameHolder = flameObject.operator->();
  if (flameHolder == nullptr) return;
  SpriteC* flame = CheckedComponent(flameHolder->sprite);
  if (flame == nullptr) return;
  flame->SetPosition(x0 + 0.0f, y0 + kFlameHeight);
  flame->GetShaderPack().parameters["offsetRefrac"] = elapsed_ * 0.5f;
}
