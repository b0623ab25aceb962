// Component base: the 32-layer mask and its six operations, the out-of-range report, and the
// marks a destroyed component leaves for stale handles to find.

#include <gtest/gtest.h>

#include <new>
#include <string>

#include "tests/support/report_text.h"
#include "tests/support/test_support.h"
#include "space/zorvel.h"

using vptest::ErrorText;
using vptest::StdoutCapture;

namespace {

std::string LayerReport(const std::string& value) {
  return ErrorText("CallFuncOnLayerSetR", " cannot use value: " + value +
                                              ". Only up to layer 31 allowed in call to "
                                              "CallFuncOnLayerSet()");
}

TEST(ZorvelTest, NewComponentIsLiveOnEveryLayer) {
  const ZorvelC zorvel(7, 3, 42);
  EXPECT_EQ(zorvel.layerMask, 0xFFFFFFFFu);
  EXPECT_EQ(zorvel.checkValue, kCheckLive);
  EXPECT_TRUE(zorvel.IsAlive());
  EXPECT_EQ(zorvel.GetUniqueId(), 42u);
  EXPECT_EQ(zorvel.hostUniqueId, 7);
  EXPECT_EQ(zorvel.hostObjectIndex, 3);
}

struct LayerCaseC {
  const char* what;
  void (ZorvelC::*operation)(uint32_t);
  uint32_t startMask;
  uint32_t layer;
  uint32_t expectedMask;
  bool reports;
};

TEST(ZorvelTest, LayerOperationsOnTheEdgeLayers) {
  const LayerCaseC cases[] = {
      {"add 31", &ZorvelC::AddLayer, 0u, 31, 0x80000000u, false},
      {"add 32", &ZorvelC::AddLayer, 0x5u, 32, 0x5u, true},
      {"remove 31", &ZorvelC::RemoveLayer, 0xFFFFFFFFu, 31, 0x7FFFFFFFu, false},
      {"remove 32", &ZorvelC::RemoveLayer, 0xFFFFFFFFu, 32, 0xFFFFFFFFu, true},
      {"only 31", &ZorvelC::SetOnlyLayer, 0xFFFFFFFFu, 31, 0x80000000u, false},
      // The mask was already cleared when the layer turned out to be out of range.
      {"only 32", &ZorvelC::SetOnlyLayer, 0xFFFFFFFFu, 32, 0u, true},
      {"only 0", &ZorvelC::SetOnlyLayer, 0xF0u, 0, 0x1u, false},
      {"add huge", &ZorvelC::AddLayer, 0u, 4294967295u, 0u, true},
  };
  for (const LayerCaseC& c : cases) {
    SCOPED_TRACE(c.what);
    ZorvelC zorvel;
    zorvel.layerMask = c.startMask;
    StdoutCapture capture;
    (zorvel.*c.operation)(c.layer);
    EXPECT_EQ(zorvel.layerMask, c.expectedMask);
    EXPECT_EQ(capture.Text(), c.reports ? LayerReport(std::to_string(c.layer)) : "");
  }
}

TEST(ZorvelTest, WholeMaskOperations) {
  ZorvelC zorvel;
  zorvel.ClearLayers();
  EXPECT_EQ(zorvel.layerMask, 0u);
  zorvel.SetLayerMask(0x12345678u);
  EXPECT_EQ(zorvel.layerMask, 0x12345678u);
  EXPECT_TRUE(zorvel.IsOnLayer(3));
  EXPECT_FALSE(zorvel.IsOnLayer(0));
  EXPECT_FALSE(zorvel.IsOnLayer(32));
  zorvel.AllLayers();
  EXPECT_EQ(zorvel.layerMask, 0xFFFFFFFFu);
}

// A stale pointer into a freed slot must see the dead marks, not the old identity.
TEST(ZorvelTest, DestructionLeavesDeadMarks) {
  alignas(ZorvelC) unsigned char storage[sizeof(ZorvelC)];
  auto* zorvel = new (storage) ZorvelC(1, 2, 99);
  zorvel->slotIndex = 5;
  zorvel->~ZorvelC();
  const auto* dead = reinterpret_cast<const ZorvelC*>(storage);
  EXPECT_EQ(std::launder(dead)->checkValue, kCheckDead);
  EXPECT_EQ(std::launder(dead)->uniqueId, 0u);
  EXPECT_EQ(std::launder(dead)->slotIndex, 0u);
}

}  // namespace
