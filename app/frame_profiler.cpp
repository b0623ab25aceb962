/*
 * Times the frame's phases into a ring of per-frame figures and draws them over the finished frame
 * as stacked bars with a column of numbers beside them. EndProfiledFrame, called once a frame,
 * toggles the display on its key and records the frame's phase span while the display is shown.
 * DrawFrameProfiler then queues the bars as debug quads, draws them through a pixel-unit camera
 * and draws the numbers as screen text. All state lives in one function-local static shared by
 * every function here.
 */
#include "app/frame_profiler.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "foundation/frame_phases.h"
#include "host/input_driver.h"
#include "scene/camera.h"
#include "scene/debug_shape_pass.h"
#include "scene/render_resources.h"
#include "scene/screen_text.h"
#include "space/text_draw.h"

namespace {

// One bar segment and its label: which profiled part it fills, the frame phase its time is read
// from, and its colour.
struct PartRowC {
  ProfiledPartE part;
  FramePhaseE phase;
  const char* label;
  float colour[3];
};

// Bottom of the bar first; the colours tell the parts apart on any background.
const PartRowC kParts[kProfiledPartCount] = {
    {ProfiledPartE::kScript, FramePhaseE::kScript, "script", {1.0f, 0.85f, 0.2f}},
    {ProfiledPartE::kSpriteSound,
     FramePhaseE::kSpriteSoundWorker,
     "sprites and sound",
     {0.3f, 0.8f, 1.0f}},
    {ProfiledPartE::kParticleNav,
     FramePhaseE::kParticleNavWorker,
     "particles and navigation",
     {0.35f, 1.0f, 0.35f}},
    {ProfiledPartE::kLightEvent,
     FramePhaseE::kLightEventWorker,
     "lights and events",
     {1.0f, 0.45f, 0.9f}},
    {ProfiledPartE::kPhysics, FramePhaseE::kPhysicsWorker, "physics", {1.0f, 0.5f, 0.15f}},
    {ProfiledPartE::kRenderSubmission,
     FramePhaseE::kRender,
     "render submission",
     {0.5f, 0.5f, 1.0f}},
    {ProfiledPartE::kPresent, FramePhaseE::kPresent, "present and GPU wait", {0.6f, 0.6f, 0.6f}},
};

constexpr int kMargin = 8;
constexpr int kLineHeight = 16;
// Room right of the bars for the numbers, which share the bars' dark backdrop.
constexpr int kNumbersWidth = 270;
// Parts thinner than this are left out of a bar: each drawn piece is a draw call.
constexpr float kThinnestPixels = 0.5f;

// Owns its own shape and text queues, drawn in DrawFrameProfiler apart from any area's queues.
struct ProfilerStateC {
  bool enabled = false;
  bool shown = false;
  FrameProfilerC profiler;
  DebugShapeQueueC shapes;
  TextDrawC texts;
};

ProfilerStateC& State() {
  static ProfilerStateC state;
  return state;
}

// Screen pixels (from the top left) to the drawing coordinates of ScreenCamera.
float ScreenY(int screenHeight, float pixelsFromTop) {
  // Screen rows grow downward and drawing y grows upward: on a 720-high screen, pixel row 0 is y
  // 720 and row 720 is y 0.
  return static_cast<float>(screenHeight) - pixelsFromTop;
}

void PushRect(DebugShapeQueueC& shapes, int screenHeight, float left, float top, float width,
              float height, const float* rgb, float alpha) {
  // PushDebugQuad takes a centre, so the top-left rectangle is shifted by half its size and the
  // centre row is flipped.
  PushDebugQuad(shapes, left + width / 2.0f, ScreenY(screenHeight, top + height / 2.0f), 0.0f,
                width, height, 0.0f, 0.0f, rgb[0], rgb[1], rgb[2], alpha);
}

// A perspective camera whose z = 0 plane is the screen, one unit a pixel, y up.
CameraC& ScreenCamera(int screenWidth, int screenHeight) {
  static CameraC camera;
  const float w = static_cast<float>(screenWidth), h = static_cast<float>(screenHeight);
  // For a 1280 by 720 screen the eye sits at (640, 360, -360), 360 units from the z = 0 plane. A
  // 90 degree field of view there spans 2 * 360 * tan(45°) = 720 units, exactly the screen's
  // height, and the aspect gives 1280 across.
  camera.SetPosition(w / 2.0f, h / 2.0f, -h / 2.0f);
  camera.SetForward(0.0f, 0.0f, 1.0f);
  camera.SetFov(1.5707964f);  // a quarter turn: the plane at h / 2 is h high
  camera.SetNearFar(1.0f, h);
  camera.SetAspect(w / h);
  return camera;
}

std::string Milliseconds(float ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f ms", static_cast<double>(ms));
  return text;
}

void PushLine(TextDrawC& texts, const std::string& text, int left, int top, int right,
              const float* rgb) {
  TextEntryC line;
  line.fontName = "small";
  line.text = text;
  line.count = static_cast<int32_t>(text.size());
  line.rect = {left, top, right, top + kLineHeight + 4};
  line.colour[0] = rgb[0];
  line.colour[1] = rgb[1];
  line.colour[2] = rgb[2];
  line.colour[3] = 1.0f;
  texts.PushText(line);
}

}  // namespace

