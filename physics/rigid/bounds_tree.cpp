/*
 * A broad phase built as a binary tree of boxes: each indexed entry has a leaf with an enlarged
 * box, each internal node holds the merge of its two children, and insertion descends toward the
 * smaller area growth. Overlapping leaves are remembered as pairs threaded through both leaves'
 * lists. A leaf is reinserted only when its entry leaves the enlarged box; it then loses its pairs
 * and takes the current stamp. In a collide round, leaves stamped this round are matched against
 * the tree and the static tree, and the others only replay their pairs. A static tree linked to a
 * dynamic one counts rounds with the dynamic tree's stamp, and nodes and pairs come from pools
 * whose blocks are released together.
 */
#include "physics/rigid/bounds_tree_internal.h"

#include <cstddef>
#include <cstdlib>

#include "physics/rigid/pool_internal.h"
#include "physics/rigid/report.h"

// Declared ahead so rbAsTree can compare ops pointers before the table is defined at the end.
extern const rbBroadphaseOps rbBoundsTreeOps;

static rbBoundsTree* rbAsTree(rbBroadphase* index) {
  // A tree is recognised by its ops table; null or any other broad phase gives null.
  return (index && index->klass == &rbBoundsTreeOps) ? (rbBoundsTree*)index : nullptr;
}

// Internal nodes keep entry null (set on creation and on recycling), leaves a non-null entry.
static bool rbIsLeaf(const rbTreeNode* node) { return node->entry != nullptr; }

// A static tree counts rounds with the stamp of the dynamic tree that collides against it.
static rbBoundsTree* rbMasterTree(rbBoundsTree* tree) {
  rbBoundsTree* dynamicTree = rbAsTree(tree->head.dynamicIndex);
  return dynamicTree ? dynamicTree : tree;
}

static void rbIncrementStamp(rbBoundsTree* tree) { rbMasterTree(tree)->stamp++; }

// The leaf box: the entry's box with a 10 % margin, stretched ahead along a tenth of the velocity.
static rbBounds rbLeafBox(rbBoundsTree* tree, void* entry) {
  rbBounds b = tree->head.boundsSource(entry);
  if (!tree->velocitySource) return b;
  // The factor is 0.1 rounded through float. With a box 10 wide and velocity (20, 0): x is about 1
  // and v.x about 2, so the left edge moves out by 1 and the right by 2. Without a velocity source
  // the box is exact and any motion reinserts the leaf.
  const double c = (double)0.1f;
  double x = (b.r - b.l) * c;
  double y = (b.t - b.b) * c;
  rbVec2 v = rbVecScale(tree->velocitySource(entry), c);
  return rbBoundsMake(b.l + rbFMin(-x, v.x), b.b + rbFMin(-y, v.y), b.r + rbFMax(x, v.x),
                      b.t + rbFMax(y, v.y));
}

// ---- Pools -------------------------------------------------------------------------------------

// Free nodes are chained through their parent field, free pairs through their first thread.
static rbTreeNode*& rbNodeLink(rbTreeNode* node) { return node->parent; }
static rbTreePair*& rbPairLink(rbTreePair* pair) { return pair->a.next; }

static void rbNodeRecycle(rbBoundsTree* tree, rbTreeNode* node) {
  node->entry = nullptr;
  rbPoolPut(&tree->pooledNodes, node, rbNodeLink);
}

static rbTreeNode* rbNodeFromPool(rbBoundsTree* tree) {
  rbTreeNode* node = rbPoolTake(&tree->pooledNodes, tree->allocatedBlocks, rbNodeLink);
  // The parent field served as the pool link, so it is cleared before use.
  node->parent = nullptr;
  return node;
}

static void rbPairRecycle(rbBoundsTree* tree, rbTreePair* pair) {
  rbPoolPut(&tree->pooledPairs, pair, rbPairLink);
}

static rbTreePair* rbPairFromPool(rbBoundsTree* tree) {
  return rbPoolTake(&tree->pooledPairs, tree->allocatedBlocks, rbPairLink);
}

