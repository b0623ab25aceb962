// Debug-shape drawing: the last pass of every frame, so the shapes that scripts and the spaces
// queued (collision shapes, paths, event regions, lights) stand over the finished image.

#include "scene/debug_shape_pass.h"

#include <cmath>

#include "foundation/frustum.h"
#include "foundation/streams.h"
#include "graphics/texture_database.h"
#include "scene/render_resources.h"
#include "scene/render_values_internal.h"

namespace {

// The variables of the debug program that the shape drawers set.
struct ShapeHandlesC {
  RefC<GpuVector4HandleC> pivotOffset;
  RefC<GpuVector4HandleC> spritePos;
  RefC<GpuScalarHandleC> spriteRot;
  RefC<GpuVector4HandleC> spriteScale;
  RefC<GpuVector4HandleC> toneMap;
};

// What every shape drawer needs: the device, the program, the frustum to cull by and the handles.
struct ShapeDrawC {
  GraphicsDevC& device;
  const RefC<GpuProgramC>& program;
  const RefC<MeshC>& quadMesh;
  const FrustumPlanes& planes;
  const ShapeHandlesC& h;
};

// A filled circle: the circle mesh scaled to the diameter.
void DrawCircle(const ShapeDrawC& d, const DebugCircleC& c, const Vector4& colour) {
  if (SphereOutsideFrustum(d.planes, c.x, c.y, 0, c.radius)) return;
  SetHandle(d.h.spriteScale, MakeVector4(2 * c.radius, 2 * c.radius, 1, 1));
  SetHandle(d.h.spriteRot, 0.0f);
  SetHandle(d.h.pivotOffset, MakeVector4(0, 0, 0, 0));
  SetHandle(d.h.spritePos, MakeVector4(c.x, c.y, 0, 1));
  SetHandle(d.h.toneMap, colour);
  d.device.Draw(DrawCallC(GetRenderResources().circleMesh, d.program));
}

// A line: the unit line mesh from its start, turned to the end and stretched to the length.
void DrawLine(const ShapeDrawC& d, const DebugLineC& l, const Vector4& colour) {
  const float dx = l.x1 - l.x0, dy = l.y1 - l.y0;
  const float length = std::sqrt(dx * dx + dy * dy);
  if (SphereOutsideFrustum(d.planes, (l.x0 + l.x1) / 2, (l.y0 + l.y1) / 2, 0, length / 2)) return;
  const float angle = (dx == 0.0f && dy == 0.0f) ? 0.0f : std::atan2(dy, dx);
  SetHandle(d.h.pivotOffset, MakeVector4(0.5f, 0, 0, 0));
  SetHandle(d.h.spritePos, MakeVector4(l.x0, l.y0, 0, 0));
  SetHandle(d.h.spriteRot, angle);
  SetHandle(d.h.spriteScale, MakeVector4(length, 1, 1, 1));
  SetHandle(d.h.toneMap, colour);
  DrawCallC call(GetRenderResources().lineMesh, d.program);
  call.topology = kDrawLines;
  d.device.Draw(call);
}

// A rotated rectangle about its pivot, with the caller's quad mesh.
void DrawQuad(const ShapeDrawC& d, const DebugQuadC& q, const Vector4& colour) {
  const float radius = std::sqrt(q.width * q.width + q.height * q.height + 1.0f);
  if (SphereOutsideFrustum(d.planes, q.x, q.y, 0, radius)) return;
  SetHandle(d.h.spriteRot, q.rotation);
  SetHandle(d.h.spritePos, MakeVector4(q.x, q.y, 0, 1));
  SetHandle(d.h.pivotOffset, MakeVector4(q.pivotX, q.pivotY, 0, 0));
  SetHandle(d.h.spriteScale, MakeVector4(q.width, q.height, 1, 1));
  SetHandle(d.h.toneMap, colour);
  d.device.Draw(DrawCallC(d.quadMesh, d.program));
}

// Sets the values every shape shares and returns the handles the drawers set per shape.
ShapeHandlesC PrepareProgram(GpuProgramC& program, CameraC& camera) {
  camera.UpdateView();
  camera.UpdatePerspectiveProjection();
  // The variables of the debug shader that no drawer sets are looked up all the same: a lookup
  // reports a name the effect does not hold, so a shader file that lost one is reported on the
  // first frame instead of drawing wrongly without a word.
  program.GetVector4Handle("testColor");
  program.GetScalarHandle("spriteOpacity");
  program.GetScalarHandle("spriteDepth");
  program.GetScalarHandle("texSizeX");
  program.GetScalarHandle("texSizeY");
  ShapeHandlesC h{program.GetVector4Handle("pivotOffset"), program.GetVector4Handle("spritePos"),
                  program.GetScalarHandle("spriteRot"), program.GetVector4Handle("spriteScale"),
                  program.GetVector4Handle("toneMap")};
  SetHandle(program.GetVector4Handle("eyePos"), EyePosition(camera));
  SetHandle(h.pivotOffset, MakeVector4(0, 0, 0, 0));
  SetHandle(program.GetVector4Handle("frameMinMax"), MakeVector4(0, 0, 0, 0));
  SetHandle(program.GetMatrixHandle("View"), camera.GetView());
  SetHandle(program.GetMatrixHandle("Projection"), camera.GetProjection());
  const RefC<GpuSamplerHandleC> norm2D = program.GetSamplerHandle("norm2D");
  EnsureTextureDatabase();
  TextureHandleC white = gTextureDatabase->GetTexture(kWhiteTextureFile);
  if (white.IsValid()) SetHandle(norm2D, RefC<PixelBufferC>(white->Get()));
  return h;
}

}  // namespace

void RenderDebugShapes(CameraC& camera, DebugShapeQueueC& queue,
                       const RefC<GpuProgramC>& programRef, GraphicsDevC& device,
                       const RefC<MeshC>& quadMesh) {
  GpuProgramC* program = programRef.Get();
  if (program == nullptr) return;
  const ShapeHandlesC handles = PrepareProgram(*program, camera);
  FrustumPlanes planes;
  CameraC::ExtractFrustumPlanes(planes, camera.GetView(), camera.GetProjection());
  const ShapeDrawC draw{device, programRef, quadMesh, planes, handles};

  // Walks a copy, dropped before the queue deletes its shapes.
  for (const RefC<DebugShapeC>& entry : DebugShapeQueueC(queue)) {
    const DebugShapeC* shape = entry.Get();
    if (shape == nullptr) {
      ReportError(VP_METHOD("RenderDebugShapes"),
                  "ERROR while drawing debug shapes, got null pointer to shape");
      return;
    }
    const Vector4 colour = MakeVector4(shape->r, shape->g, shape->b, shape->a);
    switch (shape->kind) {
      case kDebugCircle: DrawCircle(draw, static_cast<const DebugCircleC&>(*shape), colour); break;
      case kDebugLine: DrawLine(draw, static_cast<const DebugLineC&>(*shape), colour); break;
      case kDebugQuad: DrawQuad(draw, static_cast<const DebugQuadC&>(*shape), colour); break;
      default: break;
    }
    SetHandle(handles.toneMap, MakeVector4(1, 1, 1, 1));
  }
  ClearDebugShapes(queue);
}
