// Two-dimensional bounding volumes in 16.16 fixed point: the axis-aligned box, the oriented box
// and a tree of them. Particle generators keep their bounds as an sAABB, animation units cull
// and collide through two trees per played animation, the direction handle hit-tests an sOBB.
// The tree records do not own each other: their owner allocates them in blocks and links them.
#pragma once

#include "foundation/types.h"

struct sOBB;

struct sAABB {
  sVector min;  // the smaller coordinates
  sVector max;

  sAABB() = default;
  constexpr sAABB(sVector const& low, sVector const& high) : min(low), max(high) {}

  // Edges included.
  bool intersect(sVector const& point) const;
  // Touching boxes intersect.
  bool intersect(sAABB const& box) const;
  bool intersect(sOBB const& box) const;

  // The box around both; this box is unchanged.
  sAABB merge(sAABB const& box) const;
  // With the circumscribed box of the oriented one.
  sAABB merge(sOBB const& box) const;

  sVector getCenter() const;
  // The half size.
  sVector getExtent() const;

  static const sAABB Zero;
  static const sAABB Identity;
};

// Corners at centre +/- axis0 * half.x +/- axis1 * half.y. Axes need not be unit length; the
// overlap tests take unit axes, which normalize() gives.
struct sOBB {
  sVector center;
  sVector axis0;
  sVector axis1;
  sVector half;  // x along axis0, y along axis1

  sOBB() = default;
  constexpr sOBB(sVector const& c, sVector const& a0, sVector const& a1, sVector const& h)
      : center(c), axis0(a0), axis1(a1), half(h) {}

  sAABB getCircumscribedAABB() const;
  // Unit axes, the half extents scaled by the axes' lengths (worked out in float): same corners.
  sOBB normalize() const;
  // Both axes turned by degrees; centre and half extents kept.
  sOBB rotate(sFixed degrees) const;
  // Half extents multiplied component-wise.
  sOBB scale(sVector const& factor) const;
  sOBB translate(sVector const& offset) const;

  bool intersect(sVector const& point) const;
  // Separating axes; a distance equal to the sum of the reaches counts as overlap.
  bool intersect(sOBB const& box) const;
  bool intersect(sAABB const& box) const;

  static const sOBB Zero;
  static const sOBB Identity;
};

struct sBBTreeElement {
  sBBTreeElement* next;  // the next element of the same node
  sAABB box;
  sOBB orientedBox;
  u32 kind;  // the owner's: animation units use 1 cell, 2 collision, 3 generator
  void* payload;
};

struct sBBTreeNode;

// One overlapping pair: first of the tree the walk was called on, then of the other.
struct sBBTreeIntersection {
  const sBBTreeNode* node0;
  const sBBTreeNode* node1;
  const sBBTreeElement* element0;
  const sBBTreeElement* element1;
};

template <class T>
class BBTreeNotifyBase {
 public:
  virtual ~BBTreeNotifyBase() {}
  virtual void notify(T const& intersection, void* user) = 0;
};

struct sBBTreeNode {
  sBBTreeNode* next;  // the next child of the same parent
  sBBTreeNode* firstChild;
  sBBTreeNode* lastChild;
  sBBTreeElement* firstElement;
  sBBTreeElement* lastElement;
  u32 kind;  // animation units use 4, a nested animation sequencer as the payload
  void* payload;
  sAABB box;

  void addNode(sBBTreeNode* child);
  void addElement(sBBTreeElement* element);
  // Links, kind and box; the payload stays.
  void clear();
  // Each element's box becomes the circumscribed box of its oriented box; a node's box starts
  // at the zero box, so it always holds the origin of the tree's coordinates.
  void update();

  // Every pair of overlapping elements of the two trees. Both walks descend into the children
  // of either side, so a pair below children of both can be reported more than once.
  void intersect(const sBBTreeNode* other, BBTreeNotifyBase<sBBTreeIntersection>& notify,
                 void* user) const;
  // The same with the box test alone.
  void intersectEst(const sBBTreeNode* other, BBTreeNotifyBase<sBBTreeIntersection>& notify,
                    void* user) const;

 private:
  void walk(const sBBTreeNode* other, BBTreeNotifyBase<sBBTreeIntersection>& notify, void* user,
            bool oriented) const;
};

inline constexpr sAABB sAABB::Zero{sVector(sFixed::Zero, sFixed::Zero),
                                   sVector(sFixed::Zero, sFixed::Zero)};
inline constexpr sAABB sAABB::Identity{sVector(-sFixed::One, -sFixed::One),
                                       sVector(sFixed::One, sFixed::One)};
inline constexpr sOBB sOBB::Zero{sVector(sFixed::Zero, sFixed::Zero),
                                 sVector(sFixed::One, sFixed::Zero),
                                 sVector(sFixed::Zero, sFixed::One),
                                 sVector(sFixed::Zero, sFixed::Zero)};
inline constexpr sOBB sOBB::Identity{sVector(sFixed::Zero, sFixed::Zero),
                                     sVector(sFixed::One, sFixed::Zero),
                                     sVector(sFixed::Zero, sFixed::One),
                                     sVector(sFixed::One, sFixed::One)};