// ---- Pairs -------------------------------------------------------------------------------------

static rbTreeThread* rbThreadOf(rbTreePair* pair, const rbTreeNode* leaf) {
  // Each pair has one thread per leaf; this picks the thread of the given leaf.
  return pair->a.leaf == leaf ? &pair->a : &pair->b;
}

static void rbThreadUnlink(rbTreeThread thread) {
  // Repoints the neighbours' threads for this leaf; a pair with no prev heads the leaf's list, so
  // the head moves to next.
  if (thread.next) rbThreadOf(thread.next, thread.leaf)->prev = thread.prev;
  if (thread.prev)
    rbThreadOf(thread.prev, thread.leaf)->next = thread.next;
  else
    thread.leaf->leaf.pairs = thread.next;
}

static void rbPairsClear(rbBoundsTree* tree, rbTreeNode* leaf) {
  rbTreePair* pair = leaf->leaf.pairs;
  // This leaf's whole list is dropped, so each pair is unlinked only from the other leaf's list.
  leaf->leaf.pairs = nullptr;
  while (pair) {
    rbTreePair* next;
    if (pair->a.leaf == leaf) {
      // next is read before recycling, since the pool reuses a.next as its link.
      next = pair->a.next;
      rbThreadUnlink(pair->b);
    } else {
      next = pair->b.next;
      rbThreadUnlink(pair->a);
    }
    rbPairRecycle(tree, pair);
    pair = next;
  }
}

// Records that first and second overlap; second is the one that replays the pair. A leaf's list
// holds the pairs it replays before the others, each part newest first, so that the replay stops
// at the first pair it does not replay instead of walking through them all.
static void rbPairInsert(rbBoundsTree* tree, rbTreeNode* first, rbTreeNode* second) {
  rbTreePair* pair = rbPairFromPool(tree);
  // The new pair heads second's list, which keeps the pairs second replays at the front, newest
  // first.
  rbTreePair* nextB = second->leaf.pairs;
  pair->b = rbTreeThread{nullptr, second, nextB};
  if (nextB) rbThreadOf(nextB, second)->prev = pair;
  second->leaf.pairs = pair;

  rbTreePair* prevA = nullptr;
  rbTreePair* nextA = first->leaf.pairs;
  // Skip the pairs first replays (where first is b) and insert at the head of the rest.
  while (nextA && nextA->b.leaf == first) {
    prevA = nextA;
    nextA = nextA->b.next;
  }
  pair->a = rbTreeThread{prevA, first, nextA};
  if (nextA) rbThreadOf(nextA, first)->prev = pair;
  // In prevA first is the b side, so its b thread is the link to set.
  if (prevA)
    prevA->b.next = pair;
  else
    first->leaf.pairs = pair;
}

// ---- Tree shape --------------------------------------------------------------------------------

static void rbNodeSetA(rbTreeNode* node, rbTreeNode* child) {
  node->children.a = child;
  child->parent = node;
}

static void rbNodeSetB(rbTreeNode* node, rbTreeNode* child) {
  node->children.b = child;
  child->parent = node;
}

static rbTreeNode* rbNodeOther(rbTreeNode* node, rbTreeNode* child) {
  return node->children.a == child ? node->children.b : node->children.a;
}

