// Who frees a CPU buffer's render policy: the buffer, when the policy was handed over as owned
// (the game's snow hands it a new one and keeps no other reference), otherwise its maker.

#include <gtest/gtest.h>

#include "scene/cpu_particle_buffer.h"
#include "tests/support/test_support.h"

namespace {

struct CountedRenderC : TestRenderC {
  explicit CountedRenderC(int& destroyed)
      : TestRenderC(RefC<EffectC>(), ParticleSheetRefC()), destroyed(destroyed) {}
  ~CountedRenderC() override { ++destroyed; }
  int& destroyed;
};

TEST(CpuParticleBuffer, ReleaseFreesAnOwnedRenderPolicyOnly) {
  vptest::StdoutCapture out;  // a policy without an effect reports that it has no program
  for (const bool owned : {true, false}) {
    SCOPED_TRACE(owned);
    int destroyed = 0;
    auto* render = new CountedRenderC(destroyed);
    CpuParticleBufferDescC desc;
    desc.render = RefC<TestRenderC>(render, owned);
    {
      CpuParticleBufferC buffer(desc, "snow");
      desc = CpuParticleBufferDescC();
      buffer.Release();
      EXPECT_TRUE(buffer.GetRenderer().IsNull());
    }
    EXPECT_EQ(destroyed, owned ? 1 : 0);
    if (!owned) delete render;
  }
}

}  // namespace
