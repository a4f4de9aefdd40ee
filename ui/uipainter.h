// The drawing interface every eventPaint receives. Built on a draw job's stack around one draw
// context, it fixes the view and draw level of what is drawn through it, keeps the painted
// element's origin and clip, and turns each call into vertices recorded through the tool
// overlay's immediate routines. Coordinates given to a call are relative to the origin; the
// recorded vertices are in window pixels of the UI view (5) or in the coordinates of a game view.
#pragma once

#include "engine/drawcontext.h"
#include "foundation/autostring.h"
#include "foundation/types.h"

class Texture;

class UIPainter {
 public:
  enum eBlendMode {
    eBlendModeNone = 0,
    eBlendModeAlpha = 1,
    eBlendModeAdd = 2,
    eBlendModeSubtract = 3,
  };
  enum eTextureFiltering {
    eTextureFilteringPoint = 0,
    eTextureFilteringLinear = 1,
  };
  // Horizontal x 3 + vertical; horizontal 0 left, 1 centre, 2 right; vertical 0 top, 1 centre,
  // 2 bottom.
  enum eAlignment {
    eAlignmentLeftTop = 0,
    eAlignmentLeftCenter = 1,
    eAlignmentLeftBottom = 2,
    eAlignmentCenterTop = 3,
    eAlignmentCenterCenter = 4,
    eAlignmentCenterBottom = 5,
    eAlignmentRightTop = 6,
    eAlignmentRightCenter = 7,
    eAlignmentRightBottom = 8,
  };

  static const unsigned int kUIView = 5;
  // Game-view painters start above everything of their view: 16383 keeps 4095 in the key.
  static const unsigned int kGameViewDrawLevel = 16383;
  static const int kFontWidth = 6;
  static const int kFontHeight = 12;
  // Characters of one text in a rectangle, the terminating zero not counted.
  static const unsigned int kTextBufferSize = 255;

  // The UI painter: the context goes to view 5 with its viewport, scissor and projection, at
  // draw level 0 with the UI level as sub-level. The context's blend mode is left as it is.
  UIPainter(DrawContext* context, unsigned int level);
  // The game-view painter: the context keeps its view and rectangles; the highest level.
  explicit UIPainter(DrawContext* context);
  ~UIPainter() {}

  // Each sets draw level 0 with the priority as sub-level.
  void setPriority(unsigned int level);
  void increasePriority();
  void decreasePriority();
  unsigned int getPriority() const { return mPriority; }
  // The clip (window pixels) becomes the context's scissor; later calls are relative to origin.
  void setRegion(sRect const& clip, sPoint const& origin);
  sPoint const& getOrigin() const { return mOrigin; }

  // 4 or more is the fatal "Invalid blend mode.". Set on the context at once.
  void setBlendMode(eBlendMode mode);
  eBlendMode getBlendMode() const { return mBlendMode; }
  // Remembered; the next textured call applies it.
  void setTexture(Texture* texture) { mpTexture = texture; }
  Texture* getTexture() const { return mpTexture; }
  // 2 or more is the fatal "Invalid texture filtering.". Remembered like the texture.
  void setTextureFiltering(eTextureFiltering filtering);
  eTextureFiltering getTextureFiltering() const { return mFiltering; }
  static sSize getFontSize() { return sSize(kFontWidth, kFontHeight); }
  DrawContext* getContext() const { return mpContext; }

  // Quads: colours at left-top, right-top, left-bottom, right-bottom; a at left-top and b at
  // right-bottom for the textured forms.
  void drawRect(sRect const& rect, sColor color);
  void drawRect(sRect const& rect, sColor c0, sColor c1, sColor c2, sColor c3);
  void drawRect(sRect const& rect, sColor color, sTexcoord a, sTexcoord b);
  void drawRect(sRect const& rect, sColor c0, sColor c1, sColor c2, sColor c3, sTexcoord a,
                sTexcoord b);
  void drawTriangle(sPoint const& p0, sPoint const& p1, sPoint const& p2, sColor color);
  void drawTriangle(sPoint const& p0, sPoint const& p1, sPoint const& p2, sColor c0, sColor c1,
                    sColor c2);
  void drawTriangle(sPoint const& p0, sPoint const& p1, sPoint const& p2, sColor color,
                    sTexcoord uv0, sTexcoord uv1, sTexcoord uv2);
  void drawTriangle(sPoint const& p0, sPoint const& p1, sPoint const& p2, sColor c0, sColor c1,
                    sColor c2, sTexcoord uv0, sTexcoord uv1, sTexcoord uv2);
  void drawLine(sPoint const& p0, sPoint const& p1, sColor color);
  void drawLine(sPoint const& p0, sPoint const& p1, sColor c0, sColor c1);

  // Four lines: top, left, then bottom and right one pixel inside the right and bottom edges.
  void drawFrame(sRect const& rect, sColor color);
  // Top and left in the theme's highlight, bottom and right in its dark colour.
  void drawConvexRect(sRect const& rect);
  // The reverse of the convex bevel.
  void drawConcaveRect(sRect const& rect);
  // A dark line and a light one beside it: right of a vertical groove, below a horizontal one.
  void drawConcaveLine(sPoint const& p1, sPoint const& p2);
  void drawCheck(sRect const& rect, sColor color);
  void drawCircle(sPoint const& center, unsigned int radius, sColor color, unsigned int segments);
  // Angles in degrees; the outline of the sector from the centre.
  void drawArc(sPoint const& center, unsigned int radius, float startAngle, float endAngle,
               sColor color, unsigned int segments);
  // A null title draws the box without one.
  void drawGroup(sRect const& rect, const char* title, sColor color);
  void drawGroup(sRect const& rect, AutoString const& title, sColor color);
  // Fitted into the rectangle: a text too long shows its beginning, middle or end by the
  // horizontal alignment.
  void drawString(sRect const& rect, const char* text, sColor color, eAlignment alignment);
  void drawString(sRect const& rect, AutoString const& text, sColor color, eAlignment alignment);
  // From the point rightwards, without a length limit; the scissor alone clips it.
  void drawString(sPoint const& point, const char* text, sColor color);
  void drawString(sPoint const& point, AutoString const& text, sColor color);

 private:
  UIPainter(const UIPainter&) = delete;
  UIPainter& operator=(const UIPainter&) = delete;

  void beginUntextured();
  void beginTextured();
  sPoint toWindow(sPoint const& point) const { return point + mOrigin; }
  sRect toWindow(sRect const& rect) const;
  void drawFourLines(sRect const& rect, sColor top, sColor left, sColor bottom, sColor right);
  // Font texture, alpha blending and point filtering for count characters at position (window
  // pixels), clipped; the blend mode returns to the painter's afterwards.
  void drawCharacters(sPoint const& position, const char* text, sColor color, sRect const& clip);

  DrawContext* mpContext;
  Texture* mpTexture;  // no reference held
  eBlendMode mBlendMode;
  eTextureFiltering mFiltering;
  sPoint mOrigin;
  u32 mPriority;
};
