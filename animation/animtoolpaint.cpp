/*
 * Paints the animation editor's canvas: the previewed animation, then an optional grid, then a
 * mark for each track. eventPaint starts the chain, and drawAnimation walks nested sequences
 * recursively, handing down a matrix and a colour, while toView adds the canvas centre to what the
 * matrix gives. Marks and curves do without the matrix and scale raw positions by the zoom
 * themselves. The animation and the marks are read from the preview player, but curves come from
 * the keys of the edited resource. Texture, blend mode and filtering persist in the painter
 * between calls, so drawing code sets them before relying on them.
 */
#include <algorithm>
#include <cmath>

#include "animation/animation.h"
#include "animation/animsequencer.h"
#include "animation/animtool.h"
#include "engine/textureresource.h"
#include "sequencer/sequencer.h"
#include "sequencer/sequencerkey.h"
#include "sequencer/sequencerresourceintermediate.h"
#include "sequencer/sequencertrack.h"
#include "ui/uipainter.h"

namespace {

typedef AnimationForm::AnimationView AnimationView;
typedef SequencerUniqueKey<sPoint> PointKey;

const unsigned int kCircleSegments = 16;
// The arc and the direction line are multiplied by the zoom: at zoom 2 they reach 256 and 320, so
// the line stands out beyond the arc.
const int kArcRadius = 128;
const int kDirectionLength = 160;
// The crosses and the square handle are not multiplied by the zoom, so a mark keeps its size on
// the canvas when the content shrinks or grows.
const int kMarkCross = 8;
const int kCurveCross = 4;
const unsigned int kMarkHandle = 32;
// Degrees become radians with this value of pi.
const float kPi = 3.1415925f;

// The value saturates at the int range before the fixed-point number is built; a plain cast of a
// large s64 could turn a far right edge into a far left one.
sFixed pixels(s64 value) {
  return sFixed(static_cast<int>(std::min<s64>(std::max<s64>(value, INT32_MIN), INT32_MAX)), 16);
}

int clampInt(s64 value) {
  return static_cast<int>(std::min<s64>(std::max<s64>(value, INT32_MIN), INT32_MAX));
}

// 3 fits the stored bits but names no mode: the painter keeps the mode it has.
void setPrimitiveBlendMode(UIPainter* painter, unsigned int mode) {
  // The stored mode is the index, so the order of the entries must follow the stored numbers: 0 is
  // alpha, 1 is add, 2 is subtract.
  static const UIPainter::eBlendMode kModes[] = {UIPainter::eBlendModeAlpha,
                                                 UIPainter::eBlendModeAdd,
                                                 UIPainter::eBlendModeSubtract};
  if (mode < 3) painter->setBlendMode(kModes[mode]);
}

// Corners come in the order left top, right top, left bottom, right bottom. The two triangles
// share the edge from q[1] to q[2], so a caller that lists its corners around the outline instead
// would get a folded quad.
void drawQuad(UIPainter* painter, sPoint const (&q)[4], sColor colour, sTexcoord uv0,
              sTexcoord uv1) {
  const sTexcoord uvRightTop(uv1.x, uv0.y);
  const sTexcoord uvLeftBottom(uv0.x, uv1.y);
  painter->drawTriangle(q[0], q[1], q[2], colour, uv0, uvRightTop, uvLeftBottom);
  painter->drawTriangle(q[1], q[2], q[3], colour, uvRightTop, uvLeftBottom, uv1);
}

// The size is added in texels, without zoom: uv (32, 48) with a size of 16 by 16 ends at (48, 64).
sTexcoord texcoordEnd(sTexcoord uv, sSize size) {
  return sTexcoord(static_cast<unsigned short>(uv.x + size.width),
                   static_cast<unsigned short>(uv.y + size.height));
}

// The type must match exactly, which is what makes the static_cast below valid; null and keys
// holding another value type both give null.
const PointKey* pointKey(ObjectBase* object) {
  if (!object || object->getTypeInfo() != PointKey::getStaticTypeInfo()) return nullptr;
  return static_cast<const PointKey*>(object);
}

// value() is called through a non-const pointer, hence the const_cast; the result is a copy, so
// callers cannot change the key through it.
sPoint keyValue(const PointKey* key) { return const_cast<PointKey*>(key)->value(); }

}  // namespace

// The centre is added after the matrix has been applied, so the zoom in the matrix does not scale
// it. The sum is formed in s64 and clamped, since two ints near the limit would overflow.
sPoint AnimationView::toView(sMatrix const& matrix, sVector const& point) const {
  const sVector moved = matrix.transform(point);
  const sPoint c = getCenter();
  return sPoint(clampInt(static_cast<s64>(static_cast<int>(moved.x)) + c.x),
                clampInt(static_cast<s64>(static_cast<int>(moved.y)) + c.y));
}