// Returns the new subtree root. Cost of going to a is b's area plus a's area grown by the leaf:
// with a and b both of area 4 and the leaf inside a, costA is 8 and costB at least 8, rising above
// it when the leaf lies outside b.
static rbTreeNode* rbSubtreeInsert(rbBoundsTree* tree, rbTreeNode* subtree, rbTreeNode* leaf) {
  if (!subtree) return leaf;
  if (rbIsLeaf(subtree)) {
    rbTreeNode* node = rbNodeFromPool(tree);
    node->entry = nullptr;
    node->box = rbBoundsMerge(leaf->box, subtree->box);
    rbNodeSetA(node, leaf);
    rbNodeSetB(node, subtree);
    return node;
  }
  rbTreeNode* a = subtree->children.a;
  rbTreeNode* b = subtree->children.b;
  double costA = rbBoundsArea(b->box) + rbBoundsMergedArea(a->box, leaf->box);
  double costB = rbBoundsArea(a->box) + rbBoundsMergedArea(b->box, leaf->box);
  // Exact ties arise for instance when all boxes have zero area; proximity then decides, and a
  // remaining tie goes to a.
  if (costA == costB) {
    costA = rbBoundsProximity(a->box, leaf->box);
    costB = rbBoundsProximity(b->box, leaf->box);
  }
  if (costB < costA)
    rbNodeSetB(subtree, rbSubtreeInsert(tree, b, leaf));
  else
    rbNodeSetA(subtree, rbSubtreeInsert(tree, a, leaf));
  subtree->box = rbBoundsMerge(subtree->box, leaf->box);
  return subtree;
}

// Returns the new root. The leaf is detached but neither recycled nor cleared; callers reinsert or
// recycle it.
static rbTreeNode* rbSubtreeRemove(rbBoundsTree* tree, rbTreeNode* root, rbTreeNode* leaf) {
  if (leaf == root) return nullptr;
  rbTreeNode* parent = leaf->parent;
  rbTreeNode* sibling = rbNodeOther(parent, leaf);
  if (parent == root) {
    // Sibling replaces the root, taking its parent (null for the tree root).
    sibling->parent = root->parent;
    rbNodeRecycle(tree, root);
    return sibling;
  }
  rbTreeNode* grandparent = parent->parent;
  if (grandparent->children.a == parent)
    rbNodeSetA(grandparent, sibling);
  else
    rbNodeSetB(grandparent, sibling);
  rbNodeRecycle(tree, parent);
  // Boxes are recomputed from the children up to the root so they can shrink, unlike insertion,
  // which only merges.
  for (rbTreeNode* node = grandparent; node; node = node->parent)
    node->box = rbBoundsMerge(node->children.a->box, node->children.b->box);
  return root;
}

// ---- Marking: which leaves overlap -------------------------------------------------------------

struct rbMarkContext {
  rbBoundsTree* tree;  // whose pools the pairs come from
  // Root of the linked static tree, matched in right mode, or null.
  rbTreeNode* staticRoot;
  rbBroadphasePairFunc func;
  void* data;
};

// No-op report, for passes that only record pairs.
static void rbVoidPair(void*, void*, void*) {}

// Left mode records pairs only; right mode records a pair when the other leaf is older, and
// reports.
static void rbMatch(rbMarkContext* context, rbTreeNode* subtree, rbTreeNode* leaf, bool left) {
  if (!rbBoundsIntersects(leaf->box, subtree->box)) return;
  if (!rbIsLeaf(subtree)) {
    rbMatch(context, subtree->children.a, leaf, left);
    rbMatch(context, subtree->children.b, leaf, left);
    return;
  }
  // Left mode leaves the report to the other leaf, which replays the new pair. Right mode reports
  // now and records the pair, with the moving leaf as replayer, only when the other leaf has an
  // older stamp.
  if (left) {
    rbPairInsert(context->tree, leaf, subtree);
  } else {
    if (subtree->leaf.stamp < leaf->leaf.stamp) rbPairInsert(context->tree, subtree, leaf);
    context->func(leaf->entry, subtree->entry, context->data);
  }
}