MemoryInUseC ReadMemoryInUse() {
  MemoryInUseC memory;
  const struct mallinfo2 heap = mallinfo2();
  // The heap figure is the allocator's in-use arena bytes plus its mmapped blocks. The resident
  // figure is the second field of /proc/self/statm, counted in pages, times the page size.
  memory.heapMB = static_cast<double>(heap.uordblks + heap.hblkhd) / (1024.0 * 1024.0);
  std::ifstream statm("/proc/self/statm");
  unsigned long long size = 0, resident = 0;
  if (statm >> size >> resident)
    memory.residentMB = static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) /
                        (1024.0 * 1024.0);
  return memory;
}

void FrameProfilerC::Clear() {
  next_ = 0;
  count_ = 0;
}

// Once the ring is full, each new frame overwrites the oldest slot: count_ stops at kFrames while
// next_ keeps wrapping.
void FrameProfilerC::AddFrame(const ProfiledFrameC& frame) {
  frames_[next_] = frame;
  next_ = (next_ + 1) % kFrames;
  count_ = std::min(count_ + 1, kFrames);
}

const ProfiledFrameC& FrameProfilerC::Frame(int i) const {
  // Frame(0) is the oldest frame kept. Adding kFrames keeps the sum non-negative, because next_ -
  // count_ is at least -kFrames. With count_ equal to kFrames and next_ at 2, Frame(0) is slot 2,
  // the slot the next AddFrame overwrites.
  return frames_[(next_ - count_ + i + kFrames) % kFrames];
}

ProfilerBoxC FrameProfilerC::Box(int /*screenWidth*/, int screenHeight) {
  // The box sits at the bottom left with one bar width per kept frame, whatever the screen's
  // width.
  return {kMargin, screenHeight - kMargin - kBoxHeight, kFrames * kBarWidth, kBoxHeight};
}

void FrameProfilerC::QueueBars(DebugShapeQueueC& shapes, int screenWidth, int screenHeight) const {
  const ProfilerBoxC box = Box(screenWidth, screenHeight);
  const float left = static_cast<float>(box.left), top = static_cast<float>(box.top);
  const float width = static_cast<float>(box.width), height = static_cast<float>(box.height);
  const float bottom = top + height;
  // kBoxMs fills the whole box height, so a part lasting ms milliseconds stands ms * perMs pixels
  // tall.
  const float perMs = height / kBoxMs;
  const float backdrop[3] = {0.0f, 0.0f, 0.0f};
  PushRect(shapes, screenHeight, left, top, width + kMargin + kNumbersWidth, height, backdrop,
           0.6f);
  // Guide lines at one and two 60 Hz frame times, 16.67 and 33.33 ms.
  for (float ms : {1000.0f / 60.0f, 2000.0f / 60.0f}) {
    const float y = ScreenY(screenHeight, bottom - ms * perMs);
    PushDebugLine(shapes, left, y, left + width, y, 1.0f, 1.0f, 1.0f, 0.35f);
  }
  // The newest frame stands at the right edge.
  const float firstX = left + width - static_cast<float>(count_ * kBarWidth);
  const float white[3] = {1.0f, 1.0f, 1.0f};
  for (int i = 0; i < count_; ++i) {
    const ProfiledFrameC& frame = Frame(i);
    const float x = firstX + static_cast<float>(i * kBarWidth);
    float stacked = 0.0f;
    for (int part = 0; part < kProfiledPartCount && stacked < height; ++part) {
      // Each part stacks on the ones below it and is cut to the room left, so a frame longer than
      // kBoxMs fills the box and stops there.
      const float pixels = std::min(frame.ms[part] * perMs, height - stacked);
      if (!(pixels >= kThinnestPixels)) continue;  // NaN too
      PushRect(shapes, screenHeight, x, bottom - stacked - pixels, kBarWidth, pixels,
               kParts[part].colour, 1.0f);
      stacked += pixels;
    }
    // A white tick marks the whole frame's wall time. It can stand above the stacked parts when
    // time went outside the listed phases.
    const float frameTop = std::min(frame.frameMs * perMs, height);
    if (frameTop >= 1.0f)
      PushRect(shapes, screenHeight, x, bottom - frameTop, kBarWidth, 1.0f, white, 1.0f);
  }
}

