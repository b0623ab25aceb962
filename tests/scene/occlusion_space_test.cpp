// Projection and occlusion spaces: cone tests, shape membership, lazy rebuilding of shadow data,
// culling against a quad, occlusion and intensity.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/config.h"
#include "scene/light_space_object.h"
#include "scene/occlusion_space.h"
#include "tests/support/report_text.h"
#include "tests/support/test_support.h"

using vptest::StdoutCapture;

namespace {

// Wraps the address of a shape that lives on the test's stack, so each shape must outlive the
// space that holds it.
RefC<ProjectionShapeC> Ref(ProjectionShapeC& shape) { return RefC<ProjectionShapeC>(&shape); }

// A 2 by 2 box outline centred on (x, y) with host {id, 0} and no query circle, so it casts
// shadows but receives no occlusion of its own.
LightSpaceObjectC Box(uint32_t id, float x, float y, float opacity = 1.0f) {
  LightSpaceObjectC box(id, {id, 0});
  box.AddBoxToInternal(2.0f, 2.0f, 0.0f, 0.0f);
  box.SetOpacity(opacity);
  box.SetTransform(Vector2{x, y}, 0.0f, 1.0f, 1.0f);
  return box;
}

// A query circle only, with no outline, so it can be occluded but casts no shadow geometry.
LightSpaceObjectC Circle(uint32_t id, float x, float y, float radius = 1.0f) {
  LightSpaceObjectC circle(id, {id, 7});
  circle.SetQueryCircle(radius);
  circle.SetTransform(Vector2{x, y}, 0.0f, 1.0f, 1.0f);
  return circle;
}

// With the default range of 100, the intensity checks below read 1 - distance / 100: 0.8 at 20 and
// 0.5 at 50.
OcclusionSpaceC LightAtOrigin(float range = 100.0f) {
  OcclusionSpaceC space(50, {9, 3});
  space.SetRange(range);
  return space;
}

TEST(ProjectionSpace, ArcRangeIsClampedAndConesEndJustShortOfPi) {
  struct Case {
    float arc;
    float stored;
    bool cone;
  };
  // Arcs above pi are clamped to pi. The cone cut-off lies between the float nearest 3.09159265,
  // which is still a cone, and 3.0916, which is not.
  const Case cases[] = {
      {4.0f, 3.1415927f, false},
      {3.0916f, 3.0916f, false},
      {3.09f, 3.09f, true},
      // The float nearest 3.09159265 lies below that double.
      {3.09159265f, 3.09159265f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arc);
    OcclusionSpaceC space = LightAtOrigin();
    // The space is marked up to date first, so the dirty and needs-update flags checked below can
    // only come from SetArcRange.
    space.MarkUpToDate();
    space.SetArcRange(c.arc);
    EXPECT_EQ(space.GetArcRange(), c.stored);
    EXPECT_EQ(space.IsCone(), c.cone);
    EXPECT_TRUE(space.IsDirty());
    EXPECT_TRUE(space.NeedsUpdate());
  }
}

// Setting range, angle and position to the values they already hold leaves the space clean.
TEST(ProjectionSpace, SettersMarkDirtyOnlyOnChange) {
  OcclusionSpaceC space = LightAtOrigin();
  space.UpdateProjections();
  space.MarkUpToDate();
  space.SetRange(100.0f);
  space.SetAngle(0.0f);
  space.SetPosition({0.0f, 0.0f, 0.0f, 1.0f});
  EXPECT_FALSE(space.IsDirty());
  EXPECT_FALSE(space.NeedsUpdate());

  space.SetPosition({1.0f, 0.0f, 0.0f, 1.0f});
  EXPECT_TRUE(space.IsDirty());
  EXPECT_TRUE(space.NeedsUpdate());  // moved since marked up to date
  // A move sets dirty and needs-update but keeps IsUpToDate true, whereas the angle change below
  // clears it.
  EXPECT_TRUE(space.IsUpToDate());
  space.MarkUpToDate();
  space.SetAngle(1.0f);
  EXPECT_FALSE(space.IsUpToDate());
}

// With a half-angle of 0.5, a radius-1 circle at distance 10 has an angular half-width h =
// asin(0.1), about 0.1002. The rows match a factor that falls linearly from 1 at 0.5 - h to 0 at
// 0.5 + h: 0.5 at the edge and 0.25 at h / 2 beyond it.
TEST(ProjectionSpace, ConeFactorAcrossTheConeEdge) {
  OcclusionSpaceC space = LightAtOrigin();
  space.SetArcRange(0.5f);
  const float h = std::asin(0.1f);  // a circle of radius 1 at distance 10
  auto at = [](float angle, float distance) {
    return Vector2{distance * std::cos(angle), distance * std::sin(angle)};
  };
  struct Case {
    const char* name;
    Vector2 point;
    float radius;
    float want;
  };
  // A zero radius at the light, or a light inside the circle (distance 0.5 against radius 1),
  // gives 1 whatever the angle.
  const Case cases[] = {
      {"on the axis", at(0.0f, 10.0f), 1.0f, 1.0f},
      {"centre on the edge", at(0.5f, 10.0f), 1.0f, 0.5f},
      {"half way out", at(0.5f + h * 0.5f, 10.0f), 1.0f, 0.25f},
      {"wholly outside", at(0.5f + h + 0.01f, 10.0f), 1.0f, 0.0f},
      {"behind the light", at(3.0f, 10.0f), 1.0f, 0.0f},
      {"at the light", {0.0f, 0.0f}, 0.0f, 1.0f},
      {"light inside the circle", at(2.0f, 0.5f), 1.0f, 1.0f},
      {"a point inside the cone", at(0.4f, 10.0f), 0.0f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(space.GetConeFactor(c.point, c.radius), c.want, 1e-4f);
  }
  // At an arc of pi the light is not a cone, and even a circle behind it gets the full factor.
  space.SetArcRange(3.1415927f);
  EXPECT_EQ(space.GetConeFactor(at(3.0f, 10.0f), 1.0f), 1.0f);
}

// Add returns the slot index. A shape already present, or a null reference, gives -1 and leaves
// the count unchanged.
TEST(ProjectionSpace, AddingTwiceFailsAndRemovalFreesTheSlotForReuse) {
  OcclusionSpaceC space = LightAtOrigin();
  LightSpaceObjectC a = Box(1, 10.0f, 0.0f);
  LightSpaceObjectC b = Box(2, 20.0f, 0.0f);
  EXPECT_EQ(space.AddProjectionShape(Ref(a)), 0);
  EXPECT_EQ(space.AddProjectionShape(Ref(b)), 1);
  {
    // The failed adds print messages; they are captured so they stay out of the test log, and the
    // text is not checked.
    StdoutCapture out;
    EXPECT_EQ(space.AddProjectionShape(Ref(a)), -1);
    EXPECT_EQ(space.AddProjectionShape(RefC<ProjectionShapeC>()), -1);
  }
  EXPECT_EQ(space.GetShapeCount(), 2);

  space.UpdateProjections();
  space.MarkUpToDate();
  space.RemoveProjectionShape(Ref(a));
  EXPECT_EQ(space.GetShapeCount(), 1);
  EXPECT_TRUE(space.IsDirty());
  EXPECT_FALSE(space.IsUpToDate());
  EXPECT_TRUE(space.GetGeometry(0).vertices.empty());  // the slot's data went with it

  StdoutCapture out;
  // Removing a shape that is no longer present changes nothing and prints the error checked below.
  space.RemoveProjectionShape(Ref(a));
  EXPECT_EQ(space.GetShapeCount(), 1);
  EXPECT_NE(out.Text().find(vptest::CheckedOnly(vptest::ErrorText(
                "ProjectionSpaceC::RemoveProjectionShape",
                " removal was unsucessful in call to ProjectionSpaceC::RemoveProjectionShape() "
                "shape index was: 1"))),
            std::string::npos);
  LightSpaceObjectC c = Circle(3, 30.0f, 0.0f);
  // The slot freed by the removal is handed out again, so the new circle gets 0 rather than 2.
  EXPECT_EQ(space.AddProjectionShape(Ref(c)), 0);
}

// Only shapes that moved get fresh geometry, unless the space itself changed; box a keeps its 4
// vertices until the light moves.
TEST(ProjectionSpace, RebuildsOnlyWhatMovedUnlessTheSpaceChanged) {
  OcclusionSpaceC space = LightAtOrigin(10.0f);
  LightSpaceObjectC a = Box(1, 10.0f, 0.0f);
  LightSpaceObjectC b = Box(2, 0.0f, 10.0f);
  space.AddProjectionShape(Ref(a));
  space.AddProjectionShape(Ref(b));
  space.UpdateProjections();
  ASSERT_EQ(space.GetGeometry(0).vertices.size(), 4u);

  // A new edge on a shape that did not move is not seen until the shape or the space moves.
  a.AddTriangle({-1.0f, 3.0f}, {-2.0f, 3.0f}, {-2.0f, 4.0f});
  b.SetTransform(Vector2{0.0f, 12.0f}, 0.0f, 1.0f, 1.0f);
  space.UpdateProjections();
  EXPECT_EQ(space.GetGeometry(0).vertices.size(), 4u);
  // b now sits at y 12, and its first vertex is on the box's lower edge, 12 - 1 = 11.
  EXPECT_FLOAT_EQ(space.GetGeometry(1).vertices[0].y, 11.0f);

  // Moving the space makes every shape rebuild, so a's added triangle now appears in its geometry.
  space.SetPosition({0.0f, -1.0f, 0.0f, 1.0f});
  space.UpdateProjections();
  EXPECT_GT(space.GetGeometry(0).vertices.size(), 4u);
  EXPECT_FALSE(space.IsDirty());
}

TEST(ProjectionSpace, ShapesOnOtherShadowLayersCastNothing) {
  OcclusionSpaceC space = LightAtOrigin();
  LightSpaceObjectC a = Box(1, 10.0f, 0.0f);
  a.DisableShadowLayer(0);
  space.AddProjectionShape(Ref(a));
  // Box a has lost layer 0 and the space keeps only layer 0, so they share no layer and a casts
  // nothing.
  for (unsigned bit = 1; bit < 32; ++bit) space.DisableShadowLayer(bit);
  space.UpdateProjections();
  EXPECT_TRUE(space.GetGeometry(0).vertices.empty());
  space.EnableShadowLayer(5);
  // The range change marks the space dirty, so the update rebuilds a even though a did not move; a
  // now shares layer 5 with the space.
  space.SetRange(50.0f);
  space.UpdateProjections();
  EXPECT_FALSE(space.GetGeometry(0).vertices.empty());
}

TEST(ProjectionSpace, CullShapesDropsShapesOutsideTheQuad) {
  OcclusionSpaceC space = LightAtOrigin();
  LightSpaceObjectC near = Box(1, 10.0f, 0.0f);
  LightSpaceObjectC touching = Circle(2, 15.0f, 0.0f, 5.0f);
  LightSpaceObjectC far = Box(3, 30.0f, 0.0f);
  LightSpaceObjectC farToo = Circle(4, 0.0f, -40.0f);
  for (auto* shape : {&near, &touching, &far, &farToo}) space.AddProjectionShape(Ref(*shape));

  // The quad spans x -10..10. The near box spans 9..11, the radius-5 circle at 15 reaches exactly
  // 10, which counts as touching, and the far box at 29..31 and the circle at y -40 lie outside.
  space.CullShapes(LightQuadC{0.0f, 0.0f, 0.0f, 20.0f, 20.0f});
  EXPECT_EQ(space.GetShapeCount(), 2);
  EXPECT_TRUE(space.HasShape(Ref(near)));
  EXPECT_TRUE(space.HasShape(Ref(touching)));
  EXPECT_FALSE(space.HasShape(Ref(far)));
  EXPECT_FALSE(space.HasShape(Ref(farToo)));
}

// Occlusion adds the opacities of the boxes in front of the target: 0.7 + 0.7 = 1.4 is capped to
// 1, and no boxes give 0.
TEST(OcclusionSpace, OcclusionIsWeightedByOpacityAndCappedAtOne) {
  struct Case {
    const char* name;
    std::vector<float> occluders;  // opacities of boxes at x = 10, 12, ...
    float want;
  };
  const Case cases[] = {
      {"one opaque", {1.0f}, 1.0f},
      {"half opaque", {0.5f}, 0.5f},
      {"two partly opaque", {0.7f, 0.7f}, 1.0f},
      {"none", {}, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OcclusionSpaceC space = LightAtOrigin();
    std::vector<LightSpaceObjectC> boxes;
    boxes.reserve(c.occluders.size());
    for (std::size_t i = 0; i < c.occluders.size(); ++i)
      boxes.push_back(Box(uint32_t(10 + i), 10.0f + 2.0f * float(i), 0.0f, c.occluders[i]));
    LightSpaceObjectC target = Circle(1, 40.0f, 0.0f);
    // The slot index returned here is the one GetOcclusion reads for the target.
    const int32_t slot = space.AddProjectionShape(Ref(target));
    for (auto& box : boxes) space.AddProjectionShape(Ref(box));
    space.UpdateProjections();
    space.ComputeOcclusion();
    EXPECT_NEAR(space.GetOcclusion(uint32_t(slot)), c.want, 1e-4f);
  }
}

// The test uses exact equality: the pass must give the very same float as the direct area measure,
// including at positions that only graze the wedge.
TEST(OcclusionSpace, OcclusionMatchesTheExactMeasureAllAroundTheWedge) {
  // The pass skips shapes that plainly lie outside a wedge; grazing ones must still count.
  LightSpaceObjectC box = Box(1, 10.0f, 0.0f);
  ProjectionCornersC wedge;
  // Builds the box's shadow wedge as seen from a light at the origin (w = 1).
  box.GenerateProjectionVolume(wedge, {0.0f, 0.0f, 0.0f, 1.0f});
  for (float x : {8.5f, 9.0f, 10.0f, 20.0f}) {
    // A step of 0.25 is exact in binary, so every y from -4 to 4 is hit with no drift.
    for (float y = -4.0f; y <= 4.0f; y += 0.25f) {
      SCOPED_TRACE(testing::Message() << x << ", " << y);
      OcclusionSpaceC space = LightAtOrigin();
      LightSpaceObjectC target = Circle(2, x, y, 0.75f);
      space.AddProjectionShape(Ref(box));
      space.AddProjectionShape(Ref(target));
      space.UpdateProjections();
      space.ComputeOcclusion();
      EXPECT_EQ(space.GetOcclusion(1), target.GetNormalizedAreaContainedInVolume(wedge));
    }
  }
}

// The box at 10 spans y -1..1, so its shadow at distance 50 spans y -5..5. That wholly covers both
// the circle at 20 and the radius-1 circle at 50.
TEST(OcclusionSpace, WhoGetsOcclusionAndIntensity) {
  OcclusionSpaceC space = LightAtOrigin();
  LightSpaceObjectC outlineOnly = Box(1, 10.0f, 0.0f);
  LightSpaceObjectC circleOnly = Circle(2, 20.0f, 0.0f);
  LightSpaceObjectC both = Box(3, 50.0f, 0.0f);
  both.SetQueryCircle(1.0f);
  for (auto* shape : {&outlineOnly, &circleOnly, &both}) space.AddProjectionShape(Ref(*shape));
  space.UpdateProjections();
  space.ComputeOcclusion();
  space.ComputeIntensity();

  // Without a query circle the box gets occlusion 0 and the full intensity 1.
  EXPECT_EQ(space.GetOcclusion(0), 0.0f);  // no query circle
  EXPECT_EQ(space.GetIntensity(0), 1.0f);
  EXPECT_NEAR(space.GetOcclusion(1), 1.0f, 1e-4f);
  EXPECT_NEAR(space.GetIntensity(1), 0.8f, 1e-6f);  // 20 of a 100 range
  EXPECT_NEAR(space.GetOcclusion(2), 1.0f, 1e-4f);  // far behind the first box
  EXPECT_NEAR(space.GetIntensity(2), 0.5f, 1e-6f);

  std::vector<const HostIdC*> hosts;
  // Only host 1 is returned: the box whose occlusion is 0, while the other two sit at 1.
  space.GetShapesWithinThreshold(hosts, 0.5f);
  ASSERT_EQ(hosts.size(), 1u);
  EXPECT_EQ(hosts[0]->uniqueId, 1u);

  // With logical casting off, recomputing gives the circle no occlusion at all.
  space.SetLogicalCasting(false);
  space.ComputeOcclusion();
  EXPECT_EQ(space.GetOcclusion(1), 0.0f);

  // Only shapes with an outline have projection geometry, returned in slot order, so slot 1 (the
  // bare circle) is skipped.
  std::vector<const ShadowGeometryC*> records;
  std::vector<float> opacities;
  space.GetProjectionGeometry(records, opacities);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0], &space.GetGeometry(0));
  EXPECT_EQ(records[1], &space.GetGeometry(2));
}

// With range 0, even a circle right at the light gets intensity 0.
TEST(OcclusionSpace, ZeroRangeComputesNoIntensity) {
  OcclusionSpaceC space = LightAtOrigin(0.0f);
  LightSpaceObjectC circle = Circle(1, 0.0f, 0.0f);
  space.AddProjectionShape(Ref(circle));
  space.ComputeIntensity();
  EXPECT_EQ(space.GetIntensity(0), 0.0f);
}

// The influence lists hold only shapes with a query circle, so the box is left out. Locking a
// second time fails until Unlock is called.
TEST(OcclusionSpace, InfluenceListsHoldQueryShapesAndLockUntilUnlocked) {
  OcclusionSpaceC space = LightAtOrigin();
  LightSpaceObjectC box = Box(1, 10.0f, 0.0f);
  LightSpaceObjectC circle = Circle(2, 20.0f, 0.0f);
  space.AddProjectionShape(Ref(box));
  space.AddProjectionShape(Ref(circle));
  space.UpdateProjections();
  space.ComputeOcclusion();
  space.ComputeIntensity();

  std::vector<RefC<ProjectionShapeC>> shapes;
  std::vector<float> occlusion, intensity;
  // Locking fills the three vectors in step: the circle, its occlusion of 1 and its intensity of
  // 0.8.
  space.LockOcclusionInfluence(shapes, occlusion, intensity);
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_EQ(shapes[0].GetPtr(), &circle);
  EXPECT_NEAR(occlusion[0], 1.0f, 1e-4f);
  EXPECT_NEAR(intensity[0], 0.8f, 1e-6f);
  {
    StdoutCapture out;
    std::vector<RefC<ProjectionShapeC>> second;
    // The second lock fails with the error below and leaves the output vector empty.
    space.LockOcclusionInfluence(second, occlusion, intensity);
    EXPECT_TRUE(second.empty());
    EXPECT_EQ(out.Text(), vptest::CheckedOnly(
                              vptest::ErrorText("OcclusionSpaceC::LockOcclusionInfluence",
                                                " cannot lock an already locked space in call to "
                                                "OcclusionSpaceC::LockOcclusionInfluence()")));
  }
  // Unlock clears the shape vector it is given and unlocks the space. Unlocking again only prints
  // an error.
  space.Unlock(shapes);
  EXPECT_TRUE(shapes.empty());
  EXPECT_FALSE(space.IsLocked());
  StdoutCapture out;
  space.Unlock(shapes);
  EXPECT_EQ(out.Text(), vptest::CheckedOnly(vptest::ErrorText(
                            "ProjectionSpaceC::Unlock",
                            " cannot unlock an unlocked projection space in call to "
                            "ProjectionSpaceC::Unlock()")));
}

}  // namespace