static void rbMarkLeaf(rbMarkContext* context, rbTreeNode* leaf) {
  // A stamp equal to the current round means the leaf moved or was added this round, so it is
  // matched in full.
  if (leaf->leaf.stamp == rbMasterTree(context->tree)->stamp) {
    if (context->staticRoot) rbMatch(context, context->staticRoot, leaf, false);
    // At each ancestor the sibling subtree is matched: left mode when climbing from child a, right
    // mode from child b.
    for (rbTreeNode* node = leaf; node->parent; node = node->parent) {
      rbTreeNode* parent = node->parent;
      if (node == parent->children.a)
        rbMatch(context, parent->children.b, leaf, true);
      else
        rbMatch(context, parent->children.a, leaf, false);
    }
    return;
  }
  // Unmoved: replay the pairs in which this leaf came second, which lead its list. Pooled pairs
  // lie anywhere in memory, so the next one is fetched while the callback runs.
  for (rbTreePair* pair = leaf->leaf.pairs; pair && pair->b.leaf == leaf;) {
    rbTreePair* next = pair->b.next;
    if (next) __builtin_prefetch(next);
    context->func(pair->a.leaf->entry, leaf->entry, context->data);
    pair = next;
  }
}

static void rbMarkSubtree(rbMarkContext* context, rbTreeNode* node) {
  // Visits every leaf, matching or replaying each.
  if (rbIsLeaf(node)) {
    rbMarkLeaf(context, node);
  } else {
    rbMarkSubtree(context, node->children.a);
    rbMarkSubtree(context, node->children.b);
  }
}

static rbTreeNode* rbStaticRoot(rbBoundsTree* tree) {
  rbBoundsTree* staticTree = rbAsTree(tree->head.staticIndex);
  return staticTree ? staticTree->root : nullptr;
}

static void rbAddPairs(rbBoundsTree* tree, rbTreeNode* leaf) {
  rbBoundsTree* dynamicTree = rbAsTree(tree->head.dynamicIndex);
  // A dynamic index set means this is a static tree: its leaf is matched against the dynamic root
  // in left mode, recording pairs the dynamic leaves replay. Otherwise the leaf, stamped current,
  // is matched fully with no report.
  if (dynamicTree) {
    if (dynamicTree->root) {
      rbMarkContext context = {dynamicTree, nullptr, rbVoidPair, nullptr};
      rbMatch(&context, dynamicTree->root, leaf, true);
    }
  } else {
    rbMarkContext context = {tree, rbStaticRoot(tree), rbVoidPair, nullptr};
    rbMarkLeaf(&context, leaf);
  }
}

// ---- Leaves ------------------------------------------------------------------------------------

static bool rbLeafEqual(const void* entry, const void* leaf) {
  return ((const rbTreeNode*)leaf)->entry == entry;
}

// Called by rbKeyedSetInsert only for a new key; data is the tree.
static void* rbLeafNew(const void* entry, void* data) {
  rbBoundsTree* tree = (rbBoundsTree*)data;
  rbTreeNode* leaf = rbNodeFromPool(tree);
  leaf->entry = (void*)entry;
  leaf->box = rbLeafBox(tree, leaf->entry);
  leaf->leaf.stamp = 0;
  leaf->leaf.pairs = nullptr;
  return leaf;
}

// Re-reads the entry's box; true when it left the leaf box and was reinserted.
static bool rbLeafUpdate(rbBoundsTree* tree, rbTreeNode* leaf) {
  // Still inside its enlarged box: the leaf keeps its place and its pairs.
  if (rbBoundsContains(leaf->box, tree->head.boundsSource(leaf->entry))) return false;
  rbTreeNode* root = rbSubtreeRemove(tree, tree->root, leaf);
  leaf->box = rbLeafBox(tree, leaf->entry);
  tree->root = rbSubtreeInsert(tree, root, leaf);
  // The old pairs were found with the old box, so they are dropped; the stamp marks the leaf as
  // moved this round.
  rbPairsClear(tree, leaf);
  leaf->leaf.stamp = rbMasterTree(tree)->stamp;
  return true;
}

// A static tree's moved leaf is matched against the dynamic tree at once: dynamic leaves that
// do not move replay only the pairs they hold, so they would never meet it otherwise.
static void rbLeafUpdateEach(void* element, void* data) {
  rbBoundsTree* tree = (rbBoundsTree*)data;
  rbTreeNode* leaf = (rbTreeNode*)element;
  if (rbLeafUpdate(tree, leaf) && rbAsTree(tree->head.dynamicIndex)) rbAddPairs(tree, leaf);
}

