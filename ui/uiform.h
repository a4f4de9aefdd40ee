// The container that windows and panels stand on: its clients live in an inner element, the
// client holder, that fills the form's client region and shifts its children by the client
// position. A form may lay its clients out in rows, paint its client region and let the region
// follow its size.
#pragma once

#include "ui/uibase.h"

class UIScrollBar;

class UIForm : public UIBase {
 public:
  enum eFormAttribute {
    eFormAttributeScrollBar = 1,    // scroll bars when the clients do not fit
    eFormAttributeFlowLayout = 2,   // clients in rows with 2-pixel gaps
    eFormAttributePaintClient = 4,  // fills the client region
    eFormAttributeFollowSize = 8,   // the client region follows the form's size
  };
  enum eFormStatus {
    eFormStatusHorizontalBar = 1,
    eFormStatusVerticalBar = 2,
  };
  static const int kFlowGap = 2;
  static const int kBarReserve = 14;  // a bar is 12 thick with 2 pixels beside it

  class UIClientHolder : public UIBase {
   public:
    explicit UIClientHolder(UIForm* form);

    UIForm* getForm() const { return mpForm; }
    void setClientPosition(sPoint const& position) { mClientPosition = position; }
    sPoint const& getClientPosition() const { return mClientPosition; }

    // Its children are placed relative to its absolute rectangle moved by the client
    // position, and clipped to its own drawing rectangle.
    void updateRegion(sRect const& parentAbsRegion, sRect const& parentDrawRegion) override;
    // With the form's bars, each non-zero component of the wheel goes to its bar; else the
    // wheel goes on to the form.
    void eventMouseWheel(sPoint const& amount) override;
    // What the clients leave goes on to the form.
    void eventKeyDown(unsigned int keyCode, unsigned int combinationKey) override;
    void eventKeyUp(unsigned int keyCode, unsigned int combinationKey) override;
    void eventBeginEdit() override;
    void eventEndEdit() override;
    void eventCustom(UIMessage const& message) override;

   private:
    UIForm* mpForm;  // not owned
    sPoint mClientPosition;
  };

  explicit UIForm(unsigned int formAttribute);

  // The holder owns the clients.
  void addClient(UIBase* client);
  // Removes and deletes every client.
  void removeClient();
  UIClientHolder* getClientHolder() const { return mpClientHolder; }

  void setClientRegion(sRect const& region) { mClientRegion = region; }
  sRect const& getClientRegion() const { return mClientRegion; }
  void setClientPosition(sPoint const& position) { mpClientHolder->setClientPosition(position); }
  sPoint const& getClientPosition() const { return mpClientHolder->getClientPosition(); }
  // Each where that bar exists, clamped by the bar.
  void setScrollBarPosition(sPoint const& position);
  // (horizontal, vertical); 0 for a missing bar.
  sPoint getScrollBarPosition() const;
  sSize getScrollBarRange() const;
  UIScrollBar* getHorizontalBar() const { return mpHorizontalBar; }
  UIScrollBar* getVerticalBar() const { return mpVerticalBar; }
  // The clients' extent in the form's coordinates.
  sRect getClientExistRegion() const;
  unsigned int getFormAttribute() const { return mFormAttribute; }
  unsigned int getFormStatus() const { return mFormStatus; }

  // Places the clients in rows of the width; returns the size they need.
  sSize alignClient(unsigned int width);
  // The space flow layout leaves between a whole-line client and the client above it; none
  // unless set.
  void setLineGap(int gap) { mLineGap = gap; }
  // Places the holder over the client region, laying the clients out first with flow layout.
  void updateClientRegion();

  void update(float delta) override;
  void eventSize() override;
  void eventPaint(UIPainter* painter) override;

 private:
  UIClientHolder* mpClientHolder;  // a child
  sRect mClientRegion;
  sSize mLastSize;
  u32 mFormAttribute;
  u32 mFormStatus;
  int mLineGap;
  UIScrollBar* mpHorizontalBar;  // children, with eFormAttributeScrollBar only
  UIScrollBar* mpVerticalBar;
};
