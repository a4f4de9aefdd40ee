// The system information window over three small systems: the four phase orders as the system
// manager resolved them, one group per system with the elements of its inspector list, and the
// menu whose items do nothing.
#include "editors/systeminfowindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/system.h"
#include "engine/systemmanager.h"
#include "foundation/allocator.h"
#include "foundation/autostring.h"
#include "object/propertylist.h"
#include "tests/ui/uitesting.h"
#include "ui/uibutton.h"
#include "ui/uilist.h"
#include "ui/uimenu.h"

namespace {

// Registered Alpha, Beta, Gamma: Beta updates after Gamma and has no postprocess, Gamma is
// destroyed after Alpha, so the orders differ from the registration order.
class AlphaSystem : public System {
  // names() reads this class name back through the type info, and the window's group titles are
  // compared with it.
  QUORVEL_TYPEINFO_SINGLETON(AlphaSystem, "System")

 public:
  // SetUp() makes the systems with new and the fixture never deletes them, so a system frees
  // itself when it is destroyed.
  void destroy() override { delete this; }
  void makeUIList(List<UIBase>& list) override {
    list.addLast(new testing_ui::SpyElement("a", nullptr));
  }
};

class GammaSystem;

class BetaSystem : public System {
  QUORVEL_TYPEINFO_SINGLETON(BetaSystem, "System")

 public:
  // The third flag is the postprocess one: with it false, Beta is missing from the postprocess
  // order checked below.
  BetaSystem() { setProcessEnable(true, true, false); }
  void destroy() override { delete this; }
  void makeUIList(List<UIBase>& list) override {
    list.addLast(new testing_ui::SpyElement("b1", nullptr));
    list.addLast(new testing_ui::SpyElement("b2", nullptr));
  }
  // Must be set before the manager's setup(), because setup() below passes it on as the
  // dependency.
  System* mpAfter = nullptr;
  void setup() override { addUpdateDependency(mpAfter); }
};

class GammaSystem : public System {
  QUORVEL_TYPEINFO_SINGLETON(GammaSystem, "System")

 public:
  void destroy() override { delete this; }
  System* mpAfter = nullptr;
  void setup() override { addDestroyDependency(mpAfter); }
};

typedef std::vector<std::string> Names;

class SystemInfoTest : public testing_ui::UIFixture {
 protected:
  void SetUp() override {
    // Titles are strings; the allocator stays for the whole program.
    if (!AutoString::getAllocator())
      AutoString::setAllocator(new GPAllocator(2u << 20, "String", nullptr, 32, true));
    UIFixture::SetUp();
    SystemManager* manager = SystemManager::getInstance();
    AlphaSystem* alpha = new AlphaSystem();
    BetaSystem* beta = new BetaSystem();
    GammaSystem* gamma = new GammaSystem();
    // Beta waits for Gamma in the update order and Gamma for Alpha in the destroy order; both
    // links have to exist before manager->setup().
    beta->mpAfter = gamma;
    gamma->mpAfter = alpha;
    manager->addSystem(alpha);
    manager->addSystem(beta);
    manager->addSystem(gamma);
    // The systems declare their dependencies in setup(), so order() has to follow it to take them
    // into account.
    manager->setup();
    manager->order();
  }