// The order of the calls is the stacking order: background, animation, grid, marks. The early
// returns leave only the background when there is no tool, no player or a player that is not an
// AnimSequencer, and drawMarks relies on them because it uses the player without a check.
void AnimationView::eventPaint(UIPainter* painter) {
  const sSize size = getSize();
  painter->drawRect(sRect(size), mBackgroundColor);
  if (!mpTool) return;
  Sequencer* player = mpTool->getPreviewPlayer();
  const AnimSequencer* animation = player ? player->cast<AnimSequencer>() : nullptr;
  if (!animation) return;
  const int selected = mpTool->getSelectedTrackIndex();
  const sFixed z(static_cast<int>(getZoom()), 16);
  // The zoom enters the drawing of the animation only here, as the scale of the root matrix.
  // Nested sequences use a scale of One, so it is not applied a second time further down.
  const sMatrix root(sVector(z, z), sFixed::Zero, sVector(sFixed::Zero, sFixed::Zero));
  drawAnimation(painter, animation, root, sColorF::White, 0);
  if (mState & kStateGrid) drawGrid(painter);
  // A negative index means no selection and becomes the largest unsigned value, which no track
  // index below getTrackNum() can equal.
  drawMarks(painter, selected < 0 ? ~0u : static_cast<unsigned int>(selected));
}

void AnimationView::drawMarks(UIPainter* painter, unsigned int selected) const {
  const Sequencer* player = mpTool->getPreviewPlayer();
  const sPoint c = getCenter();
  const s64 z = getZoom();
  const unsigned int mode = getDragMode();
  for (unsigned int i = 0; i < player->getTrackNum(); ++i) {
    ObjectBase* object = player->getTrackArray()[i].object;
    // The curve is drawn before this track's frame and cross, which therefore stay visible on top
    // of it.
    if ((mState & kStateCurve) && i == selected) drawCurve(painter, i);
    sColor colour = i == selected ? sColor::Red : sColor::Yellow;
    s64 width = 0;
    s64 height = 0;
    sPoint position(0, 0);
    // A track without an object keeps position (0, 0), so its cross lands on the canvas centre.
    if (!object) {
    } else if (object->cast<AnimCell>() || object->cast<AnimCollision>()) {
      // Cells and collisions share the AnimPrimitive accessors for size and position, and their
      // frame is scaled by the zoom, unlike the fixed handle of the other kinds.
      const AnimPrimitive* primitive = object->cast<AnimPrimitive>();
      width = z * primitive->getSize().width;
      height = z * primitive->getSize().height;
      position = primitive->getPosition();
    } else if (const AnimSequencer* nested = object->cast<AnimSequencer>()) {
      width = height = kMarkHandle;
      position = nested->getPosition();
    } else if (const AnimGenerator* generator = object->cast<AnimGenerator>()) {
      width = height = kMarkHandle;
      position = generator->getPosition();
      const sPoint g(clampInt(c.x + z * position.x), clampInt(c.y + z * position.y));
      const unsigned int zoom = static_cast<unsigned int>(z);
      if (generator->getInnerRadius() != 0)
        painter->drawCircle(g, zoom * generator->getInnerRadius(), colour, kCircleSegments);
      if (generator->getOuterRadius() != 0)
        painter->drawCircle(g, zoom * generator->getOuterRadius(), colour, kCircleSegments);
      // Only the directional mode has an angle to show: the arc spans direction minus range to
      // direction plus range, so its whole opening is twice the range.
      if (generator->getVelocityMode() == AnimGenerator::eVelocityDirectional) {
        const float direction = generator->getDirection();
        const float range = generator->getDirectionRange();
        painter->drawArc(g, static_cast<unsigned int>(kArcRadius * z), direction - range,
                         direction + range, colour, kCircleSegments);
        const float radians = direction * kPi / 180.0f;
        const float length = static_cast<float>(kDirectionLength * z);
        // Sine is added to y, so angles turn towards larger y. At zoom 1 a direction of 90 degrees
        // puts the tip at (g.x, g.y + 160).
        const sPoint tip(g.x + static_cast<int>(length * std::cos(radians)),
                         g.y + static_cast<int>(length * std::sin(radians)));
        painter->drawLine(g, tip, colour);
      }
    }
    // This range test depends on the order of the drag modes in their enum: a mode placed between
    // eDragCell and eDragSequencer would also turn the selected mark white.
    if (i == selected && mode >= eDragCell && mode <= eDragSequencer) colour = sColor::White;
    const sPoint p(clampInt(c.x + z * position.x), clampInt(c.y + z * position.y));
    // Right and bottom are inclusive, hence the minus one below: a handle 32 wide around p.x = 100
    // runs from 84 to 115.
    const s64 left = p.x - width / 2;
    const s64 top = p.y - height / 2;
    painter->drawFrame(sRect(clampInt(left), clampInt(top), clampInt(left + width - 1),
                             clampInt(top + height - 1)),
                       colour);
    painter->drawLine(p - sPoint(kMarkCross, 0), p + sPoint(kMarkCross, 0), colour);
    painter->drawLine(p - sPoint(0, kMarkCross), p + sPoint(0, kMarkCross), colour);
  }
}

