/*
 * Checks how UI elements pass messages, link into a tree, compute their regions and answer hit
 * tests. The first fixture builds a small tree of spies that write each handler call to a text
 * log, so one comparison covers which handlers ran, in what order and with what arguments, and
 * also which stayed silent. The hit tests use plain elements and compare the element returned for
 * a point. Absolute and draw regions are worked out in a separate pass, so tests place their
 * elements, run that pass, and only then read regions or send points.
 */
#include "ui/uibase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/ui/uitesting.h"
#include "ui/uimessage.h"
#include "ui/uisystem.h"

namespace {

using testing_ui::Log;
using testing_ui::rectText;
using testing_ui::SpyElement;

class UIBaseTest : public testing_ui::UIFixture {
 protected:
  // root > a > a1, root > b; everything records into mLog.
  void SetUp() override {
    // The base fixture comes first here and last in TearDown, so the elements live entirely within
    // it.
    UIFixture::SetUp();
    mpRoot = new SpyElement("root", &mLog);
    mpA = new SpyElement("a", &mLog);
    mpA1 = new SpyElement("a1", &mLog);
    mpB = new SpyElement("b", &mLog);
    mpRoot->add(mpA);
    mpA->add(mpA1);
    mpRoot->add(mpB);
  }
  void TearDown() override {
    // Deleting the root deletes what is still linked below it. A test that unlinks an element has
    // to delete that element itself.
    delete mpRoot;
    UIFixture::TearDown();
  }