  static Names names(const List<System>& order) {
    Names out;
    for (System* system : order) out.push_back(system->getTypeInfo()->getName());
    return out;
  }
  // Reads the first column of the list as text, finding the cell's property by the column's name.
  // A row without that property gives "?", which matches no system name, so the comparison fails
  // instead of crashing.
  static Names rows(UIList* list) {
    Names out;
    for (unsigned int i = 0; i < list->getRowCount(); ++i) {
      PropertyBase* property = list->getRow(i)->find(list->getColumn(0)->getName(), 21);
      // The buffer lasts for one pass of the loop; push_back makes a std::string of the text
      // before it goes.
      char buffer[PropertyBase::StringBufferSize];
      out.push_back(property ? property->getString(buffer, ~0u) : "?");
    }
    return out;
  }
  // Copies the child pointers into a vector so that the test can count and index them; the
  // elements stay with their parent.
  static std::vector<UIBase*> children(UIBase* element) {
    std::vector<UIBase*> out;
    for (LinkIterator<UIBase> it = element->getChildrenBegin(); it != element->getChildrenEnd();
         ++it)
      out.push_back(*it);
    return out;
  }
};

TEST_F(SystemInfoTest, ListsThePhaseOrdersAndOneGroupPerSystem) {
  SystemManager* manager = SystemManager::getInstance();
  // Registered as Alpha, Beta, Gamma; Beta has to wait for Gamma, which leaves Alpha, Gamma, Beta.
  // Fixed names are used here because the rows are later compared with the manager's own lists.
  ASSERT_EQ(names(manager->getUpdateOrder()), (Names{"AlphaSystem", "GammaSystem", "BetaSystem"}));
  SystemInfoWindow* window = new SystemInfoWindow();
  EXPECT_STREQ(window->getTitle().c_str(), "SystemInformation");
  EXPECT_EQ(window->getSize().width, 256u);
  EXPECT_EQ(window->getSize().height, 256u);
  EXPECT_EQ(window->getWindowAttribute(), 7u);
  EXPECT_EQ(window->getFormAttribute(), 3u);

  const std::vector<UIBase*> clients = children(window->getClientHolder());
  // One group for the orders plus three for the systems. The test stops here on another count,
  // since clients[0] to clients[3] are indexed below.
  ASSERT_EQ(clients.size(), 4u);
  UIGroup* order = static_cast<UIGroup*>(clients[0]);
  EXPECT_STREQ(order->getTitle(), "System Order");
  std::vector<UIList*> lists;
  for (UIBase* child : children(order)) {
    // Children of the group that are not lists are passed over, so the four lists are numbered by
    // phase alone.
    if (UIList* list = dynamic_cast<UIList*>(child)) lists.push_back(list);
  }
  ASSERT_EQ(lists.size(), 4u);
  const char* const kPhases[] = {"Preprocess", "Update", "Postprocess", "Destroy"};
  // Runs parallel to kPhases: the same index must mean the same phase in both arrays and in lists.
  const List<System>* kOrders[] = {&manager->getPreprocessOrder(), &manager->getUpdateOrder(),
                                   &manager->getPostprocessOrder(), &manager->getDestroyOrder()};
  for (unsigned int phase = 0; phase < 4; ++phase) {
    ASSERT_EQ(lists[phase]->getColumnCount(), 1u);
    EXPECT_STREQ(lists[phase]->getColumn(0)->getName(), kPhases[phase]);
    EXPECT_EQ(lists[phase]->getColumn(0)->getWidth(), 96u);
    EXPECT_EQ(lists[phase]->getSize().width, 98u);
    EXPECT_EQ(rows(lists[phase]), names(*kOrders[phase])) << kPhases[phase];
  }
  // Beta switched its postprocess off. The loop only shows that window and manager agree; this
  // pins the names themselves.
  EXPECT_EQ(rows(lists[2]), (Names{"AlphaSystem", "GammaSystem"}));

  // A group per system in registration order, holding its inspector elements in order.
  const char* const kSystems[] = {"AlphaSystem", "BetaSystem", "GammaSystem"};
  // Alpha adds "a", Beta adds "b1" and "b2", and Gamma does not override makeUIList(), so its
  // group stays empty.
  const unsigned int kElements[] = {1, 2, 0};
  for (unsigned int i = 0; i < 3; ++i) {
    // Index 0 is the order group, so system i is at i + 1: Beta, with i = 1, is clients[2].
    UIGroup* group = static_cast<UIGroup*>(clients[i + 1]);
    EXPECT_STREQ(group->getTitle(), kSystems[i]);
    EXPECT_EQ(group->getAttribute(), 1u);
    EXPECT_EQ(children(group).size(), kElements[i]) << kSystems[i];
  }

  // "Open" and "Close" do nothing.
  UIMenu* file = window->getMainMenu()->getItem(0)->getSubMenu();
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(file->getItemNum(), 2u);
  EXPECT_STREQ(file->getItem(0)->getName(), "Open");
  EXPECT_STREQ(file->getItem(1)->getName(), "Close");
  file->getItem(0)->occurEvent();
  file->getItem(1)->occurEvent();
  // The window was never added to the UI system, so an empty list means that neither item opened
  // anything.
  EXPECT_TRUE(mpUI->getWindowList().empty());
  // For the same reason the test still owns the window and deletes it itself.
  delete window;
}

TEST_F(SystemInfoTest, ARowWithoutSystemIsFatal) {
  // The statement runs in a child process, so the abort does not end the test program. The
  // expected message is a regular expression, hence the escaped full stop.
  EXPECT_DEATH(SystemInfoWindow::SystemOrder("Update", nullptr), "System is NULL\\.");
}

}  // namespace
