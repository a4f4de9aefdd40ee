/*
 * Checks the axis-aligned box, the oriented box and the bounding-box tree on numbers small enough
 * to work out by hand. The helpers at the top turn plain floats into the fixed-point types, and
 * results are compared as floats again. The box tests establish two rules the tree tests rely on:
 * touching counts as overlap, and the zero box is the point at the origin. In the tree tests,
 * nodes and elements are linked by address, updated to compute their boxes, and then walked, with
 * a recorder collecting the reported pairs.
 */
#include "animation/boundingbox.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

sFixed fx(float value) { return sFixed(value); }
sVector v(float x, float y) { return sVector(sFixed(x), sFixed(y)); }
sAABB box(float x0, float y0, float x1, float y1) { return sAABB(v(x0, y0), v(x1, y1)); }
// The axes have length one, so hx and hy are half sizes in world units and the box spans cx - hx
// to cx + hx.
sOBB unitBox(float cx, float cy, float hx, float hy) {
  return sOBB(v(cx, cy), v(1, 0), v(0, 1), v(hx, hy));
}

// The tolerance absorbs fixed-point rounding: values such as 0.6 have no exact binary fraction,
// and rotations round as well.
void expectNear(sVector const& actual, float x, float y, const char* what) {
  EXPECT_NEAR(static_cast<float>(actual.x), x, 1.0f / 256) << what;
  EXPECT_NEAR(static_cast<float>(actual.y), y, 1.0f / 256) << what;
}

TEST(BoundingBox, AxisAlignedBoxesIncludeTheirEdges) {
  const sAABB a = box(0, 0, 10, 10);
  struct Case {
    sAABB other;
    bool overlap;
    const char* what;
  };
  // Contact at exactly 10 counts as overlap. The 0.01 gaps must survive the conversion to sFixed,
  // or the two misses would turn into contacts.
  const Case kCases[] = {
      {box(10, 0, 20, 10), true, "sharing an edge"},
      {box(10, 10, 20, 20), true, "sharing a corner"},
      {box(10.01f, 0, 20, 10), false, "just beyond the right edge"},
      {box(0, -5, 10, -0.01f), false, "just above"},
      {box(2, 2, 3, 3), true, "inside"},
  };
  for (const Case& c : kCases) {
    // Both directions are asked, because the answer must not depend on which box is the receiver.
    EXPECT_EQ(a.intersect(c.other), c.overlap) << c.what;
    EXPECT_EQ(c.other.intersect(a), c.overlap) << c.what;
  }
  EXPECT_TRUE(a.intersect(v(10, 5)));
  EXPECT_TRUE(a.intersect(v(0, 0)));
  EXPECT_FALSE(a.intersect(v(10.01f, 5)));
}

TEST(BoundingBox, MergeWithTheZeroBoxReachesTheOrigin) {
  // Zero is a real box holding only the origin, not an empty one, so a box from 10 to 20 merged
  // into it runs from 0 to 20.
  const sAABB merged = sAABB::Zero.merge(box(10, 10, 20, 20));
  expectNear(merged.min, 0, 0, "min");
  expectNear(merged.max, 20, 20, "max");
  // The merge works per axis: the minimum takes -5 from the first box and -1 from the second, the
  // maximum 4 from the second and 3 from the first.
  const sAABB both = box(-5, 2, 1, 3).merge(box(0, -1, 4, 2));
  expectNear(both.min, -5, -1, "min of two");
  expectNear(both.max, 4, 3, "max of two");
  expectNear(box(-4, 2, 6, 10).getCenter(), 1, 6, "centre");
  // The extent is half the size: (6 + 4) / 2 = 5 and (10 - 2) / 2 = 4.
  expectNear(box(-4, 2, 6, 10).getExtent(), 5, 4, "extent");
  expectNear(sAABB::Identity.min, -1, -1, "identity");
}

