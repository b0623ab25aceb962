#pragma once
// The bounding-box tree index. Leaves hold a box with a margin (and, with a velocity source,
// stretched ahead along the velocity) so that slowly moving entries keep their leaf for many
// steps. Pairs of overlapping leaves are remembered on both leaves; a leaf that did not move
// replays its pairs instead of walking the tree. Stamps tell which leaves moved this round.

#include <cstdint>

#include "physics/rigid/broadphase_internal.h"

typedef rbVec2 (*rbBoundsTreeVelocityFunc)(void* entry);

struct rbTreePair;

struct rbTreeNode {
  void* entry;  // non-null exactly for leaves
  rbBounds box;
  rbTreeNode* parent;  // also chains free nodes
  union {
    struct {
      rbTreeNode* a;
      rbTreeNode* b;
    } children;
    struct {
      uint32_t stamp;
      rbTreePair* pairs;
    } leaf;
  };
};

struct rbTreeThread {
  rbTreePair* prev;
  rbTreeNode* leaf;
  rbTreePair* next;
};

// Two leaves that overlapped when the later of them last moved; one thread per leaf.
struct rbTreePair {
  rbTreeThread a;
  rbTreeThread b;
};

struct rbBoundsTree {
  rbBroadphase head;
  rbBoundsTreeVelocityFunc velocitySource;
  rbKeyedSet* leaves;
  rbTreeNode* root;
  rbTreeNode* pooledNodes;
  rbTreePair* pooledPairs;
  rbPtrArray* allocatedBlocks;
  uint32_t stamp;
};

const rbBroadphaseOps* rbBoundsTreeGetOps();
rbBoundsTree* rbBoundsTreeConstruct(rbBoundsTree* tree, rbBroadphase* staticIndex);
rbBroadphase* rbBoundsTreeCreate(rbBroadphase* staticIndex);
// Only a tree takes a velocity source; other indexes ignore the call.
void rbBoundsTreeSetVelocitySource(rbBroadphase* index, rbBoundsTreeVelocityFunc func);
