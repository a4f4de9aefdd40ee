/*
 * Draws the user interface's shapes and text into a DrawContext, taking positions local to an
 * element. Each basic primitive adds mOrigin, selects the vertex layout and passes the result to
 * ToolSystem; frames, grooves, circles and arcs are built from drawLine and so must not add the
 * origin themselves. setRegion has to come before an element is drawn, as it sets both the clip
 * and that origin. Blend mode and filtering are remembered in the painter, because drawing text
 * overrides them in the context.
 */
#include "ui/uipainter.h"

#include <cmath>
#include <cstring>

#include "engine/toolsystem.h"
#include "engine/viewsystem.h"
#include "foundation/debug.h"
#include "foundation/fixedmath.h"
#include "ui/uisystem.h"

namespace {

// The arc's degrees become radians with this value of pi.
const float kArcPi = 3.1415925f;

}  // namespace

// Sets up the context for the UI view in full. The scissor starts as the whole viewport, so
// drawing before the first setRegion is clipped to that alone.
UIPainter::UIPainter(DrawContext* context, unsigned int level)
    : mpContext(context),
      mpTexture(nullptr),
      mBlendMode(eBlendModeNone),
      mFiltering(eTextureFilteringLinear),
      mOrigin(0, 0),
      mPriority(level) {
  ViewSystem* views = ViewSystem::getInstance();
  mpContext->setView(kUIView);
  const sRect viewport = views->getViewport(kUIView);
  mpContext->setViewport(viewport);
  mpContext->setScissorRect(viewport);
  mpContext->setProjectionRect(views->getProjection(kUIView));
  mpContext->setDrawLevel(0, mPriority);
}

// Leaves view, viewport, scissor and projection as the caller set them. setPriority passes 0 where
// this passes kGameViewDrawLevel, so the painter stays on that level only while its priority is
// left alone.
UIPainter::UIPainter(DrawContext* context)
    : mpContext(context),
      mpTexture(nullptr),
      mBlendMode(eBlendModeNone),
      mFiltering(eTextureFilteringLinear),
      mOrigin(0, 0),
      mPriority(0) {
  mpContext->setDrawLevel(kGameViewDrawLevel, 0);
}

// ---------------------------------------------------------------------------------------------
// State

void UIPainter::setPriority(unsigned int level) {
  mPriority = level;
  mpContext->setDrawLevel(0, mPriority);
}

void UIPainter::increasePriority() { setPriority(mPriority + 1); }

// The level is unsigned: at 0 this would wrap to the largest value, so a decrease belongs after a
// matching increase.
void UIPainter::decreasePriority() { setPriority(mPriority - 1); }

// The clip goes to the context as it is, not moved by the origin, so it must already be in window
// coordinates.
void UIPainter::setRegion(sRect const& clip, sPoint const& origin) {
  mpContext->setScissorRect(clip);
  mOrigin = origin;
}

void UIPainter::setBlendMode(eBlendMode mode) {
  DEV_CHECK(static_cast<unsigned int>(mode) < 4, "Invalid blend mode.");
  // Kept so that drawCharacters can put the mode back after text. The cast relies on both enums
  // giving their modes the same numbers.
  mBlendMode = mode;
  mpContext->setBlendMode(static_cast<DrawContext::eBlendMode>(mode));
}

void UIPainter::setTextureFiltering(eTextureFiltering filtering) {
  DEV_CHECK(static_cast<unsigned int>(filtering) < 2, "Invalid texture filtering.");
  // Only stored: the context gets it from beginTextured at the next textured primitive.
  mFiltering = filtering;
}

void UIPainter::beginUntextured() { mpContext->setVertexDecl(DrawContext::eVertexDeclUntextured); }

// Texture and filtering are set anew for each primitive, since text drawn in between leaves the
// context on nearest filtering.
void UIPainter::beginTextured() {
  mpContext->setVertexDecl(DrawContext::eVertexDeclTextured);
  mpContext->setTexture(mpTexture);
  mpContext->setTextureFiltering(static_cast<DrawContext::eTextureFiltering>(mFiltering));
}