// ---- Operations --------------------------------------------------------------------------------

static void rbTreeRelease(rbBroadphase* index) {
  rbBoundsTree* tree = (rbBoundsTree*)index;
  // Nodes and pairs live in the pooled blocks, so freeing the blocks frees them all.
  rbKeyedSetDelete(tree->leaves);
  rbFreeBlocks(tree->allocatedBlocks);
  tree->leaves = nullptr;
  tree->allocatedBlocks = nullptr;
  tree->root = nullptr;
  tree->pooledNodes = nullptr;
  tree->pooledPairs = nullptr;
}

static int rbTreeCount(rbBroadphase* index) { return ((rbBoundsTree*)index)->leaves->entries; }

static_assert(offsetof(rbTreeNode, entry) == 0, "leaves begin with their entry");

// The set's records are the leaf nodes, whose first field is the entry.
static void rbTreeForEach(rbBroadphase* index, rbBroadphaseEntryFunc func, void* data) {
  rbBroadphaseForEachRecordEntry(((rbBoundsTree*)index)->leaves, func, data);
}

static bool rbTreeContains(rbBroadphase* index, void* entry, rbHashValue key) {
  return rbKeyedSetFind(((rbBoundsTree*)index)->leaves, key, entry) != nullptr;
}

static void rbTreeInsert(rbBroadphase* index, void* entry, rbHashValue key) {
  rbBoundsTree* tree = (rbBoundsTree*)index;
  // An unchanged entry count tells that rbKeyedSetInsert found an existing leaf.
  int32_t before = tree->leaves->entries;
  rbTreeNode* leaf = (rbTreeNode*)rbKeyedSetInsert(tree->leaves, key, entry, tree, rbLeafNew);
  if (tree->leaves->entries == before)
    return;  // already indexed: a second copy would corrupt the tree
  tree->root = rbSubtreeInsert(tree, tree->root, leaf);
  leaf->leaf.stamp = rbMasterTree(tree)->stamp;
  rbAddPairs(tree, leaf);
  // After the increment the leaf is older than the round, so the next refresh replays the pairs
  // just recorded.
  rbIncrementStamp(tree);
}

static void rbTreeRemove(rbBroadphase* index, void* entry, rbHashValue key) {
  rbBoundsTree* tree = (rbBoundsTree*)index;
  // Null when the entry was not indexed.
  rbTreeNode* leaf = (rbTreeNode*)rbKeyedSetRemove(tree->leaves, key, entry);
  if (!leaf) return;
  tree->root = rbSubtreeRemove(tree, tree->root, leaf);
  // Pairs are removed from both lists before the node returns to the pool.
  rbPairsClear(tree, leaf);
  rbNodeRecycle(tree, leaf);
}

// One round: each leaf is refreshed, moved leaves are matched and the rest replay, a static index
// that is not a tree goes through rbBroadphaseCollideStatic, and the stamp increment ends the
// round.
static void rbTreeRefreshAndCollide(rbBroadphase* index, rbBroadphasePairFunc func, void* data) {
  rbBoundsTree* tree = (rbBoundsTree*)index;
  // An empty tree returns before the stamp advances.
  if (!tree->root) return;
  rbKeyedSetForEach(tree->leaves, rbLeafUpdateEach, tree);
  rbBroadphase* staticIndex = tree->head.staticIndex;
  rbMarkContext context = {tree, rbStaticRoot(tree), func, data};
  rbMarkSubtree(&context, tree->root);
  if (staticIndex && !rbAsTree(staticIndex))
    rbBroadphaseCollideStatic(index, staticIndex, func, data);
  rbIncrementStamp(tree);
}

static void rbTreeRefreshAll(rbBroadphase* index) {
  // Pairs are still recorded; only reporting is dropped.
  rbTreeRefreshAndCollide(index, rbVoidPair, nullptr);
}