TEST(BoundingBox, OrientedBoxCircumscribesAndNormalizes) {
  // The axes are perpendicular and of length one (0.36 + 0.64 = 1). The reach along x is 5 * 0.6 +
  // 5 * 0.8 = 7, and along y it is the same sum.
  const sOBB turned(v(0, 0), v(0.6f, 0.8f), v(-0.8f, 0.6f), v(5, 5));
  const sAABB around = turned.getCircumscribedAABB();
  expectNear(around.max, 7, 7, "circumscribed half size");
  expectNear(around.min, -7, -7, "circumscribed low corner");
  // Merging with an oriented box takes its circumscribed box.
  expectNear(sAABB::Zero.merge(turned).min, -7, -7, "merge");

  // Axis lengths 2 and 3 with half extents of 1 describe the same box as unit axes with half
  // extents 2 and 3. Normalizing moves the length into the half extents, so the upper corner stays
  // at (3 + 2, 4 + 3) = (5, 7).
  const sOBB stretched(v(3, 4), v(2, 0), v(0, 3), v(1, 1));
  const sOBB unit = stretched.normalize();
  expectNear(unit.axis0, 1, 0, "axis0");
  expectNear(unit.axis1, 0, 1, "axis1");
  expectNear(unit.half, 2, 3, "half extents");
  expectNear(unit.getCircumscribedAABB().max, stretched.getCircumscribedAABB().max.x,
             stretched.getCircumscribedAABB().max.y, "same corners");
  // A zero axis gives a flat box, not a fault.
  const sOBB flat = sOBB(v(0, 0), v(0, 0), v(0, 1), v(4, 4)).normalize();
  // Dividing by a zero length must be avoided here: the axis stays zero and its half extent
  // becomes 4 * 0 = 0, while the other keeps 4.
  expectNear(flat.axis0, 0, 0, "zero axis");
  expectNear(flat.half, 0, 4, "zero axis half");
}

TEST(BoundingBox, OrientedBoxTransforms) {
  // The angle is in degrees, and a positive quarter turn takes (1, 0) to (0, 1) and (0, 1) to (-1,
  // 0).
  const sOBB rotated = sOBB::Identity.rotate(fx(90));
  expectNear(rotated.axis0, 0, 1, "axis0 turned");
  expectNear(rotated.axis1, -1, 0, "axis1 turned");
  expectNear(rotated.half, 1, 1, "half kept");
  expectNear(sOBB::Identity.scale(v(2, 3)).half, 2, 3, "scaled");
  expectNear(sOBB::Identity.translate(v(5, -1)).center, 5, -1, "moved");
}

TEST(BoundingBox, OrientedBoxesOverlapUpToTheSumOfTheirReaches) {
  struct Case {
    float distance;
    bool overlap;
  };
  // The half sizes add up to 10 + 10 = 20, so distance 20 is contact and still overlaps.
  const Case kCases[] = {{15, true}, {20, true}, {21, false}};
  for (const Case& c : kCases) {
    EXPECT_EQ(unitBox(0, 0, 10, 10).intersect(unitBox(c.distance, 0, 10, 10)), c.overlap)
        << c.distance;
  }
  // Turned 45 degrees, the diagonal reaches about 14.14 along x.
  const sOBB diamond = unitBox(0, 0, 10, 10).rotate(fx(45));
  // The left edges lie at 23 - 9 = 14, just inside the tip, and at 24 - 9 = 15, just past it.
  EXPECT_TRUE(diamond.intersect(unitBox(23, 0, 9, 9)));
  EXPECT_FALSE(diamond.intersect(unitBox(24, 0, 9, 9)));
  // Separated along a corner diagonal only: the circumscribed boxes overlap, the boxes do not.
  EXPECT_FALSE(diamond.intersect(unitBox(14, 14, 4, 4)));
  // Along a diamond axis, (14, 0) projects to about 9.9, within the half size 10, while (10, 10)
  // projects to about 14.14 and is outside.
  EXPECT_TRUE(diamond.intersect(v(14, 0)));
  EXPECT_FALSE(diamond.intersect(v(10, 10)));
  EXPECT_TRUE(unitBox(0, 0, 10, 10).intersect(v(10, -10)));
}

TEST(BoundingBox, AxisAlignedAgainstOrientedBoxes) {
  // The diamond is the area where |x| + |y| is at most about 14.14. The box starting at (11, 11)
  // has a sum of 22 at its nearest corner, yet lies within the circumscribed box.
  const sOBB diamond = unitBox(0, 0, 10, 10).rotate(fx(45));
  struct Case {
    sAABB box;
    bool overlap;
    const char* what;
  };
  const Case kCases[] = {
      {box(13, -1, 15, 1), true, "at the right tip"},
      {box(11, 11, 14, 14), false, "in the circumscribed corner"},
      {box(20, 20, 30, 30), false, "outside the circumscribed box"},
      {box(-1, -1, 1, 1), true, "at the centre"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.box.intersect(diamond), c.overlap) << c.what;
    EXPECT_EQ(diamond.intersect(c.box), c.overlap) << c.what;
  }
}

// Keeps what the walks report: the kinds of both elements, the nodes that hold them, and the user
// pointer of the latest call.
struct Recorder : BBTreeNotifyBase<sBBTreeIntersection> {
  void notify(sBBTreeIntersection const& pair, void* user) override {
    pairs.push_back(std::make_pair(pair.element0->kind, pair.element1->kind));
    nodes.push_back(std::make_pair(pair.node0, pair.node1));
    lastUser = user;
  }
  std::vector<std::pair<u32, u32>> pairs;
  std::vector<std::pair<const sBBTreeNode*, const sBBTreeNode*>> nodes;
  void* lastUser = nullptr;
};