// Works on a copy, so the caller's rectangle stays local. With the origin at (100, 50), the
// rectangle (0, 0, 20, 10) becomes (100, 50, 120, 60).
sRect UIPainter::toWindow(sRect const& rect) const {
  sRect moved = rect;
  moved.translateRel(mOrigin);
  return moved;
}

// ---------------------------------------------------------------------------------------------
// Primitives

void UIPainter::drawRect(sRect const& rect, sColor color) {
  beginUntextured();
  ToolSystem::drawRect(mpContext, toWindow(rect), color, color, color, color);
}

void UIPainter::drawRect(sRect const& rect, sColor c0, sColor c1, sColor c2, sColor c3) {
  beginUntextured();
  ToolSystem::drawRect(mpContext, toWindow(rect), c0, c1, c2, c3);
}

// The texture coordinates are passed on unchanged; the origin moves the rectangle alone.
void UIPainter::drawRect(sRect const& rect, sColor color, sTexcoord a, sTexcoord b) {
  beginTextured();
  ToolSystem::drawRect(mpContext, toWindow(rect), color, color, color, color, a, b);
}

void UIPainter::drawRect(sRect const& rect, sColor c0, sColor c1, sColor c2, sColor c3, sTexcoord a,
                         sTexcoord b) {
  beginTextured();
  ToolSystem::drawRect(mpContext, toWindow(rect), c0, c1, c2, c3, a, b);
}

void UIPainter::drawTriangle(sPoint const& p0, sPoint const& p1, sPoint const& p2, sColor color) {
  beginUntextured();
  ToolSystem::drawTriangle(mpContext, toWindow(p0), toWindow(p1), toWindow(p2), color, color,
                           color);
}

void UIPainter::drawTriangle(sPoint const& p0, sPoint const& p1, sPoint const& p2, sColor c0,
                             sColor c1, sColor c2) {
  beginUntextured();
  ToolSystem::drawTriangle(mpContext, toWindow(p0), toWindow(p1), toWindow(p2), c0, c1, c2);
}

void UIPainter::drawTriangle(sPoint const& p0, sPoint const& p1, sPoint const& p2, sColor color,
                             sTexcoord uv0, sTexcoord uv1, sTexcoord uv2) {
  beginTextured();
  ToolSystem::drawTriangle(mpContext, toWindow(p0), toWindow(p1), toWindow(p2), color, color, color,
                           uv0, uv1, uv2);
}

void UIPainter::drawTriangle(sPoint const& p0, sPoint const& p1, sPoint const& p2, sColor c0,
                             sColor c1, sColor c2, sTexcoord uv0, sTexcoord uv1, sTexcoord uv2) {
  beginTextured();
  ToolSystem::drawTriangle(mpContext, toWindow(p0), toWindow(p1), toWindow(p2), c0, c1, c2, uv0,
                           uv1, uv2);
}

// The base of the composite shapes below: the origin is added here, once, for all of them.
void UIPainter::drawLine(sPoint const& p0, sPoint const& p1, sColor color) {
  beginUntextured();
  ToolSystem::drawLine(mpContext, toWindow(p0), toWindow(p1), color, color);
}

void UIPainter::drawLine(sPoint const& p0, sPoint const& p1, sColor c0, sColor c1) {
  beginUntextured();
  ToolSystem::drawLine(mpContext, toWindow(p0), toWindow(p1), c0, c1);
}

// ---------------------------------------------------------------------------------------------
// Frames, bevels, grooves, marks