// Lines stand 16 content units apart. The zoom must be at least 1: with 0 the step would be 0, so
// the loops would not advance and the divisions would fail.
void AnimationView::drawGrid(UIPainter* painter) const {
  const s64 z = getZoom();
  const s64 width = getSize().width;
  const s64 height = getSize().height;
  const s64 step = 16 * z;
  for (s64 x = step; x < width; x += step) {
    // The middle line is white if it falls on a step. With width 1024 and zoom 2, x = 512 gives
    // 256 on both sides; if half the unzoomed width is not a multiple of 16, no line matches.
    const sColor colour = x / z == (width / z) / 2 ? sColor::White : sColor::DarkGray;
    painter->drawLine(sPoint(static_cast<int>(x), 0),
                      sPoint(static_cast<int>(x), static_cast<int>(height)), colour);
  }
  for (s64 y = step; y < height; y += step) {
    const sColor colour = y / z == (height / z) / 2 ? sColor::White : sColor::DarkGray;
    painter->drawLine(sPoint(0, static_cast<int>(y)),
                      sPoint(static_cast<int>(width), static_cast<int>(y)), colour);
  }
}

void AnimationView::drawAnimation(UIPainter* painter, const AnimSequencer* animation,
                                  sMatrix const& parent, sColorF const& colour,
                                  unsigned int depth) const {
  SequencerResource* bound = animation->getResource();
  // Depth starts at 0 for the previewed animation, so nested levels are drawn up to and including
  // kMaxNesting. The limit also ends the recursion if sequences contain each other.
  if (!bound || depth > Sequencer::kMaxNesting) return;
  const sPoint position = animation->getPosition();
  const sMatrix matrix =
      parent * sMatrix(sVector(sFixed::One, sFixed::One), animation->getOrientation(),
                       sVector(pixels(position.x), pixels(position.y)));
  // Colours multiply down the nesting, so a half transparent parent also fades the nested
  // animations inside it.
  const sColorF own = sColorF(animation->getColor()) * colour;
  // A sequence of another class than the animation resource names no texture: its own cells
  // and particles are not drawn, its nested animations still are.
  const AnimResource* resource = bound->cast<AnimResource>();
  TextureResource* textureResource = resource ? resource->getTexture() : nullptr;
  Texture* texture = textureResource ? textureResource->getTexture() : nullptr;
  if (texture) painter->setTexture(texture);
  // Tracks are drawn in array order, so a later track covers an earlier one, and a nested
  // animation is drawn whole at its own track's place in that order.
  for (unsigned int t = 0; t < animation->getTrackNum(); ++t) {
    const ObjectBase* object = animation->getTrackArray()[t].object;
    if (!object) continue;
    if (const AnimCell* cell = object->cast<AnimCell>()) {
      if (!texture) continue;
      // After a nested animation the painter still holds that one's texture.
      painter->setTexture(texture);
      drawCell(painter, cell, matrix, own);
    } else if (const AnimGenerator* generator = object->cast<AnimGenerator>()) {
      if (!texture) continue;
      painter->setTexture(texture);
      drawGenerator(painter, generator, matrix, own);
    } else if (const AnimSequencer* nested = object->cast<AnimSequencer>()) {
      drawAnimation(painter, nested, matrix, own, depth + 1);
    }
  }
  // Nested animations may have left their own texture in the painter; on return it holds this
  // sequence's texture again, if there is one.
  if (texture) painter->setTexture(texture);
}