  // The spies hold a pointer to this log, so they are deleted in TearDown, before the members of
  // the fixture go.
  Log mLog;
  SpyElement* mpRoot = nullptr;
  SpyElement* mpA = nullptr;
  SpyElement* mpA1 = nullptr;
  SpyElement* mpB = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Construction

TEST_F(UIBaseTest, AnElementStartsVisibleEnabledAndEmpty) {
  UIBase element(2);
  // 24 is 8 + 16, the visible and enabled bits together; created, active, focus and the other bits
  // start clear.
  EXPECT_EQ(element.getStatus(), 24u);
  EXPECT_EQ(element.getAttribute(), 2u);
  EXPECT_EQ(element.getParent(), nullptr);
  EXPECT_EQ(element.getChildCount(), 0u);
  EXPECT_EQ(element.getMenu(), nullptr);
  EXPECT_EQ(element.getCursor(), UIBase::eCursorArrow);
  EXPECT_EQ(element.getBorderStyle(), UIBase::eBorderStyleNone);
  EXPECT_EQ(static_cast<unsigned int>(element.getBorderColor()),
            static_cast<unsigned int>(sColor::Black));
  EXPECT_FALSE(element.isDragging());
  EXPECT_EQ(element.getDragButton(), 0u);
  // The find key defaults to the element's own address, which lets findKey find an element that
  // was never given a key.
  EXPECT_EQ(element.getFindKey(), &element);
  EXPECT_EQ(rectText(element.getAbsRegion()), "0,0,0,0");
  EXPECT_EQ(element.getSize().width, 0u);
  // No record of its own: an element is an ObjectBase to the registry.
  EXPECT_EQ(element.getTypeInfo(), ObjectBase().getTypeInfo());
}

// ---------------------------------------------------------------------------------------------
// Dispatch

TEST_F(UIBaseTest, ABroadcastRunsTheHandlerThenTheSubtreeInListOrder) {
  // The handler of an element runs before its children, and a whole subtree finishes before the
  // next sibling: a1 comes before b.
  mpRoot->sendMessage(UITimerMessage(2.0f), nullptr);
  const Log expected = {"root timer 2.000000", "a timer 2.000000", "a1 timer 2.000000",
                        "b timer 2.000000"};
  EXPECT_EQ(mLog, expected);
}

TEST_F(UIBaseTest, AMessageThatIsNotBroadcastStaysWithItsElementUnlessDelegated) {
  // Neither a1 below nor root above logs anything: the message is not broadcast, and a spy keeps
  // it unless told to delegate.
  mpA->sendMessage(UIKeyDownMessage(65, 6), nullptr);
  EXPECT_EQ(mLog, Log({"a keydown 65 6"}));
  mLog.clear();
  // Only a1 delegates, so the key climbs one step and ends at a, without reaching root.
  mpA1->delegateOn("keydown");
  mpA1->sendMessage(UIKeyDownMessage(66, 0), nullptr);
  EXPECT_EQ(mLog, Log({"a1 keydown 66 0", "a keydown 66 0"}));
}

TEST_F(UIBaseTest, DelegationClimbsAfterTheSubtree) {
  // Once only: the parent broadcasts the message into a's subtree again.
  mpA->delegateOn("custom");
  // Delegation is switched off from inside the first run, which still climbs. Root then broadcasts
  // to a, a1 and b, and this second run of a stays put. Without the switch, a would hand the
  // message to root again and the two would go round without end.
  mpA->mDuringHandler = "custom";
  mpA->mDuring = [](SpyElement* self) { self->stopDelegating(); };
  mpA->sendMessage(UIMessage(40, true), nullptr);
  EXPECT_EQ(mLog, Log({"a custom 40", "a1 custom 40", "root custom 40", "a custom 40",
                       "a1 custom 40", "b custom 40"}));
}

TEST_F(UIBaseTest, TheWheelClimbsThroughDefaultHandlersToTheFirstThatTakesIt) {
  // A plain element delegates the wheel; the spies take it unless told to pass it on.
  UIBase* leaf = new UIBase(0);
  // The tree owns the leaf from here on. It has no log, so its part shows only in the message
  // arriving at a1.
  mpA1->add(leaf);
  mpA1->delegateOn("wheel");
  leaf->sendMessage(UIMouseWheelMessage(sPoint(0, -3)), nullptr);
  EXPECT_EQ(mLog, Log({"a1 wheel (0,-3)", "a wheel (0,-3)"}));
  // A root that delegates ends the chain.
  mLog.clear();
  mpA->delegateOn("wheel");
  mpRoot->delegateOn("wheel");
  leaf->sendMessage(UIMouseWheelMessage(sPoint(1, 0)), nullptr);
  EXPECT_EQ(mLog, Log({"a1 wheel (1,0)", "a wheel (1,0)", "root wheel (1,0)"}));
}

TEST_F(UIBaseTest, BeginAndEndEditClimbByDefault) {
  UIBase* leaf = new UIBase(0);
  mpA->add(leaf);
  // The plain leaf passes both messages up, and a, which does not delegate them, ends the climb
  // before root.
  leaf->sendMessage(UIBeginEditMessage(), nullptr);
  leaf->sendMessage(UIEndEditMessage(), nullptr);
  EXPECT_EQ(mLog, Log({"a beginedit", "a endedit"}));
}

TEST_F(UIBaseTest, ANestedDispatchNeitherLosesNorLeaksTheDelegateFlag) {
  // a delegates the key, and inside its handler sends itself a message it does not delegate.
  mpA->delegateOn("keydown");
  mpA->mDuringHandler = "keydown";
  // The nested message runs to its end inside the outer handler. It must not clear the outer wish
  // to delegate, so root still gets the key, but root must not see custom 50.
  mpA->mDuring = [](SpyElement* self) { self->sendMessage(UIMessage(50, false), nullptr); };
  mpA->sendMessage(UIKeyDownMessage(1, 0), nullptr);
  EXPECT_EQ(mLog, Log({"a keydown 1 0", "a custom 50", "root keydown 1 0"}));

  // b does not delegate the key; the nested message it sends itself is delegated.
  mLog.clear();
  mpB->delegateOn("custom");
  mpB->mDuringHandler = "keyup";
  // The reverse case: the nested message climbs to root, and its flag must not carry over to the
  // outer one. A leak would add "root keyup 2 0" to the log.
  mpB->mDuring = [](SpyElement* self) { self->sendMessage(UIMessage(51, false), nullptr); };
  mpB->sendMessage(UIKeyUpMessage(2, 0), nullptr);
  EXPECT_EQ(mLog, Log({"b keyup 2 0", "b custom 51", "root custom 51"}));
}

TEST_F(UIBaseTest, NumbersReachTheirHandlers) {
  struct Case {
    unsigned int type;
    const char* handled;
  };
  // Of these numbers only 3 has a handler of its own; the others, among them 0, end in the custom
  // handler with their number.
  const Case kCases[] = {
      {0, "a custom 0"},   {3, "a close"},      {6, "a custom 6"},   {7, "a custom 7"},
      {10, "a custom 10"}, {28, "a custom 28"}, {40, "a custom 40"},
  };
  for (const Case& c : kCases) {
    mLog.clear();
    mpA->sendMessage(UIMessage(c.type, false), nullptr);
    EXPECT_EQ(mLog, Log({c.handled})) << c.type;
  }
}

TEST_F(UIBaseTest, StateMessagesCallTheirHandlersOnlyOnAChange) {
  // Eleven messages give six log lines. The five silent ones ask for a state the element already
  // has: the first show and enable, and the second active, defocus and hide.
  mpA->sendMessage(UIShowMessage(), nullptr);    // already visible
  mpA->sendMessage(UIEnableMessage(), nullptr);  // already enabled
  mpA->sendMessage(UIActiveMessage(), nullptr);
  mpA->sendMessage(UIActiveMessage(), nullptr);
  mpA->sendMessage(UIFocusMessage(), nullptr);
  mpA->sendMessage(UIDeactiveMessage(), nullptr);
  mpA->sendMessage(UIDefocusMessage(), nullptr);
  mpA->sendMessage(UIDefocusMessage(), nullptr);
  mpA->sendMessage(UIDisableMessage(), nullptr);
  mpA->sendMessage(UIHideMessage(), nullptr);
  mpA->sendMessage(UIHideMessage(), nullptr);
  EXPECT_EQ(mLog, Log({"a active", "a focus", "a deactive", "a defocus", "a disable", "a hide"}));
  // Zero means that the initial 24 is gone and that the active and focus bits were cleared again
  // too.
  EXPECT_EQ(mpA->getStatus(), 0u);
  mLog.clear();
  mpA->sendMessage(UIShowMessage(), nullptr);
  mpA->sendMessage(UIEnableMessage(), nullptr);
  EXPECT_EQ(mLog, Log({"a show", "a enable"}));
}

TEST_F(UIBaseTest, CreateIsBroadcastAndRunsOnce) {
  mpRoot->sendMessage(UICreateMessage(), nullptr);
  // The second broadcast still visits the tree, but the created bit, value 1, keeps the handlers
  // from running again.
  mpRoot->sendMessage(UICreateMessage(), nullptr);
  EXPECT_EQ(mLog, Log({"root create", "a create", "a1 create", "b create"}));
  EXPECT_EQ(mpA1->getStatus() & UIBase::eStatusCreated, 1u);
  mLog.clear();
  mpRoot->sendMessage(UIDestroyMessage(), nullptr);
  EXPECT_EQ(mLog, Log({"root destroy", "a destroy", "a1 destroy", "b destroy"}));
}

TEST_F(UIBaseTest, APressStartsADragThatMovesMeasureAndAReleaseEnds) {
  mpA->setPosition(sPoint(10, 20));
  // The drag start is kept in window coordinates, which need the absolute region, so the layout
  // has to run before the press. The log is cleared afterwards to drop the records of the
  // placement.
  layout(mpRoot);
  mLog.clear();
  mpA->sendMessage(UIMouseDownMessage(sPoint(5, 5), 2), nullptr);
  EXPECT_TRUE(mpA->isDragging());
  EXPECT_EQ(mpA->getDragButton(), 2u);
  // The press at (5,5) inside an element at (10,20) gives (15,25).
  EXPECT_EQ(SpyElement::point(mpA->getDragBeginPosition()), "(15,25)");
  mpA->sendMessage(UIMouseMoveMessage(sPoint(8, 1)), nullptr);
  // The amount is the current point less the press point: (8,1) - (5,5) = (3,-4).
  EXPECT_EQ(SpyElement::point(mpA->getDragAmount()), "(3,-4)");
  mpA->sendMessage(UIMouseUpMessage(sPoint(8, 1), 2), nullptr);
  EXPECT_FALSE(mpA->isDragging());
  // A move without a drag leaves the amount; the next press keeps it until its first move.
  mpA->sendMessage(UIMouseMoveMessage(sPoint(100, 100)), nullptr);
  EXPECT_EQ(SpyElement::point(mpA->getDragAmount()), "(3,-4)");
  // A double click starts a drag just as a press does, here with button 1 and from the element's
  // corner, (0,0) + (10,20).
  mpA->sendMessage(UIMouseDoubleClickMessage(sPoint(0, 0), 1), nullptr);
  EXPECT_TRUE(mpA->isDragging());
  EXPECT_EQ(mpA->getDragButton(), 1u);
  EXPECT_EQ(SpyElement::point(mpA->getDragBeginPosition()), "(10,20)");
  EXPECT_EQ(SpyElement::point(mpA->getDragAmount()), "(3,-4)");
  mpA->sendMessage(UIMouseMoveMessage(sPoint(1, 1)), nullptr);
  EXPECT_EQ(SpyElement::point(mpA->getDragAmount()), "(1,1)");
  EXPECT_EQ(mLog, Log({"a down (5,5) 2", "a move (8,1)", "a up (8,1) 2", "a move (100,100)",
                       "a double (0,0) 1", "a move (1,1)"}));
}

// ---------------------------------------------------------------------------------------------
// Tree

TEST_F(UIBaseTest, FindSearchesDepthFirstByElementAndByKey) {
  EXPECT_EQ(mpRoot->find(mpA1), mpA1);
  EXPECT_EQ(mpA->find(mpB), nullptr);
  int key = 0;
  // The address serves as the key, not the value stored there. The new key replaces the default,
  // so b can no longer be found by its own address.
  mpB->setFindKey(&key);
  EXPECT_EQ(mpRoot->findKey(&key), mpB);
  EXPECT_EQ(mpRoot->findKey(mpA1), mpA1);
  EXPECT_EQ(mpRoot->findKey(mpB), nullptr);
}

TEST_F(UIBaseTest, RemoveUnlinksAndRemoveChildrenDeletes) {
  // remove only unlinks, which leaves b to the test; removeChildren deletes, so mpA1 must not be
  // used after it.
  mpB->remove();
  EXPECT_EQ(mpB->getParent(), nullptr);
  EXPECT_EQ(mpRoot->getChildCount(), 1u);
  mpB->remove();  // no parent: nothing
  delete mpB;
  mpA->removeChildren();
  EXPECT_EQ(mpA->getChildCount(), 0u);
  EXPECT_EQ(*mpRoot->getChildrenBegin(), mpA);
}

TEST_F(UIBaseTest, DeletingAnElementClearsItAsFocusAndCapture) {
  // Focus and capture are set on a1 while its parent is deleted, so the clearing has to work for
  // elements that go as part of a subtree too.
  mpUI->setFocus(mpA1);
  mpUI->setCapture(mpA1);
  mpA->remove();
  delete mpA;  // a's subtree goes with it
  mpA = nullptr;
  EXPECT_EQ(mpUI->getFocus(), nullptr);
  EXPECT_EQ(mpUI->getCapture(), nullptr);
}

TEST_F(UIBaseTest, FloatingStatusFollowsTheDescendantsUpToTheRootAndIgnoresVisibility) {
  // The bit is set on the ancestors a1, a and root, but not on the sibling branch b.
  SpyElement* floating = new SpyElement("f", &mLog, UIBase::eAttributeFloating);
  mpA1->add(floating);
  for (UIBase* e :
       {static_cast<UIBase*>(mpA1), static_cast<UIBase*>(mpA), static_cast<UIBase*>(mpRoot)})
    EXPECT_TRUE(e->getStatus() & UIBase::eStatusFloatingBelow);
  EXPECT_FALSE(mpB->getStatus() & UIBase::eStatusFloatingBelow);
  // The bit tells that a floating element exists below, not that one is shown. Only unlinking it
  // clears the bit up the chain.
  floating->hide();
  EXPECT_TRUE(mpRoot->getStatus() & UIBase::eStatusFloatingBelow);
  floating->remove();
  delete floating;
  EXPECT_FALSE(mpRoot->getStatus() & UIBase::eStatusFloatingBelow);
  EXPECT_FALSE(mpA1->getStatus() & UIBase::eStatusFloatingBelow);
}

// ---------------------------------------------------------------------------------------------
// Geometry

TEST_F(UIBaseTest, SetSizeKeepsTheMinimumInEachDimension) {
  mpA->setMinimumSize(sSize(20, 30));
  EXPECT_EQ(mpA->getSize().width, 0u);  // not clamped until the next setSize
  // Each dimension is raised on its own: (10,40) becomes (20,40), and (50,5) below becomes
  // (50,30). Setting the minimum logs no size call, hence two records in the end.
  mpA->setSize(sSize(10, 40));
  EXPECT_EQ(mpA->getSize().width, 20u);
  EXPECT_EQ(mpA->getSize().height, 40u);
  mpA->setSize(sSize(50, 5));
  EXPECT_EQ(mpA->getSize().width, 50u);
  EXPECT_EQ(mpA->getSize().height, 30u);
  EXPECT_EQ(mLog, Log({"a size", "a size"}));
}

TEST_F(UIBaseTest, SetPositionAlwaysRunsEventMoveButNotFromInsideIt) {
  // The position is already (0,0), yet the handler runs.
  mpA->setPosition(sPoint(0, 0));
  EXPECT_EQ(mLog, Log({"a move"}));
  mLog.clear();
  mpA->mDuringHandler = "move";
  // The nested position is stored without a second move call, which would otherwise recurse. The
  // size has a guard of its own, so the size handler still runs from inside the move handler.
  mpA->mDuring = [](SpyElement* self) {
    self->setPosition(sPoint(7, 8));
    self->setSize(sSize(3, 4));
  };
  mpA->setPosition(sPoint(1, 2));
  // The outer call does not write its (1,2) back after the handler, so the nested (7,8) stays.
  EXPECT_EQ(SpyElement::point(mpA->getPosition()), "(7,8)");
  EXPECT_EQ(mLog, Log({"a move", "a size"}));
  EXPECT_EQ(mpA->getStatus() & (UIBase::eStatusMoving | UIBase::eStatusSizing), 0u);
  // The same guard for the size.
  mLog.clear();
  mpB->mDuringHandler = "size";
  mpB->mDuring = [](SpyElement* self) { self->setSize(sSize(9, 9)); };
  mpB->setSize(sSize(1, 1));
  EXPECT_EQ(mpB->getSize().width, 9u);
  EXPECT_EQ(mLog, Log({"b size"}));
}

TEST_F(UIBaseTest, ChildrenRegionAlwaysHoldsTheOrigin) {
  EXPECT_EQ(rectText(mpA1->getChildrenRegion()), "0,0,0,0");
  UIBase* child = new UIBase(0);
  mpA1->add(child);
  // The child covers 10,10 to 15,15, and joining the origin stretches the region to 0,0,15,15. The
  // second child, at -4,20 to -2,22, then moves only the left and bottom edges.
  child->setPosition(sPoint(10, 10));
  child->setSize(sSize(5, 5));
  EXPECT_EQ(rectText(mpA1->getChildrenRegion()), "0,0,15,15");
  UIBase* other = new UIBase(0);
  mpA1->add(other);
  other->setPosition(sPoint(-4, 20));
  other->setSize(sSize(2, 2));
  EXPECT_EQ(rectText(mpA1->getChildrenRegion()), "-4,0,15,22");
  EXPECT_EQ(rectText(other->getRelRegion()), "-4,20,-2,22");
}

TEST_F(UIBaseTest, RegionsFollowTheParentAndItsClipAndAFloatingOneTheWindow) {
  mpRoot->setPosition(sPoint(100, 100));
  mpRoot->setSize(sSize(50, 50));
  mpA->setPosition(sPoint(40, 40));
  mpA->setSize(sSize(30, 30));
  mpA1->setPosition(sPoint(20, 0));
  mpA1->setSize(sSize(10, 10));
  // 100 - 110 puts b at x -10, left of root. As a floating element it is cut by the window at 0
  // and not by root's region.
  mpB->setPosition(sPoint(-110, 0));
  mpB->setSize(sSize(20, 20));
  mpB->setAttribute(UIBase::eAttributeFloating);
  layout(mpRoot);
  EXPECT_EQ(rectText(mpRoot->getAbsRegion()), "100,100,150,150");
  // Positions add up: 100 + 40 gives 140. The draw region is then cut at root's right and bottom
  // edge, 150.
  EXPECT_EQ(rectText(mpA->getAbsRegion()), "140,140,170,170");
  EXPECT_EQ(rectText(mpA->getDrawRegion()), "140,140,150,150");
  // Outside the parent's clip: nothing left.
  EXPECT_EQ(rectText(mpA1->getAbsRegion()), "160,140,170,150");
  // a1 begins at x 160, past the 150 where a's draw region ends, and an empty result is reported
  // as all zeros.
  EXPECT_EQ(rectText(mpA1->getDrawRegion()), "0,0,0,0");
  EXPECT_EQ(rectText(mpB->getAbsRegion()), "-10,100,10,120");
  EXPECT_EQ(rectText(mpB->getDrawRegion()), "0,100,10,120");
}

// ---------------------------------------------------------------------------------------------
// Hit test

class UIHitTest : public testing_ui::UIFixture {
 protected:
  // Without a parent the element becomes a root, which the test deletes together with its tree.
  UIBase* make(UIBase* parent, int x, int y, unsigned int w, unsigned int h,
               unsigned int attribute = 0) {
    UIBase* e = new UIBase(attribute);
    e->setPosition(sPoint(x, y));
    e->setSize(sSize(w, h));
    if (parent) parent->add(e);
    return e;
  }
};

TEST_F(UIHitTest, TheDeepestLastElementUnderThePointWinsAndFloatingSubtreesFirst) {
  UIBase* root = make(nullptr, 0, 0, 200, 200);
  UIBase* a = make(root, 10, 10, 30, 30);  // 10,10 - 40,40
  UIBase* b = make(root, 40, 10, 20, 30);  // 40,10 - 60,40
  UIBase* holder = make(root, 150, 100, 10, 10);
  UIBase* floating = make(holder, -40, -90, 20, 20, UIBase::eAttributeFloating);  // 110,10 - 130,30
  // Covers 100,0 to 150,50 and comes after holder in the list, so by sibling order alone it would
  // win over the floating element.
  UIBase* c = make(root, 100, 0, 50, 50);  // over the floating one
  UIBase* hidden = make(root, 160, 160, 20, 20);
  // Its area, 160,160 to 170,170, holds the point (170,170) of the table, which shows that hiding
  // the parent also takes a floating child out of the test.
  make(hidden, 0, 0, 10, 10, UIBase::eAttributeFloating);
  hidden->hide();
  // Outside the root: its region and the clip do not overlap.
  UIBase* apart = make(root, 300, 300, 10, 10);
  UIBase* below = make(apart, -295, -150, 10, 10, UIBase::eAttributeFloating);  // 5,150 - 15,160
  const sRect window(0, 0, 1024, 768);
  // intersect works on the regions stored by this call, so it has to follow the last placement.
  root->updateRegion(window, window);

  struct Case {
    int x;
    int y;
    UIBase* hit;
    const char* what;
  };
  // Both edges of a region count as inside: b spans x 40 to 60, so 60 hits it and 61 does not. At
  // x 40, a and b both match and the later sibling wins.
  const Case kCases[] = {
      {10, 10, a, "left-top edge"},
      {39, 39, a, "inside"},
      {40, 20, b, "a shared edge goes to the later sibling"},
      {60, 40, b, "right-bottom edge"},
      {61, 40, root, "past the right edge"},
      {120, 20, floating, "floating outside its parent, over a later sibling"},
      {140, 40, c, "beside the floating one"},
      {170, 170, root, "a hidden subtree is not hit"},
      {0, 0, root, "an element outside its clip does not hold (0, 0)"},
      {10, 155, below, "the children of an element outside its clip, by status bit 32"},
      {200, 200, root, "the root's own corner"},
      {250, 250, nullptr, "outside everything"},
  };
  for (const Case& k : kCases)
    EXPECT_EQ(root->intersect(sPoint(k.x, k.y), window), k.hit) << k.what;

  // Hiding the floating element keeps bit 32 of its ancestors; it is no longer hit.
  floating->hide();
  EXPECT_TRUE(holder->getStatus() & UIBase::eStatusFloatingBelow);
  // With the floating element hidden, the same point falls through to c, which lies under it.
  EXPECT_EQ(root->intersect(sPoint(120, 20), window), c);
  // An element hidden itself is not hit, its children neither.
  root->hide();
  EXPECT_EQ(root->intersect(sPoint(20, 20), window), nullptr);
  delete root;
}

TEST_F(UIHitTest, TheClipLimitsNonFloatingElementsOnly) {
  UIBase* root = make(nullptr, 0, 0, 100, 100);
  // Reaches to 150 but is cut to root's 100. Both (85,85) and (95,95) lie in what is left, so only
  // the clip at 90 can tell them apart.
  UIBase* child = make(root, 50, 50, 100, 100);
  UIBase* floating = make(root, 80, 0, 40, 10, UIBase::eAttributeFloating);
  const sRect window(0, 0, 1024, 768);
  root->updateRegion(window, window);
  const sRect clip(0, 0, 90, 90);
  EXPECT_EQ(root->intersect(sPoint(85, 85), clip), child);
  EXPECT_EQ(root->intersect(sPoint(95, 95), clip), nullptr);
  // x 110 is outside both the clip and root, yet the floating element, which spans 80 to 120, is
  // still hit.
  EXPECT_EQ(root->intersect(sPoint(110, 5), clip), floating);
  delete root;
}

}  // namespace
