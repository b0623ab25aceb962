// Projection shapes: bounds, opacity, query circles, shadow wedges and shadow quads against
// hand-computed corners, and how much of a shape a wedge covers.

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/config.h"
#include "scene/light_space_object.h"
#include "scene/projection_shape.h"
#include "tests/support/report_text.h"
#include "tests/support/test_support.h"

using vptest::StdoutCapture;

namespace {

// A 2 x 2 box occluder centred at (x, y).
LightSpaceObjectC Box(float x, float y) {
  // Only the 2 x 2 outline is added, with zero offsets, so AddBoxToInternal prints no offset
  // warning; the transform then places the centre at (x, y) with unit scale and no rotation.
  LightSpaceObjectC box(1, {1, 0});
  box.AddBoxToInternal(2.0f, 2.0f, 0.0f, 0.0f);
  box.SetTransform(Vector2{x, y}, 0.0f, 1.0f, 1.0f);
  return box;
}

LightSpaceObjectC Circle(float x, float y, float radius) {
  LightSpaceObjectC circle(2, {2, 0});
  // Gives the object query geometry but no outline, which NoOutlineMeansNoVolumeNoGeometry relies
  // on to hit the no-outline error path.
  circle.SetQueryCircle(radius);
  circle.SetTransform(Vector2{x, y}, 0.0f, 1.0f, 1.0f);
  return circle;
}

void ExpectPoint(const Vector2& got, float x, float y) {
  // A 1e-4 tolerance absorbs float rounding in the projected corners, such as the 500 / sqrt(82)
  // factor below.
  EXPECT_NEAR(got.x, x, 1e-4f);
  EXPECT_NEAR(got.y, y, 1e-4f);
}

TEST(ProjectionShape, BoundingRadiusCoversScaledOutlineAndQueryCircle) {
  LightSpaceObjectC empty(1, {});
  // An object with no outline still reports a radius: 1 times the length sqrt(2) of the default
  // (1, 1) scale.
  EXPECT_FLOAT_EQ(empty.GetBoundingRadius(), std::sqrt(2.0f));  // no outline: radius 1, scaled

  LightSpaceObjectC box = Box(0.0f, 0.0f);
  box.SetTransform(Vector2{}, 0.0f, 3.0f, 4.0f);
  // Expected value: the box corner distance sqrt(2) times the length 5 of the scale vector (3, 4).
  EXPECT_FLOAT_EQ(box.GetBoundingRadius(), 5.0f * std::sqrt(2.0f));
  box.AddQueryCircle(20.0f);
  // The query circle of 20 exceeds 5 * sqrt(2), about 7.07, so the larger of the two is reported.
  EXPECT_FLOAT_EQ(box.GetBoundingRadius(), 20.0f);
}

TEST(ProjectionShape, QueryCirclesAddUpAndTheLastRadiusWins) {
  ProjectionShapeC shape(1, {});
  shape.AddQueryCircle(1.0f);
  shape.AddQueryCircle(2.0f);
  EXPECT_FLOAT_EQ(shape.GetQueryRadius(), 2.0f);
  // The areas of both circles are summed: pi * 1^2 + pi * 2^2 = 5 pi, while GetQueryRadius keeps
  // only the last radius.
  EXPECT_FLOAT_EQ(shape.GetTotalQueryArea(), 5.0f * 3.1415927f);
  EXPECT_TRUE(shape.HasQueryGeometry());
  EXPECT_FALSE(shape.HasOutline());
}

TEST(ProjectionShape, OpacityOutsideUnitIsRefused) {
  ProjectionShapeC shape(1, {});
  shape.SetOpacity(0.25f);
  StdoutCapture out;
  shape.SetOpacity(1.5f);
  // The refused value leaves the earlier 0.25 in place, and the message is printed rather than
  // thrown.
  EXPECT_EQ(shape.GetOpacity(), 0.25f);
  EXPECT_EQ(out.Text(),
            vptest::CheckedOnly(vptest::ErrorText(
                "ProjectionShapeC::SetOpacity",
                " opacity in ProjectionShapeC must be between 0 and 1. Value was: 1.5")));
}

TEST(ProjectionShape, LayerBitsPastTheSetAreRangeErrors) {
  ProjectionShapeC shape(1, {});
  shape.DisableShadowLayer(31);
  EXPECT_THROW(shape.EnableShadowLayer(32), std::out_of_range);
  EXPECT_THROW(shape.EnableStencilLayer(8), std::out_of_range);
  // Disabling bit 31 leaves 31 bits set, so every shadow bit starts enabled, and the throwing
  // calls change neither set; stencil layers start empty.
  EXPECT_EQ(shape.GetShadowLayers().count(), 31u);
  EXPECT_TRUE(shape.GetStencilLayers().none());
}

TEST(ProjectionShape, GroupsInteractUnlessBothShareANonZeroGroup) {
  ProjectionShapeC shape(1, {});
  // Group 0 on this shape interacts with everything; after SetGroup(4) only a matching non-zero
  // group is excluded, and group 0 still interacts.
  EXPECT_TRUE(shape.InteractsWithGroup(4));
  shape.SetGroup(4);
  EXPECT_FALSE(shape.InteractsWithGroup(4));
  EXPECT_TRUE(shape.InteractsWithGroup(5));
  EXPECT_TRUE(shape.InteractsWithGroup(0));
}

TEST(ProjectionShape, BoxOffsetsWarnButStillAddTheBox) {
  struct Case {
    const char* name;
    bool minMax;
    float a, b, c, d;
    bool warns;
  };
  // Offset cases warn when (c, d) is non-zero; corner cases warn when the corners' midpoint is off
  // the origin, which is zero for the symmetric pair and (1, 0) for the shifted one.
  const Case cases[] = {
      {"centred", false, 2.0f, 2.0f, 0.0f, 0.0f, false},
      {"offset", false, 2.0f, 2.0f, 1.0f, 0.0f, true},
      {"symmetric corners", true, -1.0f, -2.0f, 1.0f, 2.0f, false},
      {"shifted corners", true, 0.0f, -1.0f, 2.0f, 1.0f, true},
  };
  const std::string warning = vptest::CheckedOnly(
      "WARNING: offset for collision geometry is not yet implemented in: "
      "LightSpaceObjectC::AddBoxToInternal\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LightSpaceObjectC object(1, {});
    StdoutCapture out;
    if (c.minMax) {
      object.AddBoxToInternalMinMax(c.a, c.b, c.c, c.d);
    } else {
      object.AddBoxToInternal(c.a, c.b, c.c, c.d);
    }
    // Every case, warning or not, still produces a four-edge outline.
    EXPECT_EQ(object.GetOutline().edges.size(), 4u);
    EXPECT_EQ(out.Text(), c.warns ? warning : "");
  }
}

TEST(ProjectionShape, VolumeOfASquareBeforeAPointLight) {
  const LightSpaceObjectC box = Box(10.0f, 0.0f);
  ProjectionCornersC corners;
  box.GenerateProjectionVolume(corners, {0.0f, 0.0f, 0.0f, 1.0f});
  const auto& p = corners.points;
  // Each far corner lies 500 units beyond its silhouette corner along the unit light direction;
  // for (9, 1) that direction is (9, 1) / sqrt(82), which gives (9 + 9 * far, 1 + far).
  const float far = 500.0f / std::sqrt(82.0f);
  // The first two points are the silhouette corners facing the light at the origin, and the last
  // two are their extrusions in reverse order, which closes the wedge.
  ExpectPoint({p[0].x, p[0].y}, 9.0f, -1.0f);
  ExpectPoint({p[1].x, p[1].y}, 9.0f, 1.0f);
  ExpectPoint({p[2].x, p[2].y}, 9.0f + 9.0f * far, 1.0f + far);
  ExpectPoint({p[3].x, p[3].y}, 9.0f + 9.0f * far, -1.0f - far);
}

TEST(ProjectionShape, ShadowQuadsOfASquareLitFromBelowLeft) {
  // The light sees the bottom and left sides; each becomes one quad from the side out to
  // side + range * (side - light).
  LightSpaceObjectC box = Box(10.0f, 10.0f);
  box.EnableStencilLayer(0);
  // Enabling stencil layers 0 and 3 should give a stencil word of 1 + 8 = 9 on every vertex.
  box.EnableStencilLayer(3);
  ShadowGeometryC geometry;
  geometry.vertices.push_back({7.0f, 7.0f});  // stale content is cleared
  box.GenerateProjectionGeometry(geometry, {0.0f, 0.0f, 0.0f, 1.0f}, 0.0f, 10.0f);

  // With range 10, the bottom side (9, 9)-(11, 9) extends to (9, 9) + 10 * (9, 9) = (99, 99) and
  // (11, 9) + 10 * (11, 9) = (121, 99); the left side gives (99, 121) the same way.
  const std::vector<Vector2> want = {{9, 9},  {99, 99},  {121, 99}, {11, 9},
                                     {9, 11}, {99, 121}, {99, 99},  {9, 9}};
  ASSERT_EQ(geometry.vertices.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    ExpectPoint(geometry.vertices[i], want[i].x, want[i].y);
  }
  // Each quad is two triangles over its own four vertices, so the second quad's indices are offset
  // by 4.
  EXPECT_EQ(geometry.indices, (std::vector<uint32_t>{0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}));
  EXPECT_EQ(geometry.weights, std::vector<float>(8, 1.0f));
  EXPECT_EQ(geometry.stencilWords, std::vector<uint32_t>(8, 9u));
  for (uint32_t index : geometry.indices) EXPECT_LT(index, geometry.vertices.size());
}

TEST(ProjectionShape, NoOutlineMeansNoVolumeNoGeometry) {
  const LightSpaceObjectC circle = Circle(0.0f, 0.0f, 1.0f);
  ProjectionCornersC corners;
  // Sentinel values show that the corners are left untouched when there is no outline.
  corners.points[0] = {5.0f, 5.0f, 5.0f, 5.0f};
  ShadowGeometryC geometry;
  geometry.indices.push_back(3);
  StdoutCapture out;
  circle.GenerateProjectionVolume(corners, {});
  circle.GenerateProjectionGeometry(geometry, {}, 0.0f, 10.0f);
  EXPECT_EQ(corners.points[0], (Vector4{5.0f, 5.0f, 5.0f, 5.0f}));
  // The pre-filled index is gone even though generation fails, so the geometry is cleared before
  // the outline check.
  EXPECT_TRUE(geometry.indices.empty());
  EXPECT_EQ(out.Text(),
            vptest::CheckedOnly(
                vptest::ErrorText("ProjectionShapeC::GenerateProjectionVolume",
                                  " cannot generate projection volume from a shape with no "
                                  "projection outline!") +
                vptest::ErrorText("ProjectionShapeC::GenerateProjectionGeometry",
                                  " cannot generate projection geometry from a shape with no "
                                  "projection outline!")));
}

TEST(ProjectionShape, AreaOfAQueryCircleInsideAShadowWedge) {
  ProjectionCornersC wedge;
  Box(10.0f, 0.0f).GenerateProjectionVolume(wedge, {0.0f, 0.0f, 0.0f, 1.0f});
  // The upper side line runs through (20, 20/9).
  struct Case {
    const char* name;
    float x, y;
    float want;
  };
  const Case cases[] = {
      {"wholly inside", 20.0f, 0.0f, 1.0f},
      {"centred on a side line", 20.0f, 20.0f / 9.0f, 0.5f},
      {"beside the wedge", 20.0f, 10.0f, 0.0f},
      {"between light and occluder", 5.0f, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(Circle(c.x, c.y, 1.0f).GetNormalizedAreaContainedInVolume(wedge), c.want, 2e-3f);
  }

  StdoutCapture out;
  // A box has an outline but no query shape, so the call reports an error and returns 0.
  EXPECT_EQ(Box(20.0f, 0.0f).GetNormalizedAreaContainedInVolume(wedge), 0.0f);
  EXPECT_EQ(out.Text(),
            vptest::CheckedOnly(vptest::ErrorText(
                "ProjectionShapeC::GetNormalizedAreaContainedInVolume",
                " ProjectionShapeC::GetNormalizedAreaContainedInVolume() was called on a "
                "Projection shape containing no query shape!")));
}

TEST(LightSpaceObject, TransformMovesTheHashEntityAndMarksChanges) {
  SpatialHashC hash(1, "lightHash");
  hash.Create(-100.0f, -100.0f, 100.0f, 100.0f, 4, 4);
  LightSpaceObjectC object(1, {});
  object.AddBoxToInternal(4.0f, 2.0f, 0.0f, 0.0f);
  // The entity is created at the origin with radius 1, and hash.Update clears its changed flag
  // before the transform is tested.
  object.SetHashHandle(hash.CreateEntity(1.0f, 0.0f, 0.0f, 1, 0));
  hash.Update();
  const SpatialEntityC& entity = hash.GetEntities()[0];
  EXPECT_FALSE(entity.changed);

  object.SetTransform(Vector2{5.0f, 6.0f}, 0.0f, 2.0f, 1.0f);
  // SetTransform writes position and radius straight into the hash entity that the handle refers
  // to.
  EXPECT_EQ(entity.x, 5.0f);
  EXPECT_EQ(entity.y, 6.0f);
  EXPECT_EQ(entity.radius, 8.0f);  // scale x times the outline's full width
  EXPECT_TRUE(entity.changed);
  hash.Update();
  object.SetTransform(Vector2{5.0f, 6.0f}, 0.0f, 2.0f, 1.0f);
  // Re-applying an identical transform leaves the entity unmarked, so changes are detected by
  // comparison.
  EXPECT_FALSE(entity.changed);  // nothing differs
  object.SetQueryCircle(30.0f);
  // A new query circle marks the entity at once, but the radius grows to 30 only after
  // SetTransform() recomputes it.
  EXPECT_TRUE(entity.changed);
  object.SetTransform();
  EXPECT_EQ(entity.radius, 30.0f);

  StdoutCapture out;
  object.Release();
  EXPECT_FALSE(object.IsAlive());
  // Release warns when the hash handle is still valid; the handle stays readable afterwards, so
  // the entity is deleted from the hash here.
  EXPECT_EQ(out.Text(), vptest::CheckedOnly("WARNING: spatial hash handle for ProjectionShapeC was "
                                            "valid upon releasing the object! Potential memory "
                                            "leak!\n"));
  hash.DeleteEntity(object.HashHandle());
}

}  // namespace