static void rbTreeRefreshEntry(rbBroadphase* index, void* entry, rbHashValue key) {
  rbBoundsTree* tree = (rbBoundsTree*)index;
  rbTreeNode* leaf = (rbTreeNode*)rbKeyedSetFind(tree->leaves, key, entry);
  if (!leaf) return;
  // A moved entry's pairs are rebuilt at once without reporting; the stamp advances even when
  // nothing moved.
  if (rbLeafUpdate(tree, leaf)) rbAddPairs(tree, leaf);
  rbIncrementStamp(tree);
}

static void rbSubtreeQuery(rbTreeNode* node, void* probe, rbBounds box, rbBroadphaseQueryFunc func,
                           void* data) {
  // Leaves are tested by their enlarged boxes, so reported entries are candidates only.
  if (!rbBoundsIntersects(node->box, box)) return;
  if (rbIsLeaf(node)) {
    func(probe, node->entry, data);
  } else {
    rbSubtreeQuery(node->children.a, probe, box, func, data);
    rbSubtreeQuery(node->children.b, probe, box, func, data);
  }
}

static void rbTreeQueryBounds(rbBroadphase* index, void* probe, rbBounds box,
                              rbBroadphaseQueryFunc func, void* data) {
  rbBoundsTree* tree = (rbBoundsTree*)index;
  if (tree->root) rbSubtreeQuery(tree->root, probe, box, func, data);
}

// Every leaf is offered; the caller's own test decides.
static void rbSubtreeVisitAll(rbTreeNode* node, void* probe, rbBroadphaseSegmentFunc func,
                              void* data) {
  if (rbIsLeaf(node)) {
    func(probe, node->entry, data);
  } else {
    rbSubtreeVisitAll(node->children.a, probe, func, data);
    rbSubtreeVisitAll(node->children.b, probe, func, data);
  }
}

static void rbTreeQuerySegment(rbBroadphase* index, void* probe, rbVec2, rbVec2, double,
                               rbBroadphaseSegmentFunc func, void* data) {
  rbBoundsTree* tree = (rbBoundsTree*)index;
  if (tree->root) rbSubtreeVisitAll(tree->root, probe, func, data);
}

// Aggregate initialisation: the order must follow the fields of rbBroadphaseOps.
const rbBroadphaseOps rbBoundsTreeOps = {
    rbTreeRelease,     rbTreeCount,        rbTreeForEach,
    rbTreeContains,    rbTreeInsert,       rbTreeRemove,
    rbTreeRefreshAll,  rbTreeRefreshEntry, rbTreeRefreshAndCollide,
    rbTreeQueryBounds, rbTreeQuerySegment,
};

const rbBroadphaseOps* rbBoundsTreeGetOps() { return &rbBoundsTreeOps; }

rbBoundsTree* rbBoundsTreeConstruct(rbBoundsTree* tree, rbBroadphase* staticIndex) {
  rbBroadphaseConstruct(&tree->head, &rbBoundsTreeOps, rbShapeBoundsSource, staticIndex);
  // No velocity source yet, so leaf boxes have no margin until one is set.
  tree->velocitySource = nullptr;
  tree->leaves = rbKeyedSetCreate(rbLeafEqual);
  tree->root = nullptr;
  tree->pooledNodes = nullptr;
  tree->pooledPairs = nullptr;
  tree->allocatedBlocks = rbPtrArrayCreate();
  tree->stamp = 0;
  return tree;
}

rbBroadphase* rbBoundsTreeCreate(rbBroadphase* staticIndex) {
  // Zeroed allocation before the constructor sets the fields.
  rbBoundsTree* tree = (rbBoundsTree*)rbCalloc(1, sizeof(rbBoundsTree));
  return &rbBoundsTreeConstruct(tree, staticIndex)->head;
}

void rbBoundsTreeSetVelocitySource(rbBroadphase* index, rbBoundsTreeVelocityFunc func) {
  // Ignored for null or for a broad phase that is not a bounds tree.
  rbBoundsTree* tree = rbAsTree(index);
  if (tree) tree->velocitySource = func;
}