void UIPainter::drawFourLines(sRect const& rect, sColor top, sColor left, sColor bottom,
                              sColor right) {
  // Right and bottom lie just outside the area, hence the - 1 on those two lines: (0, 0, 10, 8)
  // gets its bottom line at y 7 and its right line at x 9. Where lines meet at a corner, the later
  // one is drawn over the earlier.
  const int l = rect.left;
  const int t = rect.top;
  const int r = rect.right;
  const int b = rect.bottom;
  drawLine(sPoint(l, t), sPoint(r, t), top);
  drawLine(sPoint(l, t), sPoint(l, b), left);
  drawLine(sPoint(l, b - 1), sPoint(r, b - 1), bottom);
  drawLine(sPoint(r - 1, t), sPoint(r - 1, b), right);
}

void UIPainter::drawFrame(sRect const& rect, sColor color) {
  drawFourLines(rect, color, color, color, color);
}

// Light on top and left with dark on bottom and right makes the area look raised; drawConcaveRect
// swaps the two for a sunken look.
void UIPainter::drawConvexRect(sRect const& rect) {
  UISystem* ui = UISystem::getInstance();
  drawFourLines(rect, ui->HighLightColor, ui->HighLightColor, ui->DarkLightColor,
                ui->DarkLightColor);
}

void UIPainter::drawConcaveRect(sRect const& rect) {
  UISystem* ui = UISystem::getInstance();
  drawFourLines(rect, ui->DarkLightColor, ui->DarkLightColor, ui->HighLightColor,
                ui->HighLightColor);
}

void UIPainter::drawConcaveLine(sPoint const& p1, sPoint const& p2) {
  UISystem* ui = UISystem::getInstance();
  drawLine(p1, p2, ui->DarkLightColor);
  // Taken in 64 bits so that neither the difference of two far coordinates nor its negation can
  // overflow.
  const s64 dx = static_cast<s64>(p2.x) - p1.x;
  const s64 dy = static_cast<s64>(p2.y) - p1.y;
  // The light line lies beside the dark one, across its main direction: (0, 0) to (10, 0) is
  // repeated one pixel lower, (0, 0) to (0, 10) one pixel to the right. An exact diagonal shifts
  // right.
  const sPoint shift = (dx < 0 ? -dx : dx) <= (dy < 0 ? -dy : dy) ? sPoint(1, 0) : sPoint(0, 1);
  drawLine(p1 + shift, p2 + shift, ui->HighLightColor);
}

