/*
 * Tests upright and rotated boxes for overlap and walks two trees of them to report the pairs that
 * meet. Rotated boxes are compared by looking for an axis along which the two lie apart, with the
 * enclosing upright box as a cheap first test. A tree is linked with addNode and addElement, then
 * update computes the stored boxes, and only after that do intersect and intersectEst give valid
 * results. Nodes and elements are linked through their own next pointers, and nothing here
 * allocates or frees them.
 */
#include "animation/boundingbox.h"

#include "foundation/fixedmath.h"

namespace {

sFixed smaller(sFixed a, sFixed b) { return a < b ? a : b; }
sFixed larger(sFixed a, sFixed b) { return a > b ? a : b; }

// The reach of box along a unit axis: its half extents projected on it.
sFixed reachAlong(sVector const& axis, sOBB const& box) {
  // Absolute values are summed because some corner of the box lies furthest out whichever way its
  // axes point.
  return axis.dot(box.axis0).abs() * box.half.x + axis.dot(box.axis1).abs() * box.half.y;
}

// Whether b lies beyond a along one of a's axes.
bool separatedAlongAxesOf(sOBB const& a, sOBB const& b) {
  // The axes must have unit length, or the projected distance and the half extents would be in
  // different scales. The strict comparison means boxes that just touch are not separated.
  const sVector d = a.center - b.center;
  if (d.dot(a.axis0).abs() > a.half.x + reachAlong(a.axis0, b)) return true;
  if (d.dot(a.axis1).abs() > a.half.y + reachAlong(a.axis1, b)) return true;
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// sAABB

bool sAABB::intersect(sVector const& point) const {
  return min.x <= point.x && point.x <= max.x && min.y <= point.y && point.y <= max.y;
}

bool sAABB::intersect(sAABB const& box) const {
  // Two boxes are apart if one ends before the other begins in x or in y; shared edges count as
  // overlap.
  return !(min.x > box.max.x || min.y > box.max.y || max.x < box.min.x || max.y < box.min.y);
}

bool sAABB::intersect(sOBB const& box) const {
  // This covers the x and y axes; the loop adds the two axes of the rotated box. Those four
  // directions are enough to decide whether two rectangles overlap.
  if (!intersect(box.getCircumscribedAABB())) return false;
  const sVector center = getCenter();
  const sVector extent = getExtent();
  const sVector d = center - box.center;
  const sVector* axes[2] = {&box.axis0, &box.axis1};
  const sFixed halves[2] = {box.half.x, box.half.y};
  for (int i = 0; i < 2; ++i) {
    const sVector& axis = *axes[i];
    const sFixed reach = axis.x.abs() * extent.x + axis.y.abs() * extent.y + halves[i];
    if (reach < d.dot(axis).abs()) return false;
  }
  return true;
}

sAABB sAABB::merge(sAABB const& box) const {
  return sAABB(sVector(smaller(min.x, box.min.x), smaller(min.y, box.min.y)),
               sVector(larger(max.x, box.max.x), larger(max.y, box.max.y)));
}

// The result encloses the rotated box and is usually larger than it, because the orientation is
// lost.
sAABB sAABB::merge(sOBB const& box) const { return merge(box.getCircumscribedAABB()); }

sVector sAABB::getCenter() const {
  return sVector((min.x + max.x) * sFixed::Half, (min.y + max.y) * sFixed::Half);
}

// Half the size, not the full one: from 2 to 10 the extent is 4.
sVector sAABB::getExtent() const {
  return sVector((max.x - min.x) * sFixed::Half, (max.y - min.y) * sFixed::Half);
}

// ---------------------------------------------------------------------------------------------
// sOBB

sAABB sOBB::getCircumscribedAABB() const {
  // Each component sums what both half axes contribute. With half (2, 1) turned by 90 degrees, e
  // becomes (1, 2).
  const sVector e((axis0.x * half.x).abs() + (axis1.x * half.y).abs(),
                  (axis0.y * half.x).abs() + (axis1.y * half.y).abs());
  return sAABB(center - e, center + e);
}

// Moves the length of each axis into the half extent, so the box keeps its shape while the axes
// become unit length, as the overlap tests need. An axis of length 2 with half 3 becomes a unit
// axis with half 6.
sOBB sOBB::normalize() const {
  // A zero axis divides to NaN, which converts to 0: a flat box, never a fault.
  const float length0 = axis0.length();
  const float length1 = axis1.length();
  const sVector unit0(sFixed(static_cast<float>(axis0.x) / length0),
                      sFixed(static_cast<float>(axis0.y) / length0));
  const sVector unit1(sFixed(static_cast<float>(axis1.x) / length1),
                      sFixed(static_cast<float>(axis1.y) / length1));
  const sVector extent(sFixed(length0 * static_cast<float>(half.x)),
                       sFixed(length1 * static_cast<float>(half.y)));
  return sOBB(center, unit0, unit1, extent);
}

// Turns the box about its own centre: only the axes change.
sOBB sOBB::rotate(sFixed degrees) const {
  const sMatrix turn(sVector::One, degrees, sVector::Zero);
  return sOBB(center, turn.transformNormal(axis0), turn.transformNormal(axis1), half);
}

// The factor works along the box's own axes, not along x and y, and the centre stays where it is.
sOBB sOBB::scale(sVector const& factor) const { return sOBB(center, axis0, axis1, half * factor); }

sOBB sOBB::translate(sVector const& offset) const {
  return sOBB(center + offset, axis0, axis1, half);
}

bool sOBB::intersect(sVector const& point) const {
  // The dot products express the point in the box's own axes, where the test is the same as for an
  // upright box; points on the edge count as inside.
  const sVector d = point - center;
  return d.dot(axis0).abs() <= half.x && d.dot(axis1).abs() <= half.y;
}

bool sOBB::intersect(sOBB const& box) const {
  // Both calls are needed: two boxes may overlap along both axes of one and still be apart along
  // an axis of the other.
  return !separatedAlongAxesOf(*this, box) && !separatedAlongAxesOf(box, *this);
}

bool sOBB::intersect(sAABB const& box) const { return box.intersect(*this); }

// ---------------------------------------------------------------------------------------------
// sBBTreeNode

void sBBTreeNode::addNode(sBBTreeNode* child) {
  // A node has a single next pointer, so it can be in one list at a time; adding one that is
  // already linked would cut off the siblings after it.
  child->next = nullptr;
  if (lastChild) {
    lastChild->next = child;
  } else {
    firstChild = child;
  }
  lastChild = child;
}

void sBBTreeNode::addElement(sBBTreeElement* element) {
  element->next = nullptr;
  if (lastElement) {
    lastElement->next = element;
  } else {
    firstElement = element;
  }
  lastElement = element;
}

// Only the links are dropped; children and elements are not freed. As next is reset too, clearing
// a node still in its parent's list detaches the siblings behind it.
void sBBTreeNode::clear() {
  next = nullptr;
  firstChild = nullptr;
  lastChild = nullptr;
  firstElement = nullptr;
  lastElement = nullptr;
  kind = 0;
  box = sAABB::Zero;
}

// Must run after an oriented box or the structure changes and before the next query, because walk
// reads the stored boxes without recomputing them.
void sBBTreeNode::update() {
  box = sAABB::Zero;
  for (sBBTreeElement* element = firstElement; element; element = element->next) {
    element->box = element->orientedBox.getCircumscribedAABB();
    box = box.merge(element->box);
  }
  for (sBBTreeNode* child = firstChild; child; child = child->next) {
    // The child is updated first, so its box already covers its whole subtree when it is merged
    // here.
    child->update();
    box = box.merge(child->box);
  }
}

void sBBTreeNode::intersect(const sBBTreeNode* other, BBTreeNotifyBase<sBBTreeIntersection>& notify,
                            void* user) const {
  walk(other, notify, user, true);
}

// Skips the test of the rotated boxes, so it is cheaper but can report pairs whose upright boxes
// meet while the real ones do not.
void sBBTreeNode::intersectEst(const sBBTreeNode* other,
                               BBTreeNotifyBase<sBBTreeIntersection>& notify, void* user) const {
  walk(other, notify, user, false);
}

void sBBTreeNode::walk(const sBBTreeNode* other, BBTreeNotifyBase<sBBTreeIntersection>& notify,
                       void* user, bool oriented) const {
  // Ends the descent for both subtrees at once, which is valid only because a node's box encloses
  // everything below it.
  if (!box.intersect(other->box)) return;
  for (const sBBTreeElement* a = firstElement; a; a = a->next) {
    for (const sBBTreeElement* b = other->firstElement; b; b = b->next) {
      if (!a->box.intersect(b->box)) continue;
      if (oriented && !a->orientedBox.intersect(b->orientedBox)) continue;
      // The pair lives on the stack for the length of the call; a receiver that wants to keep it
      // has to copy it.
      const sBBTreeIntersection pair = {this, other, a, b};
      notify.notify(pair, user);
    }
  }
  // The other tree is descended against this node as well, so that elements held here meet those
  // at deeper levels over there.
  for (const sBBTreeNode* child = other->firstChild; child; child = child->next)
    walk(child, notify, user, oriented);
  for (const sBBTreeNode* child = firstChild; child; child = child->next)
    child->walk(other, notify, user, oriented);
}
