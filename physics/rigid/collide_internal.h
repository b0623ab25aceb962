#pragma once
// The narrow phase: given two shapes whose boxes overlap, decide whether they touch and write up
// to four contacts. Contact ids stay the same while the same features touch, so the solver can
// carry impulses from step to step.

#include <cstdint>

#include "physics/rigid/keyed_set_internal.h"
#include "physics/rigid/shape.h"

#define RB_MAX_CONTACTS_PER_ARBITER 4

// The fields the solver reads in every iteration come first, side by side.
struct rbSolverContact {
  rbVec2 n;       // unit normal from the first shape to the second
  rbVec2 r1, r2;  // point minus each body's position (solver set-up)
  double nMass, tMass;
  double bounce;
  double bias;
  double jnAcc, jtAcc, jBiasAcc;  // accumulated impulses, carried across steps by id
  rbVec2 p;                       // world point
  double dist;                    // negative when penetrating
  rbHashValue id;
};

// Sets the narrow-phase fields and zeroes the accumulated impulses.
inline void rbSolverContactInit(rbSolverContact* con, rbVec2 p, rbVec2 n, double dist,
                                rbHashValue id) {
  con->p = p;
  con->n = n;
  con->dist = dist;
  con->id = id;
  con->jnAcc = 0.0;
  con->jtAcc = 0.0;
  con->jBiasAcc = 0.0;
}

// a's kind number must not be above b's. Returns the number of contacts written (0 to 4).
int rbCollidePair(const rbShape* a, const rbShape* b, rbSolverContact* contacts);