// The tick has a fixed size and uses only the rectangle's centre: (0, 0, 14, 14) gives strokes
// from (4, 7) to (6, 9) and on to (9, 3).
void UIPainter::drawCheck(sRect const& rect, sColor color) {
  const sPoint c((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  drawLine(sPoint(c.x - 3, c.y), sPoint(c.x - 1, c.y + 2), color);
  drawLine(sPoint(c.x - 1, c.y + 2), sPoint(c.x + 2, c.y - 4), color);
}

// Draws a polygon with the given number of sides, starting at the rightmost point; more segments
// make it rounder.
void UIPainter::drawCircle(sPoint const& center, unsigned int radius, sColor color,
                           unsigned int segments) {
  const sFixed r(static_cast<int>(radius), 16);
  const sPoint first = center + sPoint(static_cast<int>(radius), 0);
  // With 0 or 1 segment only the first vertex exists: one line of length 0, and no loop over
  // segments - 1, which would wrap for 0.
  if (segments < 2) {
    drawLine(first, first, color);
    return;
  }
  sPoint previous = first;
  for (unsigned int k = 1; k < segments; ++k) {
    // Multiplying before dividing keeps the rounding below one degree at each vertex instead of
    // adding it up: 7 segments give 51, 102, 154 and so on.
    const int degrees = static_cast<int>(k * 360u / segments);
    const sPoint vertex =
        center + sPoint(static_cast<int>(TrigonometricalFunction::getCos(degrees) * r),
                        static_cast<int>(TrigonometricalFunction::getSin(degrees) * r));
    drawLine(previous, vertex, color);
    previous = vertex;
  }
  // The last side returns to the stored first vertex, so the outline closes whatever the rounding
  // did.
  drawLine(previous, first, color);
}

// Outlines a slice, not just the curve: a line from the centre to each end, joined by the given
// number of chords. Angles are in degrees, and growing ones turn toward larger y.
void UIPainter::drawArc(sPoint const& center, unsigned int radius, float startAngle, float endAngle,
                        sColor color, unsigned int segments) {
  const float a0 = startAngle * kArcPi / 180.0f;
  const float a1 = endAngle * kArcPi / 180.0f;
  const float r = static_cast<float>(radius);
  // 0 segments: vertex 0 at the start angle, without dividing by 0.
  const float step = segments ? (a1 - a0) / static_cast<float>(segments) : 0.0f;
  auto vertexAt = [&](unsigned int k) {
    // Computed from k rather than by adding step repeatedly, so rounding errors do not pile up.
    // From 0 to 90 degrees in 3 segments the vertices lie at 0, 30, 60 and 90.
    const float angle = a0 + static_cast<float>(k) * step;
    return center +
           sPoint(static_cast<int>(std::cos(angle) * r), static_cast<int>(std::sin(angle) * r));
  };
  sPoint previous = vertexAt(0);
  drawLine(center, previous, color);
  // Runs up to and including segments, as an arc has one more vertex than it has chords. With 0
  // segments it is skipped and both lines from the centre end at the start vertex.
  for (unsigned int k = 1; k <= segments; ++k) {
    const sPoint vertex = vertexAt(k);
    drawLine(previous, vertex, color);
    previous = vertex;
  }
  drawLine(center, previous, color);
}

void UIPainter::drawGroup(sRect const& rect, const char* title, sColor color) {
  // The top edge drops 6 pixels so that the title straddles it. Right and bottom give up one pixel
  // for the light half of each groove: (0, 0, 100, 50) gives (0, 6, 99, 49), with the right groove
  // at x 98 and 99.
  const sRect box(rect.left, rect.top + 6, rect.right - 1, rect.bottom - 1);
  drawConcaveLine(sPoint(box.right - 1, box.top), sPoint(box.right - 1, box.bottom + 1));
  drawConcaveLine(sPoint(box.left, box.bottom - 1), sPoint(box.right, box.bottom - 1));
  if (!title) {
    drawConcaveLine(sPoint(box.left, box.top), sPoint(box.right + 1, box.top));
    // Starts one pixel lower than the box, beneath the dark line of the top groove.
    drawConcaveLine(sPoint(box.left, box.top + 1), sPoint(box.left, box.bottom + 1));
    return;
  }
  const s64 width = static_cast<s64>(std::strlen(title)) * kFontWidth;
  const s64 limit = static_cast<s64>(rect.right) - 6;
  const s64 left = static_cast<s64>(rect.left) + 6;
  // A long title is cut 6 pixels before the right edge. In a rectangle narrower than 12 this falls
  // left of the title's start, and drawString then draws nothing.
  const int right = static_cast<int>(left + width > limit ? limit : left + width);
  const sRect titleRect(static_cast<int>(left), rect.top, right, rect.top + kFontHeight);
  // The top groove is drawn in two parts, leaving 2 pixels free on each side of the title. With
  // rect.left at 0 the title starts at 6 and the first part ends at 4.
  drawConcaveLine(sPoint(box.left, box.top), sPoint(titleRect.left - 2, box.top));
  drawConcaveLine(sPoint(titleRect.right + 2, box.top), sPoint(box.right + 1, box.top));
  drawConcaveLine(sPoint(box.left, box.top + 1), sPoint(box.left, box.bottom + 1));
  drawString(titleRect, title, color, eAlignmentLeftCenter);
}

void UIPainter::drawGroup(sRect const& rect, AutoString const& title, sColor color) {
  drawGroup(rect, title.c_str(), color);
}

// ---------------------------------------------------------------------------------------------
// Text

void UIPainter::drawCharacters(sPoint const& position, const char* text, sColor color,
                               sRect const& clip) {
  // Position and clip arrive in window coordinates already, so the origin must not be added again
  // here.
  mpContext->setBlendMode(DrawContext::eBlendModeAlpha);
  mpContext->setVertexDecl(DrawContext::eVertexDeclTextured);
  mpContext->setTextureFiltering(DrawContext::eTextureFilteringNearest);
  ToolSystem::getInstance()->drawString(mpContext, position, text, kFontWidth, color, clip);
  // Blending is restored because primitives do not set it themselves; vertex layout and filtering
  // need no such step, as the begin functions choose them.
  mpContext->setBlendMode(static_cast<DrawContext::eBlendMode>(mBlendMode));
}

// Draws as many characters as fit the rectangle, and the alignment decides which part of a longer
// text is kept.
void UIPainter::drawString(sRect const& rect, const char* text, sColor color,
                           eAlignment alignment) {
  if (!text || !*text) return;
  // A rectangle turned inside out would read as an immense one.
  if (rect.right < rect.left || rect.bottom < rect.top) return;
  const u64 width = rect.getWidth();
  // Text is left out altogether when a full line does not fit in height, or when the width is 5 or
  // less.
  if (rect.getHeight() < static_cast<unsigned int>(kFontHeight) || width <= 5) return;

  const u64 length = std::strlen(text);
  // The added 5 lets a last character that fits only in part still count; the clip trims what
  // sticks out.
  u64 count = (width + 5) / kFontWidth;
  if (length < count) count = length;
  // The buffer holds 254 characters; the cut still follows the alignment.
  if (count > kTextBufferSize - 1) count = kTextBufferSize - 1;

  const s64 l = rect.left;
  const s64 t = rect.top;
  const s64 r = rect.right;
  const s64 b = rect.bottom;
  const s64 cells = static_cast<s64>(count) * kFontWidth;
  s64 x = l;
  u64 first = 0;
  // The alignment packs two choices into one number: divided by 3 it gives left, centre or right,
  // and its remainder gives top, centre or bottom. A value of 5 means centre (5 / 3 = 1) and
  // bottom (5 % 3 = 2).
  switch (alignment / 3) {
    case 1:
      x = (l + r - cells) / 2;
      // Centred text loses characters at both ends: with length 20 and count 11, first is 4, so 4
      // go in front and 5 behind.
      first = (length - count) / 2;
      break;
    case 2:
      x = r - cells;
      // Right-aligned text keeps its end: with length 20 and count 11, the first 9 characters are
      // dropped.
      first = length - count;
      break;
    default:
      break;
  }
  s64 y = t;
  switch (alignment % 3) {
    case 1:
      // The height test above ensures that y does not rise above the top edge.
      y = (t + b - kFontHeight) / 2;
      break;
    case 2:
      y = b - kFontHeight;
      break;
    default:
      break;
  }

  char buffer[kTextBufferSize];
  // The cut piece needs its own copy, because the source has no terminator at the point where the
  // piece ends.
  std::memcpy(buffer, text + first, count);
  buffer[count] = '\0';
  const sPoint position(static_cast<int>(x + mOrigin.x), static_cast<int>(y + mOrigin.y));
  drawCharacters(position, buffer, color, toWindow(rect));
}

void UIPainter::drawString(sRect const& rect, AutoString const& text, sColor color,
                           eAlignment alignment) {
  drawString(rect, text.c_str(), color, alignment);
}

void UIPainter::drawString(sPoint const& point, const char* text, sColor color) {
  // No cut, alignment or buffer here: the text is passed on whole, whatever its length.
  if (!text || !*text) return;
  // Only the origin's quadrant bounds it: the scissor does the rest.
  drawCharacters(toWindow(point), text, color, sRect::Max);
}

void UIPainter::drawString(sPoint const& point, AutoString const& text, sColor color) {
  drawString(point, text.c_str(), color);
}