void AnimationView::drawCell(UIPainter* painter, const AnimCell* cell, sMatrix const& matrix,
                             sColorF const& colour) const {
  const unsigned int attribute = cell->getAttribute();
  if ((attribute & AnimCell::eAttributeVisible) == 0) return;
  setPrimitiveBlendMode(painter, cell->getBlendMode());
  painter->setTextureFiltering(UIPainter::eTextureFilteringPoint);
  const sPoint p = cell->getPosition();
  const sSize size = cell->getSize();
  // Half the size is rounded down and made signed before the subtraction; with an unsigned operand
  // a position left of the origin would wrap. A width of 5 at x = 10 runs from 8 to 13.
  s64 left = p.x - static_cast<s64>(size.width / 2);
  s64 top = p.y - static_cast<s64>(size.height / 2);
  s64 right = left + size.width;
  s64 bottom = top + size.height;
  // Flipping swaps the edges and leaves the texture coordinates alone, so the left side of the
  // image lands on the right edge and the covered area stays the same.
  if (attribute & AnimCell::eAttributeHFlip) std::swap(left, right);
  if (attribute & AnimCell::eAttributeVFlip) std::swap(top, bottom);
  const sColor vertexColour = sColorF(cell->getColor()) * colour;
  const sPoint q[4] = {toView(matrix, sVector(pixels(left), pixels(top))),
                       toView(matrix, sVector(pixels(right), pixels(top))),
                       toView(matrix, sVector(pixels(left), pixels(bottom))),
                       toView(matrix, sVector(pixels(right), pixels(bottom)))};
  drawQuad(painter, q, vertexColour, cell->getUV(), texcoordEnd(cell->getUV(), size));
}

void AnimationView::drawGenerator(UIPainter* painter, const AnimGenerator* generator,
                                  sMatrix const& matrix, sColorF const& colour) const {
  const sColorF base = sColorF(generator->getColor()) * colour;
  setPrimitiveBlendMode(painter, generator->getBlendMode());
  painter->setTextureFiltering(UIPainter::eTextureFilteringLinear);
  // Particle positions are relative to the generator: they are drawn around its Position,
  // where the game draws them.
  const sPoint origin = generator->getPosition();
  const sVector offset(pixels(origin.x), pixels(origin.y));
  // The loop goes over all particle slots up to the maximum, not over a count of live ones, so
  // isDrawn() has to sort out the idle slots.
  for (unsigned int i = 0; i < generator->getMaxParticleNum(); ++i) {
    const AnimGenerator::sParticle& particle = generator->getParticle(i);
    if (!particle.isDrawn()) continue;
    sVector p0, p1;
    particle.getCorners(p0, p1);
    sColorF particleColour = base;
    // Only alpha varies by particle; red, green and blue come from the generator and its parents.
    // The copy keeps one particle's alpha from carrying over to the next.
    particleColour.alpha *= particle.alpha;
    // p0 and p1 are opposite corners; the other two mix their coordinates, in the corner order
    // drawQuad expects.
    const sPoint q[4] = {toView(matrix, offset + p0), toView(matrix, offset + sVector(p1.x, p0.y)),
                         toView(matrix, offset + sVector(p0.x, p1.y)), toView(matrix, offset + p1)};
    drawQuad(painter, q, particleColour, particle.uv, texcoordEnd(particle.uv, particle.size));
  }
}

void AnimationView::drawCurve(UIPainter* painter, unsigned int trackIndex) const {
  SequencerResourceIntermediate* resource = mpTool->getEditedResource();
  if (!resource) return;
  ObjectList& tracks = resource->getTrackList();
  // The index was counted on the preview player's tracks, while this list belongs to the edited
  // resource, so it is checked against the list's own size.
  if (trackIndex >= tracks.size()) return;
  ObjectBase* object = tracks[trackIndex];
  const SequencerTrack* track = object ? object->cast<SequencerTrack>() : nullptr;
  if (!track) return;
  const SequencerLane* lane = track->findLane(AutoString("Position"));
  if (!lane) return;
  const sPoint c = getCenter();
  const s64 z = getZoom();
  const unsigned int frame = mpTool->getEditedFrame();
  auto toCanvas = [&](sPoint const& value) {
    return sPoint(clampInt(c.x + z * value.x), clampInt(c.y + z * value.y));
  };
  ObjectList const& keys = lane->key_list;
  for (LinkIterator<ObjectBase> it = keys.begin(); it != keys.end(); ++it) {
    // Only keys of a point lane carry a position.
    const PointKey* key = pointKey(*it);
    if (!key) continue;
    LinkIterator<ObjectBase> following = it;
    ++following;
    const PointKey* next = following != keys.end() ? pointKey(*following) : nullptr;
    // A key is in force from its own frame up to the frame before the next key. With keys at 0, 10
    // and 20, frame 12 marks the key at 10; the last key stays in force for all later frames.
    const bool inForce = frame >= key->getFrame() && (!next || next->getFrame() > frame);
    const sColor colour = inForce ? sColor::Red : sColor::Blue;
    const sPoint at = toCanvas(keyValue(key));
    if (next) {
      // The mode of the earlier key decides how the stretch to the next one is drawn. Modes other
      // than linear and Hermite leave just the crosses, with no line between them.
      if (key->getInterpolateType() == SequencerResource::eInterpolateLinear) {
        painter->drawLine(at, toCanvas(keyValue(next)), colour);
      } else if (key->getInterpolateType() == SequencerResource::eInterpolateHermite) {
        drawHermiteCurve(painter, colour, keys, it);
      }
    }
    painter->drawLine(at - sPoint(kCurveCross, 0), at + sPoint(kCurveCross, 0), colour);
    painter->drawLine(at - sPoint(0, kCurveCross), at + sPoint(0, kCurveCross), colour);
  }
}

