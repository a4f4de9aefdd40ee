// The animation editor: the sequence editor over an animation sequence, with an animation
// player as its preview and primitives as its track classes, and above its panes the animation
// view, a zoomable canvas on which the preview animation is drawn and its primitives are moved
// and sized with the mouse and keys, beside the texture form, on which a cell's or generator's
// texture rectangle is cut from the animation's texture. Both panes edit the preview player's
// objects only; the sequence changes when the editor stores their values in keys.
#pragma once

#include "foundation/fixedmath.h"
#include "foundation/types.h"
#include "object/objectlist.h"
#include "object/typeinfo.h"
#include "sequencer/sequencertool.h"
#include "ui/uibase.h"
#include "ui/uiform.h"

class AnimCell;
class AnimGenerator;
class AnimResource;
class AnimSequencer;
class ObjectBase;
class Sequencer;
class SequencerResourceIntermediate;
class TextureResource;
class UIPainter;
class UISplitter;
class UITextureResourceControl;
template <class T>
class LinkIterator;

// What the panes read of the editor that owns them: the preview player, the selection and the
// edited sequence. The editor answers for all four on the UI thread of its window.
class AnimToolAccess {
 public:
  // The preview player, or null.
  virtual Sequencer* getPreviewPlayer() const = 0;
  // The selected track's index, or -1.
  virtual int getSelectedTrackIndex() const = 0;
  // The edited sequence, or null.
  virtual SequencerResourceIntermediate* getEditedResource() const = 0;
  virtual unsigned int getEditedFrame() const = 0;

  // The object of the preview player's selected track, or null when there is no player, no
  // selection or no object.
  ObjectBase* getSelectedTrackObject() const;

 protected:
  ~AnimToolAccess() {}
};

class AnimationForm : public UIForm {
 public:
  class AnimationView : public UIBase {
   public:
    enum eDragMode {
      eDragNone = 0,
      eDragCell = 1,
      eDragCollision = 2,
      eDragGenerator = 3,
      eDragSequencer = 4,
      eDragPan = 5,
    };
    static const u32 kDragModeMask = 0x7;
    static const u32 kStatePanKey = 0x8;
    static const u32 kStateGrid = 0x10;
    static const u32 kStateCurve = 0x20;
    static const u32 kZoomShift = 6;
    static const u32 kZoomMask = 0xF;
    static const u32 kMaxZoom = 8;
    // The canvas is this many pixels at zoom 1, the animation's origin at its middle.
    static const int kCanvasSize = 1024;
    // Dragged positions stay within these in each axis.
    static const int kPositionMin = -512;
    static const int kPositionMax = 511;

    AnimationView(AnimationForm* form, AnimToolAccess* tool);

    // The view becomes 1024 z pixels square; the point in the middle of the visible area stays.
    void setZoom(unsigned int zoom);
    unsigned int getZoom() const { return (mState >> kZoomShift) & kZoomMask; }
    unsigned int getDragMode() const { return mState & kDragModeMask; }
    u32 getState() const { return mState; }
    sColor getBackgroundColor() const { return mBackgroundColor; }
    sPoint const& getDragOrigin() const { return mDragOrigin; }
    // The middle of the view: the animation's origin.
    sPoint getCenter() const;

    // Context menu.
    void eventGrid() { mState ^= kStateGrid; }
    void eventCurve() { mState ^= kStateCurve; }
    void eventBGBlack() { mBackgroundColor = sColor::Black; }
    void eventBGRed() { mBackgroundColor = sColor::Red; }
    void eventBGGreen() { mBackgroundColor = sColor::Green; }
    void eventBGBlue() { mBackgroundColor = sColor::Blue; }
    void eventBGWhite() { mBackgroundColor = sColor::White; }

    void eventPaint(UIPainter* painter) override;
    void eventMouseMove(sPoint const& position) override;
    void eventMouseDown(sPoint const& position, unsigned int button) override;
    void eventMouseUp(sPoint const& position, unsigned int button) override;
    void eventKeyDown(unsigned int keyCode, unsigned int combinationKey) override;
    void eventKeyUp(unsigned int keyCode, unsigned int combinationKey) override;

    // The parts of the painting.
    void drawGrid(UIPainter* painter) const;
    void drawAnimation(UIPainter* painter, const AnimSequencer* animation, sMatrix const& parent,
                       sColorF const& colour, unsigned int depth) const;
    void drawCell(UIPainter* painter, const AnimCell* cell, sMatrix const& matrix,
                  sColorF const& colour) const;
    void drawGenerator(UIPainter* painter, const AnimGenerator* generator, sMatrix const& matrix,
                       sColorF const& colour) const;
    void drawCurve(UIPainter* painter, unsigned int trackIndex) const;
    void drawHermiteCurve(UIPainter* painter, sColor colour, ObjectList const& keys,
                          LinkIterator<ObjectBase> key) const;

   private:
    // The preview object of the selected track when it is a primitive or a nested player:
    // tracks of other classes are left alone.
    ObjectBase* getSelectObject() const;
    // A corner of the animation drawn through the matrix, in view pixels.
    sPoint toView(sMatrix const& matrix, sVector const& point) const;
    void drawMarks(UIPainter* painter, unsigned int selected) const;

