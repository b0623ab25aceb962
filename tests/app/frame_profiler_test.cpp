// The profiler keeps the newest 240 frames in order and turns one into a bar: its parts stacked
// from the bottom in their order, each as tall as its time, cut at the box's top, with the parts
// too thin to see left out.

#include "app/frame_profiler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

#include "space/text_draw.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;

ProfiledFrameC FrameOf(std::initializer_list<float> ms, float frameMs) {
  ProfiledFrameC frame;
  int i = 0;
  for (float value : ms) frame.ms[i++] = value;
  frame.frameMs = frameMs;
  return frame;
}

// The quads of the queue as screen rectangles (pixels from the top left), backdrop first.
struct RectC {
  float left, top, width, height;
};
std::vector<RectC> Quads(const DebugShapeQueueC& shapes) {
  std::vector<RectC> rects;
  for (const RefC<DebugShapeC>& shape : shapes) {
    if (shape->kind != kDebugQuad) continue;
    const auto& q = static_cast<const DebugQuadC&>(*shape.Get());
    rects.push_back({q.x - q.width / 2, kHeight - q.y - q.height / 2, q.width, q.height});
  }
  return rects;
}

TEST(FrameProfiler, KeepsTheNewestFramesInOrder) {
  FrameProfilerC profiler;
  for (int i = 0; i < FrameProfilerC::kFrames + 10; ++i)
    profiler.AddFrame(FrameOf({static_cast<float>(i)}, 1.0f));
  ASSERT_EQ(profiler.Count(), FrameProfilerC::kFrames);
  EXPECT_EQ(profiler.Frame(0).ms[0], 10.0f);
  EXPECT_EQ(profiler.Frame(FrameProfilerC::kFrames - 1).ms[0], FrameProfilerC::kFrames + 9.0f);
  profiler.Clear();
  EXPECT_EQ(profiler.Count(), 0);
}

TEST(FrameProfiler, StacksAFramesPartsFromTheBottom) {
  FrameProfilerC profiler;
  const float perMs = FrameProfilerC::kBoxHeight / FrameProfilerC::kBoxMs;
  // Script 2 ms, a worker too thin to draw, physics 1 ms, present 10 ms; the frame took 14 ms.
  profiler.AddFrame(FrameOf({2.0f, 0.01f, 0.0f, 0.0f, 1.0f, 0.0f, 10.0f}, 14.0f));
  DebugShapeQueueC shapes;
  profiler.QueueBars(shapes, kWidth, kHeight);
  const std::vector<RectC> quads = Quads(shapes);
  const ProfilerBoxC box = FrameProfilerC::Box(kWidth, kHeight);
  // Backdrop, three parts, the frame's time.
  ASSERT_EQ(quads.size(), 5u);
  const float bottom = static_cast<float>(box.top + box.height);
  const float right = static_cast<float>(box.left + box.width);
  const float heights[] = {2.0f * perMs, 1.0f * perMs, 10.0f * perMs};
  float stacked = 0.0f;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const RectC& part = quads[1 + i];
    EXPECT_NEAR(part.left, right - FrameProfilerC::kBarWidth, 1e-3);
    EXPECT_NEAR(part.height, heights[i], 1e-3);
    EXPECT_NEAR(part.top + part.height, bottom - stacked, 1e-3);
    stacked += heights[i];
  }
  EXPECT_NEAR(quads[4].top + quads[4].height, bottom - 14.0f * perMs + 1.0f, 1e-3);
  ClearDebugShapes(shapes);
}

TEST(FrameProfiler, CutsABarAtTheBoxTop) {
  FrameProfilerC profiler;
  profiler.AddFrame(FrameOf({30.0f, 0, 0, 0, 0, 30.0f, NAN}, 500.0f));
  DebugShapeQueueC shapes;
  profiler.QueueBars(shapes, kWidth, kHeight);
  const std::vector<RectC> quads = Quads(shapes);
  const ProfilerBoxC box = FrameProfilerC::Box(kWidth, kHeight);
  ASSERT_EQ(quads.size(), 4u);
  EXPECT_NEAR(quads[2].top, static_cast<float>(box.top), 1e-3);
  EXPECT_NEAR(quads[3].top, static_cast<float>(box.top), 1e-3) << "the frame's mark";
  ClearDebugShapes(shapes);
}

TEST(FrameProfiler, NamesTheNewestFramesNumbers) {
  FrameProfilerC profiler;
  profiler.AddFrame(FrameOf({1.0f}, 50.0f));
  profiler.AddFrame(FrameOf({2.5f, 0, 0, 0, 0, 0, 4.0f}, 20.0f));
  TextDrawC texts;
  profiler.QueueNumbers(texts, kWidth, kHeight, {12.5, 80.0});
  std::vector<std::string> lines;
  for (; !texts.IsEmpty(); texts.PopFront()) lines.push_back(texts.Front().text);
  ASSERT_EQ(lines.size(), 2u + kProfiledPartCount);
  EXPECT_EQ(lines.front(), "frame 20.00 ms (50 fps)  F8 hides");
  EXPECT_EQ(lines[1], "present and GPU wait 4.00 ms");
  EXPECT_EQ(lines[kProfiledPartCount], "script 2.50 ms");
  EXPECT_EQ(lines.back(), "heap 12.5 MB, resident 80.0 MB");
}

// Where a block the test holds goes out of the optimiser's sight.
char* volatile gHeld = nullptr;

TEST(FrameProfiler, MemoryInUseIsRead) {
  const MemoryInUseC before = ReadMemoryInUse();
  EXPECT_GT(before.residentMB, 1.0);
  // 16 MB handed out and held show in the heap figure.
  constexpr std::size_t kBytes = std::size_t{16} << 20;
  std::unique_ptr<char[]> block(new char[kBytes]);
  gHeld = block.get();
  const MemoryInUseC after = ReadMemoryInUse();
  gHeld = nullptr;
  // The sanitizers' allocator stands in for glibc's, whose figures then read 0.
  if (before.heapMB == 0.0 && after.heapMB == 0.0) GTEST_SKIP() << "the heap is not glibc's";
  EXPECT_GE(after.heapMB - before.heapMB, 15.9);
}

}  // namespace
