#pragma once
// A space that owns what the test puts in it: bodies, shapes and constraints are detached and
// freed with the scene.

#include <vector>

#include "physics/rigid/report.h"
#include "physics/rigid/space.h"

namespace rigidtest {

struct Scene {
  rbSpace* space = rbSpaceCreate();
  std::vector<rbBody*> bodies;
  std::vector<rbShape*> shapes;

  Scene() = default;
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  ~Scene() {
    for (rbShape* shape : shapes)
      if (shape->space) rbSpaceDetachShape(space, shape);
    for (rbBody* body : bodies)
      if (body->space) rbSpaceDetachBody(space, body);
    rbSpaceDelete(space);
    for (rbShape* shape : shapes) rbShapeDelete(shape);
    for (rbBody* body : bodies) rbBodyDelete(body);
  }

  // Gravity (0, -19.6), sleeping after 1 s, as the engine runs its spaces.
  void EngineSettings() {
    space->gravity = rbV(0, -19.6);
    space->sleepTimeThreshold = 1.0;
  }

  rbBody* Body(double mass, double moment, rbVec2 p) {
    rbBody* body = rbBodyCreate(mass, moment);
    rbBodyMoveTo(body, p);
    rbSpaceInsertBody(space, body);
    bodies.push_back(body);
    return body;
  }
  rbShape* Add(rbShape* shape, double elasticity = 0.0, double friction = 0.0) {
    shape->e = elasticity;
    shape->u = friction;
    rbSpaceInsertShape(space, shape);
    shapes.push_back(shape);
    return shape;
  }
  // A box of density 1 (mass = area).
  rbBody* Box(rbVec2 p, double w, double h, double friction = 0.0) {
    rbBody* body = Body(w * h, rbBoxMoment(w * h, w, h), p);
    Add(rbBoxShapeCreate(body, w, h), 0.0, friction);
    return body;
  }
  rbBody* Ball(rbVec2 p, double radius, double elasticity = 0.0, double friction = 0.0) {
    double mass = 3.141592653589793 * radius * radius;
    rbBody* body = Body(mass, mass * radius * radius / 2.0, p);
    Add(rbCircleShapeCreate(body, radius, rbV(0, 0)), elasticity, friction);
    return body;
  }
  // A box on the space's static body.
  rbShape* StaticBox(rbBounds box, double friction = 0.0) {
    rbPolyShape* poly = (rbPolyShape*)rbCalloc(1, sizeof(rbPolyShape));
    rbBoxShapeConstructBounds(poly, space->staticBody, box);
    return Add(&poly->shape, 0.0, friction);
  }
  // A static slab 2 high, its top at y = top.
  rbShape* Ground(double top = 0.0, double width = 200.0, double friction = 0.0) {
    return StaticBox(rbBoundsMake(-width / 2, top - 2.0, width / 2, top), friction);
  }

  void Run(int steps, double dt = 1.0 / 60.0) {
    for (int i = 0; i < steps; i++) rbSpaceStep(space, dt);
  }
};

}  // namespace rigidtest
