#pragma once
// The main loop and one frame step. Everything runs on the main thread; each area's workers run
// only while the frame step presents.

#include "scene/camera.h"

class GraphicsDevC;

// Main-thread seconds of one frame by phase: in CPU time, render submission (the screen pass and
// the area's frame), the script phase (the world's update) and the worker phase (releasing the
// areas' workers and waiting for them); in wall time, the present with its wait.
struct FramePhaseCpuC {
  double render = 0.0;
  double script = 0.0;
  double workers = 0.0;
  double present = 0.0;
};
// Called after every frame the loop runs, with that frame's phases; null (the default) for none.
// Benchmarks read the main thread's cost through it.
using FramePhaseObserverT = void (*)(const FramePhaseCpuC& phases);
void SetFramePhaseObserver(FramePhaseObserverT observer);

// Runs until the window closes, a script asks for shut-down, the frame limit is reached or ESC
// is down.
void RunMainLoop(GraphicsDevC* device);
// Resets the master area's camera and puts the cursor's point on the z = 0 plane into the
// input driver.
void UpdateEditorCamera(CameraC& camera);
// One running pass of the loop: the editor camera, the screen pass, the frame step, the frame
// counter.
void RunFrame(GraphicsDevC* device);
// One frame: render, advance the world, worker phase around the present, textures, timer.
void StepFrame(GraphicsDevC* device);
// The frame time the step uses: the timer's seconds up to 0.9, else 0.
double FrameTimeFromElapsed(double elapsed);
