/*
 * Checks buttons, the slide button, groups and forms by sending messages straight to an element
 * and reading back its border, its rectangles or what its callback recorded. Mouse positions in
 * the messages are relative to the element that gets them. The elements under test stand on the
 * stack, while their children are made with new and handed over through add or addClient. A form
 * arranges its clients in update, so their positions are read after it, and absolute regions are
 * read after layout.
 */
#include "ui/uibutton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/uitesting.h"
#include "ui/uiform.h"

namespace {

using testing_ui::Log;
using testing_ui::rectText;
using testing_ui::SpyElement;

class UIButtonTest : public testing_ui::UIFixture {};

// Counts the calls it receives from buttons.
class Receiver {
 public:
  void clicked(UIButton* button) { mClicks.push_back(button); }
  std::vector<UIButton*> mClicks;
};

// Both messages go out back to back with no frame between them, so a click callback has already
// run when this returns.
void pressAndRelease(UIButton& button, sPoint down, unsigned int downMask, sPoint up,
                     unsigned int upMask) {
  button.sendMessage(UIMouseDownMessage(down, downMask), nullptr);
  button.sendMessage(UIMouseUpMessage(up, upMask), nullptr);
}

TEST_F(UIButtonTest, OnlyTheLeftButtonAlonePressesAndClicks) {
  Receiver receiver;
  UIButton button(&receiver, &Receiver::clicked, "Ok");
  button.setSize(sSize(40, 20));
  EXPECT_STREQ(button.getCaption(), "Ok");
  EXPECT_EQ(button.getBorderStyle(), UIBase::eBorderStyleConvex);
  struct Case {
    unsigned int mask;
    int upX, upY;
    bool concave;
    unsigned int clicks;
  };
  // The far edges count as inside: on a 40 by 20 button a release at (40, 20) still clicks, while
  // x = 41 or y = -1 does not. Mask 3 shows that testing for the left bit alone is not enough.
  const Case kCases[] = {
      {1, 10, 10, true, 1},                          // inside
      {1, 40, 20, true, 1},                          // on the right and bottom edges
      {1, 0, 0, true, 1},                            // on the left-top corner
      {1, 41, 10, true, 0},                          // released outside
      {1, 10, -1, true, 0},  {2, 10, 10, false, 0},  // the right button
      {3, 10, 10, false, 0},                         // left and right together
  };
  // One button serves all the cases, so a release has to restore the convex border whether it
  // clicks or not; a border left concave would spoil the next case.
  for (const Case& c : kCases) {
    receiver.mClicks.clear();
    button.sendMessage(UIMouseDownMessage(sPoint(5, 5), c.mask), nullptr);
    // The border has to be read between the press and the release, because the release resets it.
    EXPECT_EQ(button.getBorderStyle() == UIBase::eBorderStyleConcave, c.concave) << c.mask;
    button.sendMessage(UIMouseUpMessage(sPoint(c.upX, c.upY), c.mask), nullptr);
    EXPECT_EQ(receiver.mClicks.size(), c.clicks) << c.mask << " " << c.upX << "," << c.upY;
    EXPECT_EQ(button.getBorderStyle(), UIBase::eBorderStyleConvex);
  }
}

TEST_F(UIButtonTest, SetFunctionGivesAnActionToAButtonBuiltWithout) {
  Receiver receiver;
  UIButton button;
  button.setSize(sSize(10, 10));
  // A button without an action must take a full click quietly.
  pressAndRelease(button, sPoint(1, 1), 1, sPoint(1, 1), 1);
  EXPECT_TRUE(receiver.mClicks.empty());
  button.setFunction(&receiver, &Receiver::clicked);
  pressAndRelease(button, sPoint(1, 1), 1, sPoint(1, 1), 1);
  ASSERT_EQ(receiver.mClicks.size(), 1u);
  EXPECT_EQ(receiver.mClicks[0], &button);
}

// The slide's target editor: records its edits.
class SlideTarget : public SpyElement {
 public:
  explicit SlideTarget(Log* log) : SpyElement("t", log) {}
  void slid(UIButton* button) {
    // The cast holds because this method is handed to a UISlideButton alone. The amount is read
    // inside the callback since it is back at 0 once the drag has ended.
    mSlides.push_back(static_cast<UISlideButton*>(button)->getSlideAmount());
  }
  std::vector<int> mSlides;
};

TEST_F(UIButtonTest, TheSlideButtonReportsVerticalDragsToItsTarget) {
  Log log;
  SlideTarget target(&log);
  UISlideButton slide(&target, &SlideTarget::slid);
  EXPECT_EQ(slide.getTarget(), &target);
  EXPECT_EQ(slide.getClickFunctor(), nullptr);
  slide.setPosition(sPoint(100, 100));
  slide.setSize(sSize(12, 12));
  layout(&slide);
  // Passing over it: the functor runs and the amount is 0.
  slide.sendMessage(UIMouseMoveMessage(sPoint(3, 3)), nullptr);
  // The amount is the vertical distance from the press: -14 - 6 = -20. The sideways move from 6 to
  // 9 does not count.
  slide.sendMessage(UIMouseDownMessage(sPoint(6, 6), 1), nullptr);
  slide.sendMessage(UIMouseMoveMessage(sPoint(9, -14)), nullptr);
  slide.sendMessage(UIMouseUpMessage(sPoint(9, -14), 1), nullptr);
  // The release adds no third entry, and the whole drag is bracketed as a single edit.
  EXPECT_EQ(target.mSlides, (std::vector<int>{0, -20}));
  EXPECT_EQ(log, (Log{"t beginedit", "t endedit"}));
  EXPECT_EQ(slide.getSlideAmount(), 0);
}

TEST_F(UIButtonTest, AGroupLaysItsChildrenOutInRowsBelowItsTitle) {
  UIGroup group("Group");
  group.setSize(sSize(100, 0));
  EXPECT_EQ(group.getSize().height, 16u) << "an empty group is its title bar";
  const unsigned int widths[] = {60, 60, 30};
  std::vector<UIBase*> children;
  for (unsigned int width : widths) {
    UIBase* child = new UIBase(0);
    child->setSize(sSize(width, 20));
    group.add(child);
    children.push_back(child);
  }
  // Rows start below the 16-pixel title, with gaps of 2 both ways. The second child would end at
  // 60 + 2 + 60 = 122, past 100, so it wraps to y = 36 + 2 = 38. The third ends at 62 + 30 = 92
  // and stays on that row, whose bottom gives the height 58.
  group.align(100);
  EXPECT_EQ(rectText(children[0]->getRelRegion()), "0,16,60,36");
  EXPECT_EQ(rectText(children[1]->getRelRegion()), "0,38,60,58");
  EXPECT_EQ(rectText(children[2]->getRelRegion()), "62,38,92,58");
  EXPECT_EQ(group.getSize().width, 100u);
  EXPECT_EQ(group.getSize().height, 58u);
  // A child laid out by its parent takes the whole width on a row of its own.
  UIBase* wide = new UIBase(UIBase::eAttributeLayout);
  wide->setSize(sSize(10, 10));
  group.add(wide);
  // The group works out its own height, so 0 can be passed. At width 120 the first two children
  // still need 122, so the rows above keep their places, and the wide child starts at 58, directly
  // below them without a gap.
  group.setSize(sSize(120, 0));
  EXPECT_EQ(rectText(wide->getRelRegion()), "0,58,120,68");
  // A child wider than the group widens it.
  children[0]->setSize(sSize(150, 20));
  // The width passed to align is a minimum and not a limit.
  group.align(100);
  EXPECT_EQ(group.getSize().width, 150u);
}

TEST_F(UIButtonTest, AGroupPassesKeysAndCustomMessagesToItsParent) {
  Log log;
  SpyElement parent("p", &log);
  // A null title is accepted here.
  UIGroup* group = new UIGroup(nullptr);
  parent.add(group);
  group->sendMessage(UIKeyDownMessage(65, 1), nullptr);
  group->sendMessage(UIKeyUpMessage(65, 1), nullptr);
  group->sendMessage(UIMessage(40, false), nullptr);
  EXPECT_EQ(log, (Log{"p keydown 65 1", "p keyup 65 1", "p custom 40"}));
}

// ---------------------------------------------------------------------------------------------
// The form

TEST_F(UIButtonTest, FlowLayoutWrapsAtTheClientRegionsWidth) {
  UIForm form(UIForm::eFormAttributeFlowLayout);
  form.setSize(sSize(200, 100));
  // The region is 136 - 10 = 126 wide. Three clients with gaps of 2 end at 84 + 40 = 124; a fourth
  // would end at 166, so it wraps.
  form.setClientRegion(sRect(10, 10, 136, 90));
  std::vector<UIBase*> clients;
  for (int i = 0; i < 4; ++i) {
    UIBase* client = new UIBase(0);
    // The heights differ so that the second row depends on the tallest client of the first, not on
    // its first client: 22 + 2 = 24.
    client->setSize(sSize(40, 20 + i));
    form.addClient(client);
    clients.push_back(client);
  }
  form.update(1.0f);
  EXPECT_EQ(clients[0]->getPosition().x, 0);
  EXPECT_EQ(clients[1]->getPosition().x, 42);
  EXPECT_EQ(clients[2]->getPosition().x, 84);
  // A new row starts 2 below everything so far, the tallest of the first row included.
  EXPECT_EQ(rectText(clients[3]->getRelRegion()), "0,24,40,47");
  EXPECT_EQ(rectText(form.getClientHolder()->getRelRegion()), "10,10,136,90");
  // This region is in form coordinates: the clients reach 124 by 47, and the corner (10, 10) is
  // added to that.
  EXPECT_EQ(rectText(form.getClientExistRegion()), "10,10,134,57");
  form.removeClient();
  EXPECT_EQ(form.getClientHolder()->getChildCount(), 0u);
}

TEST_F(UIButtonTest, TheHolderShiftsItsClientsByTheClientPositionAndClipsThem) {
  UIForm form(0);
  form.setPosition(sPoint(100, 100));
  form.setSize(sSize(200, 100));
  // The right edge of 300 lies beyond the form's width of 200, while the bottom edge of 50 fits.
  form.setClientRegion(sRect(10, 10, 300, 50));
  UIBase* client = new UIBase(0);
  client->setPosition(sPoint(5, 5));
  client->setSize(sSize(400, 20));
  form.addClient(client);
  form.setClientPosition(sPoint(-3, -4));
  form.update(1.0f);
  layout(&form);
  // The region is cut to the form's own rectangle.
  EXPECT_EQ(rectText(form.getClientHolder()->getAbsRegion()), "110,110,300,150");
  // Left is 110 + 5 - 3 = 112 and top is 110 + 5 - 4 = 111. The absolute region keeps the full
  // width of 400; the cut at the holder's right edge shows in the draw region.
  EXPECT_EQ(rectText(client->getAbsRegion()), "112,111,512,131");
  EXPECT_EQ(rectText(client->getDrawRegion()), "112,111,300,131");
  // Apart from the form, the holder gets no room at all.
  form.setClientRegion(sRect(300, 300, 400, 400));
  form.update(1.0f);
  EXPECT_EQ(rectText(form.getClientHolder()->getRelRegion()), "0,0,0,0");
}

TEST_F(UIButtonTest, TheClientRegionFollowsTheSizeOnceCreated) {
  UIForm follow(UIForm::eFormAttributeFollowSize);
  follow.setSize(sSize(100, 100));
  follow.setClientRegion(sRect(2, 2, 98, 98));
  follow.setSize(sSize(120, 90));
  EXPECT_EQ(rectText(follow.getClientRegion()), "2,2,98,98") << "not created yet";
  follow.sendMessage(UICreateMessage(), nullptr);
  follow.setSize(sSize(150, 80));
  // The change from the previous size is applied: 120 by 90 to 150 by 80 moves the right edge by
  // 30 and the bottom edge by -10, while left and top stay. The resize before creation is not made
  // up for.
  EXPECT_EQ(rectText(follow.getClientRegion()), "2,2,128,88");

  UIForm fixed(0);
  fixed.sendMessage(UICreateMessage(), nullptr);
  fixed.setClientRegion(sRect(2, 2, 98, 98));
  fixed.setSize(sSize(150, 80));
  EXPECT_EQ(rectText(fixed.getClientRegion()), "2,2,98,98");
}

TEST_F(UIButtonTest, TheHolderPassesWhatItsClientsLeaveToTheForm) {
  Log log;
  class SpyForm : public UIForm {
   public:
    explicit SpyForm(Log* log) : UIForm(0), mpLog(log) {}
    void eventKeyDown(unsigned int key, unsigned int) override {
      mpLog->push_back("key " + std::to_string(key));
    }
    void eventMouseWheel(sPoint const& amount) override {
      mpLog->push_back("wheel " + std::to_string(amount.y));
    }
    void eventEndEdit() override { mpLog->push_back("endedit"); }
    void eventCustom(UIMessage const& message) override {
      mpLog->push_back("custom " + std::to_string(message.getType()));
    }
    Log* mpLog;
  };
  SpyForm form(&log);
  UIBase* client = new UIBase(0);
  form.addClient(client);
  // Two of the messages start at the client and two at the holder, so the way up is covered from
  // both levels.
  client->sendMessage(UIMouseWheelMessage(sPoint(0, 3)), nullptr);
  form.getClientHolder()->sendMessage(UIKeyDownMessage(13, 0), nullptr);
  client->sendMessage(UIEndEditMessage(), nullptr);
  form.getClientHolder()->sendMessage(UIMessage(30, false), nullptr);
  EXPECT_EQ(log, (Log{"wheel 3", "key 13", "endedit", "custom 30"}));
}

}  // namespace