// Draws the stretch from key to the one after it as ten straight chords of a cubic. The slopes at
// both ends come from the neighbouring keys, so up to four keys shape one stretch.
void AnimationView::drawHermiteCurve(UIPainter* painter, sColor colour, ObjectList const& keys,
                                     LinkIterator<ObjectBase> key) const {
  const PointKey* k = pointKey(*key);
  LinkIterator<ObjectBase> after = key;
  ++after;
  const PointKey* n = after != keys.end() ? pointKey(*after) : nullptr;
  if (!k || !n) return;
  LinkIterator<ObjectBase> before = key;
  // The comparison below expects a step back from the first key to land on end(), which then
  // counts as having no earlier key.
  --before;
  const PointKey* p = before != keys.end() ? pointKey(*before) : nullptr;
  LinkIterator<ObjectBase> afterNext = after;
  ++afterNext;
  const PointKey* k2 = afterNext != keys.end() ? pointKey(*afterNext) : nullptr;

  const sPoint kv = keyValue(k);
  const sPoint nv = keyValue(n);
  float a[2];
  float b[2];
  float m0[2];
  for (int axis = 0; axis < 2; ++axis) {
    const float kx = static_cast<float>(axis ? kv.y : kv.x);
    const float nx = static_cast<float>(axis ? nv.y : nv.x);
    const float d = nx - kx;
    // The starting slope depends on how the stretch before this key is interpolated: after a
    // linear one it continues that line, after a Hermite one it is half the distance between the
    // outer keys, otherwise it is 0. The end slope t1 follows the same pattern with n's mode and
    // the key after n.
    float t0 = 0.0f;
    if (p) {
      const float px = static_cast<float>(axis ? keyValue(p).y : keyValue(p).x);
      if (p->getInterpolateType() == SequencerResource::eInterpolateLinear) {
        t0 = kx - px;
      } else if (p->getInterpolateType() == SequencerResource::eInterpolateHermite) {
        t0 = 0.5f * (nx - px);
      }
    }
    float t1 = 0.0f;
    if (k2) {
      const float qx = static_cast<float>(axis ? keyValue(k2).y : keyValue(k2).x);
      if (n->getInterpolateType() == SequencerResource::eInterpolateLinear) {
        t1 = qx - nx;
      } else if (n->getInterpolateType() == SequencerResource::eInterpolateHermite) {
        t1 = 0.5f * (qx - kx);
      }
    }
    // Coefficients of a·t³ + b·t² + t0·t, measured from the key's value, so t = 1 gives d. From 0
    // to 10 with both slopes 0, a is -20 and b is 30, which gives 5 at t = 0.5.
    a[axis] = -2.0f * d + t0 + t1;
    b[axis] = 3.0f * d - 2.0f * t0 - t1;
    m0[axis] = t0;
  }
  const sPoint c = getCenter();
  const s64 z = getZoom();
  auto toCanvas = [&](s64 x, s64 y) {
    return sPoint(clampInt(c.x + z * x), clampInt(c.y + z * y));
  };
  sPoint previous = toCanvas(kv.x, kv.y);
  float t = 0.0f;
  for (int step = 0; step < 10; ++step) {
    t += 0.1f;
    const float hx = a[0] * t * t * t + b[0] * t * t + m0[0] * t;
    const float hy = a[1] * t * t * t + b[1] * t * t + m0[1] * t;
    // The cubic yields an offset, so the key's own value is added back before zoom and centre are
    // applied.
    const sPoint point = toCanvas(static_cast<s64>(hx) + kv.x, static_cast<s64>(hy) + kv.y);
    painter->drawLine(previous, point, colour);
    previous = point;
  }
}
