// The engine system that owns the user interface: the desktop, the element in focus and the
// one holding the mouse capture, and the theme colours the widgets paint with. Each frame its
// update runs the desktop's update and region update on the main thread, and draw(), called by
// the application after the update phase, paints every root element in a draw job of its own
// into the draw context of the thread that runs it, at the root's draw level in view 5.
#pragma once

#include "engine/system.h"
#include "foundation/types.h"
#include "foundation/vector.h"

class DrawContext;
class PropertyList;
class UIBase;
class UIDesktop;

class UISystem : public System {
  QUORVEL_TYPEINFO_SINGLETON(UISystem, "System")

public:
  // The desktop paints at level 0; the roots above it take the levels after.
  static const unsigned int kDesktopDrawLevel = 0;
  static const unsigned int kDrawContextReserve = 16;

  // Needs the application: the desktop takes the window's size.
  static UISystem* create();
  static UISystem* getInstance() { return mpInstance; }
  void destroy() override;

  UISystem();
  ~UISystem() override;

  // The update runs after the mouse and the keyboard have sampled the frame's input.
  void setup() override;
  // The desktop's update and region update over the window.
  void update() override;
  // The 16 published colours in their order, then the desktop's properties.
  void makePropertyList(PropertyList& list) override;

  // After the operations of System, in this order.
  // One draw job per root, each into the context that is its thread's unique data.
  virtual void draw();
  // Paints the game-view controls registered for the context's view; none are registered yet,
  // so it draws nothing.
  virtual void draw(DrawContext* context);

  // (0, 0, window width, window height).
  sRect getUIViewRect() const;
  // From every element's destructor: the element stops being the focus or the capture.
  void notifyInvalidate(UIBase* element);

  UIDesktop* getDesktop() const { return mpDesktop; }
  UIBase* getFocus() const { return mpFocus; }
  UIBase* getCapture() const { return mpCapture; }
  void setFocus(UIBase* element) { mpFocus = element; }
  void setCapture(UIBase* element) { mpCapture = element; }
  // The contexts of the draw in progress; empty between frames.
  const Vector<DrawContext>& getDrawContexts() const { return mDrawContexts; }

  // Builds a painter on the context at the level and sends the root its paint message.
  void drawJob(UIBase* root, unsigned int level, DrawContext* context);

  // The theme, read directly by the widgets; 16 of the 19 are saved.
  sColor FontColor;
  sColor ClientFontColor;
  sColor ClientSelectFontColor;
  sColor DisableFontColor;
  sColor WindowColor;
  sColor HighLightColor;
  sColor DarkLightColor;
  sColor ClientRegionColor;
  sColor ClientRegionSelectColor;
  sColor ActiveTitleBarColor;
  sColor DeactiveTitleBarColor;
  sColor ActiveTitleFontColor;
  sColor DeactiveTitleFontColor;
  sColor ScrollBarBaseColor;
  sColor MenuColor;
  sColor MenuSelectColor;
  sColor MenuFontColor;
  sColor MenuDisableFontColor;
  sColor MenuSelectFontColor;

  static sColor mDefaultFontColor;
  static sColor mDefaultClientFontColor;
  static sColor mDefaultClientSelectFontColor;
  static sColor mDefaultDisableFontColor;
  static sColor mDefaultWindowColor;
  static sColor mDefaultHighLightColor;
  static sColor mDefaultDarkLightColor;
  static sColor mDefaultClientRegionColor;
  static sColor mDefaultClientRegionSelectColor;
  static sColor mDefaultActiveTitleBarColor;
  static sColor mDefaultDeactiveTitleBarColor;
  static sColor mDefaultActiveTitleFontColor;
  static sColor mDefaultDeactiveTitleFontColor;
  static sColor mDefaultScrollBarBaseColor;
  static sColor mDefaultMenuColor;
  static sColor mDefaultMenuSelectColor;
  static sColor mDefaultMenuFontColor;
  static sColor mDefaultMenuDisableFontColor;
  static sColor mDefaultMenuSelectFontColor;

private:
  UISystem(const UISystem&) = delete;
  UISystem& operator=(const UISystem&) = delete;

  UIBase* mpFocus;
  UIBase* mpCapture;
  UIDesktop* mpDesktop;  // owned
  Vector<DrawContext> mDrawContexts;

  static UISystem* mpInstance;
};