void FrameProfilerC::QueueNumbers(TextDrawC& texts, int screenWidth, int screenHeight,
                                  const MemoryInUseC& memory) const {
  const ProfilerBoxC box = Box(screenWidth, screenHeight);
  const int left = box.left + box.width + kMargin;
  const int right = std::max(left + 1, screenWidth - kMargin);
  int top = box.top;
  const float white[3] = {1.0f, 1.0f, 1.0f};
  // With no frame kept yet, a default-constructed frame is shown, and fps is 0 whenever the frame
  // time is not positive, so there is never a division by zero.
  const ProfiledFrameC newest = count_ > 0 ? Frame(count_ - 1) : ProfiledFrameC{};
  const float fps = newest.frameMs > 0.0f ? 1000.0f / newest.frameMs : 0.0f;
  char heading[64];
  std::snprintf(heading, sizeof heading, "frame %.2f ms (%.0f fps)  F8 hides",
                static_cast<double>(newest.frameMs), static_cast<double>(fps));
  PushLine(texts, heading, left, top, right, white);
  top += kLineHeight;
  // Parts are listed from last to first, so the text reads top to bottom in the same order as the
  // bar, whose first part sits at the bottom.
  for (int part = kProfiledPartCount - 1; part >= 0; --part, top += kLineHeight)
    PushLine(texts, std::string(kParts[part].label) + " " + Milliseconds(newest.ms[part]), left,
             top, right, kParts[part].colour);
  char memoryLine[96];
  std::snprintf(memoryLine, sizeof memoryLine, "heap %.1f MB, resident %.1f MB", memory.heapMB,
                memory.residentMB);
  PushLine(texts, memoryLine, left, top, right, white);
}

void SetFrameProfilerEnabled(bool on) {
  ProfilerStateC& state = State();
  state.enabled = on;
  // Turning the profiler off also hides it, so turning it on again starts hidden.
  if (!on) state.shown = false;
}

bool GetFrameProfilerEnabled() { return State().enabled; }
bool GetFrameProfilerShown() { return State().shown; }

void SetFrameProfilerShown(bool shown) {
  ProfilerStateC& state = State();
  state.shown = shown;
  // A shown profiler starts from this frame: the frames it did not watch have no figures.
  state.profiler.Clear();
}
FrameProfilerC& GetFrameProfiler() { return State().profiler; }

ProfiledFrameC ProfiledFrameOf(const FramePhaseSpanC& span) {
  ProfiledFrameC frame;
  for (int i = 0; i < kProfiledPartCount; ++i)
    frame.ms[i] = static_cast<float>(span.Of(kParts[i].phase)) * 1e-6f;
  frame.frameMs = static_cast<float>(span.wallNanoseconds) * 1e-6f;
  return frame;
}

void EndProfiledFrame(InputDriverC& input, const FramePhaseSpanC* frame) {
  ProfilerStateC& state = State();
  if (!state.enabled) return;
  if (input.WasKeyPressed(kProfilerKey)) {
    // The frame that toggles the display is not recorded: SetFrameProfilerShown clears the history
    // and the return skips AddFrame.
    SetFrameProfilerShown(!state.shown);
    return;
  }
  if (state.shown && frame != nullptr) state.profiler.AddFrame(ProfiledFrameOf(*frame));
}

void DrawFrameProfiler(GraphicsDevC& device, int screenWidth, int screenHeight) {
  ProfilerStateC& state = State();
  if (!state.shown || screenWidth <= 0 || screenHeight <= 0) return;
  RenderResourcesC& r = GetRenderResources();
  // Nothing is drawn before the render pipeline exists, because the Debug program and the quad
  // mesh come from it.
  if (!r.pipelineCreated) return;
  device.SetBackBufferTarget();
  state.profiler.QueueBars(state.shapes, screenWidth, screenHeight);
  RenderDebugShapes(ScreenCamera(screenWidth, screenHeight), state.shapes, r.GetProgram("Debug"),
                    device, r.debugQuadMesh);
  ClearDebugShapes(state.shapes);  // a pass that ended early leaves the rest
  // The numbers are drawn after the bars so the text lands on top of the bars and the backdrop;
  // memory is read fresh on each frame that is drawn.
  state.profiler.QueueNumbers(state.texts, screenWidth, screenHeight, ReadMemoryInUse());
  GetScreenText().DrawQueue(device, state.texts);
}
