/*
 * Checks the assertion reporter and the preconditions it guards. An error prints a three-line
 * report of message, failed condition and source, then aborts; a warning prints the same lines and
 * returns. A table of bad calls into body, shape, polygon and keyed-set code then checks that each
 * one aborts with its own message, condition text and file name, matched through the fixture's
 * AbortReport.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "physics/rigid/body.h"
#include "physics/rigid/keyed_set_internal.h"
#include "physics/rigid/report.h"
#include "physics/rigid/shape.h"
#include "rigid_fixtures.h"

namespace {

using rigidtest::AbortReport;

// The message is printf-formatted from the trailing arguments, so "Value %d is %s." becomes "Value
// 7 is small.".
TEST(RigidReport, ErrorPrintsThreeLinesAndAborts) {
  EXPECT_DEATH(rbReportAssertion(rbSeverityError, "x > 1", "lib/file.cpp", 42, "Value %d is %s.", 7,
                                 "small"),
               testing::HasSubstr("Aborting due to rigid-body error: Value 7 is small.\n"
                                  "\tFailed condition: x > 1\n"
                                  "\tSource:lib/file.cpp:42\n"));
}

TEST(RigidReport, WarningPrintsAndReturns) {
  // Stderr is captured so the whole warning text can be compared exactly, including its different
  // first-line prefix.
  testing::internal::CaptureStderr();
  rbReportAssertion(rbSeverityWarning, "ok", "f.cpp", 3, "careful");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Rigid-body warning: careful\n\tFailed condition: ok\n\tSource:f.cpp:3\n");
}

// Every precondition of these parts ends the process with its own condition text and message.
TEST(RigidReport, BrokenPreconditionsEndTheProcess) {
  // what names the case in the trace, action makes the bad call, and the other three fields are
  // the expected report.
  struct Case {
    const char* what;
    std::function<void()> action;
    const char* message;
    const char* condition;
    const char* file;
  };
  // These vertices wind counter-clockwise, which rbPolyShapeCreate rejects through rbPolyValidate.
  static const rbVec2 ccw[3] = {rbV(0, 0), rbV(1, 0), rbV(0, 1)};
  // NaN fails mass > 0.0f just as zero does. A box has 4 vertices, so both index 4 and index −1
  // are out of range.
  const Case cases[] = {
      {"zero mass", [] { rbBodyCreate(0.0, 1.0); }, "Mass must be positive and non-zero.",
       "mass > 0.0f", "body.cpp"},
      {"NaN mass", [] { rbBodyChangeMass(rbBodyCreate(1, 1), NAN); },
       "Mass must be positive and non-zero.", "mass > 0.0f", "body.cpp"},
      {"negative moment", [] { rbBodyCreate(1.0, -2.0); },
       "Moment of Inertia must be positive and non-zero.", "moment > 0.0f", "body.cpp"},
      {"radius of a box", [] { rbCircleShapeChangeRadius(rbBoxShapeCreate(nullptr, 1, 1), 2.0); },
       "Shape is not a circle shape.", "shape->klass == &rbCircleShapeClass", "shape.cpp"},
      {"radius read of a segment",
       [] { rbCircleShapeReadRadius(rbSegShapeCreate(nullptr, rbV(0, 0), rbV(1, 0), 0)); },
       "shape is not a rbCircleShape", "shape->klass == &rbCircleShapeClass", "shape.cpp"},
      {"vertex count of a circle",
       [] { rbPolyShapeGetNumVerts(rbCircleShapeCreate(nullptr, 1, rbV(0, 0))); },
       "Shape is not a poly shape.", "shape->klass == &polyClass", "poly_shape.cpp"},
      {"vertex past the end", [] { rbPolyShapeReadVert(rbBoxShapeCreate(nullptr, 1, 1), 4); },
       "Index out of range.", "0 <= idx && idx < rbPolyShapeGetNumVerts(shape)", "poly_shape.cpp"},
      {"negative vertex index", [] { rbPolyShapeReadVert(rbBoxShapeCreate(nullptr, 1, 1), -1); },
       "Index out of range.", "0 <= idx && idx < rbPolyShapeGetNumVerts(shape)", "poly_shape.cpp"},
      {"counter-clockwise triangle", [] { rbPolyShapeCreate(nullptr, ccw, rbV(0, 0)); },
       "Polygon is concave or has a reversed winding. Consider using rbConvexHull() or "
       "RB_CONVEX_HULL().",
       "rbPolyValidate(verts, numVerts)", "poly_shape.cpp"},
      {"prime table exhausted", [] { rbNextPrime(1610612742); },
       "Tried to resize a hash table to a size greater than 1610612741 O_o", "primes[i]",
       "keyed_set.cpp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each action runs in a death-test child process that must abort with the matching report.
    EXPECT_DEATH(c.action(), AbortReport(c.message, c.condition, c.file));
  }
}

}  // namespace