    AnimToolAccess* mpTool;  // not owned
    AnimationForm* mpForm;   // not owned
    sColor mBackgroundColor;
    sPoint mDragOrigin;
    u32 mState;
  };

  explicit AnimationForm(AnimToolAccess* tool);

  AnimationView* getView() const { return mpView; }

 private:
  AnimToolAccess* mpTool;  // not owned
  AnimationView* mpView;   // the only client
};

class TextureForm : public UIForm {
 public:
  class TextureView : public UIBase {
   public:
    enum eDragMode { eDragNone = 0, eDragRectangle = 1, eDragPan = 2 };
    static const u32 kDragModeMask = 0x3;
    static const u32 kStatePanKey = 0x4;
    static const u32 kStateGrid = 0x8;
    static const u32 kZoomShift = 4;
    static const u32 kZoomMask = 0xF;
    static const u32 kMaxZoom = 8;

    TextureView(TextureForm* form, AnimToolAccess* tool);
    ~TextureView() override;

    // Only with a texture; the point in the middle of the visible area stays there.
    void setZoom(unsigned int zoom);
    unsigned int getZoom() const { return (mState >> kZoomShift) & kZoomMask; }
    unsigned int getDragMode() const { return mState & kDragModeMask; }
    u32 getState() const { return mState; }
    TextureResource* getTexture() const { return mpTexture; }
    void eventGrid() { mState ^= kStateGrid; }

    // Follows the edited animation's texture.
    void update(float delta) override;
    void eventPaint(UIPainter* painter) override;
    void eventMouseMove(sPoint const& position) override;
    void eventMouseDown(sPoint const& position, unsigned int button) override;
    void eventKeyDown(unsigned int keyCode, unsigned int combinationKey) override;
    void eventKeyUp(unsigned int keyCode, unsigned int combinationKey) override;

   private:
    // The selected track's object when it is exactly a cell or a generator.
    ObjectBase* getSelectPrimitive() const;
    sSize getZoomedSize(unsigned int zoom) const;
    // The point kept inside the texture drawn at the zoom.
    sPoint clampToTexture(sPoint const& point) const;

    AnimToolAccess* mpTool;      // not owned
    TextureForm* mpForm;         // not owned
    TextureResource* mpTexture;  // one reference held
    sColor mBackgroundColor;
    sPoint mDragOrigin;
    u32 mState;
  };

  explicit TextureForm(AnimToolAccess* tool);

  // The edited animation's texture; null without one.
  TextureResource* getTexture() const;
  void setTexture(TextureResource* texture);
  unsigned int getTextureWidth() const;
  unsigned int getTextureHeight() const;
  // The size fields are read-only.
  void setTextureWidth(unsigned int) {}
  void setTextureHeight(unsigned int) {}

  TextureView* getView() const { return mpView; }

 private:
  AnimResource* getAnimation() const;

  AnimToolAccess* mpTool;  // not owned
  TextureView* mpView;     // a client
};

class AnimTool;
template <>
inline ObjectBase* makeTypeInstance<AnimTool>();

class AnimTool : public SequencerTool, public AnimToolAccess {
 public:
  typedef ::AnimationForm AnimationForm;
  typedef ::TextureForm TextureForm;

  // The texture form keeps this width, the sequence editor's panes this height.
  static const unsigned int kTextureSplitSize = 256;
  static const unsigned int kSequenceSplitSize = 128;

  // Edits no resource until one is bound; the File menu opens and saves animation sequences.
  explicit AnimTool(AnimResource* resource);
  ~AnimTool() override;

  const TypeInfo* getTypeInfo() const override { return &mTypeInfo; }
  static const TypeInfo* getStaticTypeInfo() { return &mTypeInfo; }

  // AnimSequencer.
  const TypeInfo* getSequencerTypeInfo() const override;
  // AnimPrimitive: "Add Track" offers the cells, collisions and generators.
  const TypeInfo* getRootTypeInfo() const override;
  // The frame bar across the top, the outer splitter filling the rest.
  void updateLayout() override;

  Sequencer* getPreviewPlayer() const override { return getSequencer(); }
  int getSelectedTrackIndex() const override { return static_cast<int>(getSelectTrackIndex()); }
  SequencerResourceIntermediate* getEditedResource() const override { return getResource(); }
  unsigned int getEditedFrame() const override { return getCurrentFrame(); }

  AnimationForm* getAnimationForm() const { return mpAnimationForm; }
  TextureForm* getTextureForm() const { return mpTextureForm; }
  // Animation area above, sequence editor below.
  UISplitter* getOuterSplitter() const { return mpOuterSplitter; }
  // Animation form left, texture form right.
  UISplitter* getInnerSplitter() const { return mpInnerSplitter; }

  static UniqueTypeInfo<AnimTool> mTypeInfo;

 private:
  AnimationForm* mpAnimationForm;  // in the inner splitter
  TextureForm* mpTextureForm;      // in the inner splitter
  UISplitter* mpOuterSplitter;     // a client
  UISplitter* mpInnerSplitter;     // in the outer splitter
};

template <>
inline ObjectBase* makeTypeInstance<AnimTool>() {
  return new AnimTool(nullptr);
}