// Nothing points at the node yet, so it can be returned by value. Once it is linked, its address
// must stay fixed.
sBBTreeNode emptyNode() {
  sBBTreeNode node;
  node.payload = nullptr;
  node.clear();
  return node;
}

// The box starts as zero because update derives it from the oriented box. Nodes link to the
// element itself, so it must outlive its use in a tree.
sBBTreeElement element(u32 kind, sOBB const& oriented) {
  sBBTreeElement e;
  e.next = nullptr;
  e.box = sAABB::Zero;
  e.orientedBox = oriented;
  e.kind = kind;
  e.payload = nullptr;
  return e;
}

TEST(BoundingBox, TreeUpdateGrowsEachNodeFromTheOrigin) {
  sBBTreeNode empty = emptyNode();
  // A stale box shows that update recomputes from the origin instead of growing what was there.
  empty.box = box(3, 3, 4, 4);
  empty.update();
  expectNear(empty.box.min, 0, 0, "empty min");
  expectNear(empty.box.max, 0, 0, "empty max");

  sBBTreeNode root = emptyNode();
  sBBTreeNode child = emptyNode();
  sBBTreeElement a = element(1, unitBox(10, 10, 2, 2));
  sBBTreeElement b = element(2, unitBox(-30, 5, 1, 1));
  root.addElement(&a);
  child.addElement(&b);
  root.addNode(&child);
  // One call on the root also updates the child and the elements. The child joins the origin with
  // an element from (-31, 4) to (-29, 6), giving (-31, 0) to (0, 6); the root then adds an element
  // reaching 12.
  root.update();
  expectNear(a.box.min, 8, 8, "element box");
  expectNear(child.box.min, -31, 0, "child min");
  expectNear(child.box.max, 0, 6, "child max");
  expectNear(root.box.min, -31, 0, "root min");
  expectNear(root.box.max, 12, 12, "root max");
  EXPECT_EQ(root.firstElement, &a);
  EXPECT_EQ(root.lastChild, &child);
  root.clear();
  EXPECT_EQ(root.firstChild, nullptr);
  EXPECT_EQ(root.firstElement, nullptr);
}

// The walks report overlapping pairs: the exact one with the oriented boxes, the estimate with
// the axis-aligned boxes alone.
TEST(BoundingBox, TreeWalksReportOverlappingPairs) {
  sBBTreeNode cells = emptyNode();
  sBBTreeNode hits = emptyNode();
  sBBTreeNode nested = emptyNode();
  sBBTreeElement cell = element(1, unitBox(0, 0, 10, 10).rotate(fx(45)));
  // This box starts at (9, 9), inside the diamond's circumscribed reach of 14.14, but 9 + 9 = 18
  // lies beyond its slanted edge.
  sBBTreeElement near = element(2, unitBox(13, 13, 4, 4));  // only the boxes overlap
  sBBTreeElement inside = element(3, unitBox(2, 0, 1, 1));
  cells.addElement(&cell);
  hits.addElement(&near);
  nested.addElement(&inside);
  hits.addNode(&nested);
  // The walks compare boxes that update computes, so both trees are updated first; the nested node
  // is reached through its parent.
  cells.update();
  hits.update();
  int user = 0;
  Recorder exact;
  cells.intersect(&hits, exact, &user);
  EXPECT_EQ(exact.pairs, (std::vector<std::pair<u32, u32>>{{1, 3}}));
  EXPECT_EQ(exact.nodes[0].first, &cells);
  // The reported node is the one holding the element, not the root the walk started from.
  EXPECT_EQ(exact.nodes[0].second, &nested);
  EXPECT_EQ(exact.lastUser, &user);
  Recorder estimate;
  cells.intersectEst(&hits, estimate, nullptr);
  // The order matters here: elements of the node itself come before those of its child.
  EXPECT_EQ(estimate.pairs, (std::vector<std::pair<u32, u32>>{{1, 2}, {1, 3}}));

  // Disjoint roots stop at once.
  sBBTreeNode far = emptyNode();
  sBBTreeElement distant = element(4, unitBox(100, 100, 1, 1));
  far.addElement(&distant);
  far.update();
  Recorder none;
  sBBTreeNode offOrigin = emptyNode();
  sBBTreeElement o = element(5, unitBox(-100, -100, 1, 1));
  offOrigin.addElement(&o);
  // This root covers -101 to 0 on both axes and the other 0 to 101, so they share just the origin.
  offOrigin.update();
  far.intersectEst(&offOrigin, none, nullptr);
  // Both roots hold the origin, so they meet there; the elements do not.
  EXPECT_TRUE(none.pairs.empty());
}

}  // namespace
