#pragma once
// The collision space's default pair handler, installed on its world at initialisation. The
// handler's data is the RigidCollisionSpaceC that owns the world.

#include "physics/rigid/space.h"

bool OnCollisionBegin(rbArbiter* pair, rbSpace* world, void* space);
bool OnCollisionPreSolve(rbArbiter* pair, rbSpace* world, void* space);
void OnCollisionPostSolve(rbArbiter* pair, rbSpace* world, void* space);
void OnCollisionSeparate(rbArbiter* pair, rbSpace* world, void* space);
