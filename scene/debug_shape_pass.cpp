// Debug-shape drawing.

#include "scene/debug_shape_pass.h"

#include <cmath>

#include "foundation/frustum.h"
#include "foundation/streams.h"
#include "graphics/texture_database.h"
#include "scene/render_resources.h"
#include "scene/render_values_internal.h"

void RenderDebugShapes(CameraC& camera, DebugShapeQueueC& queue, const RefC<GpuProgramC>& programRef,
                       GraphicsDevC& device, const RefC<MeshC>& quadMesh) {
  GpuProgramC* program = programRef.Get();
  if (program == nullptr) return;
  const RenderResourcesC& r = GetRenderResources();
  camera.UpdateView();
  camera.UpdatePerspectiveProjection();
  auto view = program->GetMatrixHandle("View");
  auto projection = program->GetMatrixHandle("Projection");
  program->GetVector4Handle("testColor");
  auto norm2D = program->GetSamplerHandle("norm2D");
  auto frameMinMax = program->GetVector4Handle("frameMinMax");
  auto pivotOffset = program->GetVector4Handle("pivotOffset");
  auto spritePos = program->GetVector4Handle("spritePos");
  auto spriteRot = program->GetScalarHandle("spriteRot");
  program->GetScalarHandle("spriteOpacity");
  auto spriteScale = program->GetVector4Handle("spriteScale");
  program->GetScalarHandle("spriteDepth");
  program->GetScalarHandle("texSizeX");
  program->GetScalarHandle("texSizeY");
  auto toneMap = program->GetVector4Handle("toneMap");
  auto eyePos = program->GetVector4Handle("eyePos");

  SetHandle(eyePos, EyePosition(camera));
  SetHandle(pivotOffset, MakeVector4(0, 0, 0, 0));
  SetHandle(frameMinMax, MakeVector4(0, 0, 0, 0));
  SetHandle(view, camera.GetView());
  SetHandle(projection, camera.GetProjection());
  FrustumPlanes planes;
  CameraC::ExtractFrustumPlanes(planes, camera.GetView(), camera.GetProjection());

  EnsureTextureDatabase();
  TextureHandleC white = gTextureDatabase->GetTexture(kWhiteTextureFile);
  if (white.IsValid()) SetHandle(norm2D, RefC<PixelBufferC>(white->Get()));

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
      case kDebugCircle: {
        const auto& c = static_cast<const DebugCircleC&>(*shape);
        if (SphereOutsideFrustum(planes, c.x, c.y, 0, c.radius)) break;
        SetHandle(spriteScale, MakeVector4(2 * c.radius, 2 * c.radius, 1, 1));
        SetHandle(spriteRot, 0.0f);
        SetHandle(pivotOffset, MakeVector4(0, 0, 0, 0));
        SetHandle(spritePos, MakeVector4(c.x, c.y, 0, 1));
        SetHandle(toneMap, colour);
        device.Draw(DrawCallC(r.circleMesh, programRef));
        break;
      }
      case kDebugLine: {
        const auto& l = static_cast<const DebugLineC&>(*shape);
        const float dx = l.x1 - l.x0, dy = l.y1 - l.y0;
        const float length = std::sqrt(dx * dx + dy * dy);
        if (SphereOutsideFrustum(planes, (l.x0 + l.x1) / 2, (l.y0 + l.y1) / 2, 0, length / 2)) break;
        const float angle = (dx == 0.0f && dy == 0.0f) ? 0.0f : std::atan2(dy, dx);
        SetHandle(pivotOffset, MakeVector4(0.5f, 0, 0, 0));
        SetHandle(spritePos, MakeVector4(l.x0, l.y0, 0, 0));
        SetHandle(spriteRot, angle);
        SetHandle(spriteScale, MakeVector4(length, 1, 1, 1));
        SetHandle(toneMap, colour);
        DrawCallC call(r.lineMesh, programRef);
        call.topology = kDrawLines;
        device.Draw(call);
        break;
      }
      case kDebugQuad: {
        const auto& q = static_cast<const DebugQuadC&>(*shape);
        const float radius = std::sqrt(q.width * q.width + q.height * q.height + 1.0f);
        if (SphereOutsideFrustum(planes, q.x, q.y, 0, radius)) break;
        SetHandle(spriteRot, q.rotation);
        SetHandle(spritePos, MakeVector4(q.x, q.y, 0, 1));
        SetHandle(pivotOffset, MakeVector4(q.pivotX, q.pivotY, 0, 0));
        SetHandle(spriteScale, MakeVector4(q.width, q.height, 1, 1));
        SetHandle(toneMap, colour);
        device.Draw(DrawCallC(quadMesh, programRef));
        break;
      }
      default:
        break;
    }
    SetHandle(toneMap, MakeVector4(1, 1, 1, 1));
  }
  ClearDebugShapes(queue);
}
