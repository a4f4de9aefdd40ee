#include "ui/uisystem.h"

#include "engine/application.h"
#include "engine/drawcontext.h"
#include "engine/jobsystem.h"
#include "engine/keyboardsystem.h"
#include "engine/mousesystem.h"
#include "engine/rendersystem.h"
#include "engine/upcalls.h"
#include "foundation/debug.h"
#include "object/property.h"
#include "object/propertylist.h"
#include "ui/uidesktop.h"
#include "ui/uipainter.h"

UISystem* UISystem::mpInstance = nullptr;

namespace {

// The game views reach the handle controls through the views' drawer slot.
void drawGameViewControls(void* ui, DrawContext* context) {
  static_cast<UISystem*>(ui)->draw(context);
}

}  // namespace

sColor UISystem::mDefaultFontColor = sColor::White;
sColor UISystem::mDefaultClientFontColor = sColor::Black;
sColor UISystem::mDefaultClientSelectFontColor = sColor::White;
sColor UISystem::mDefaultDisableFontColor = sColor::DarkGray;
sColor UISystem::mDefaultWindowColor = sColor{0, 0, 255, 255};
sColor UISystem::mDefaultHighLightColor = sColor{192, 192, 255, 255};
sColor UISystem::mDefaultDarkLightColor = sColor{0, 0, 128, 255};
sColor UISystem::mDefaultClientRegionColor = sColor::White;
sColor UISystem::mDefaultClientRegionSelectColor = sColor{32, 32, 255, 255};
sColor UISystem::mDefaultActiveTitleBarColor = sColor{0, 0, 128, 255};
sColor UISystem::mDefaultDeactiveTitleBarColor = sColor{0, 0, 64, 255};
sColor UISystem::mDefaultActiveTitleFontColor = sColor{255, 255, 255, 255};
sColor UISystem::mDefaultDeactiveTitleFontColor = sColor{128, 128, 128, 255};
sColor UISystem::mDefaultScrollBarBaseColor = sColor{128, 128, 255, 255};
sColor UISystem::mDefaultMenuColor = sColor{224, 224, 224, 255};
sColor UISystem::mDefaultMenuSelectColor = sColor{32, 32, 255, 255};
sColor UISystem::mDefaultMenuFontColor = sColor::Black;
sColor UISystem::mDefaultMenuDisableFontColor = sColor::DarkGray;
sColor UISystem::mDefaultMenuSelectFontColor = sColor::White;

UISystem* UISystem::create() {
  if (!mpInstance) new UISystem();
  return mpInstance;
}

void UISystem::destroy() {
  UISystem* instance = mpInstance;
  mpInstance = nullptr;
  delete instance;
}

UISystem::UISystem()
    : FontColor(mDefaultFontColor),
      ClientFontColor(mDefaultClientFontColor),
      ClientSelectFontColor(mDefaultClientSelectFontColor),
      DisableFontColor(mDefaultDisableFontColor),
      WindowColor(mDefaultWindowColor),
      HighLightColor(mDefaultHighLightColor),
      DarkLightColor(mDefaultDarkLightColor),
      ClientRegionColor(mDefaultClientRegionColor),
      ClientRegionSelectColor(mDefaultClientRegionSelectColor),
      ActiveTitleBarColor(mDefaultActiveTitleBarColor),
      DeactiveTitleBarColor(mDefaultDeactiveTitleBarColor),
      ActiveTitleFontColor(mDefaultActiveTitleFontColor),
      DeactiveTitleFontColor(mDefaultDeactiveTitleFontColor),
      ScrollBarBaseColor(mDefaultScrollBarBaseColor),
      MenuColor(mDefaultMenuColor),
      MenuSelectColor(mDefaultMenuSelectColor),
      MenuFontColor(mDefaultMenuFontColor),
      MenuDisableFontColor(mDefaultMenuDisableFontColor),
      MenuSelectFontColor(mDefaultMenuSelectFontColor),
      mpFocus(nullptr),
      mpCapture(nullptr),
      mpDesktop(nullptr),
      mDrawContexts(0) {
  mpInstance = this;
  mpDesktop = new UIDesktop();
  mpDesktop->setPosition(sPoint(0, 0));
  mpDesktop->setSize(Application::getInstance()->getWindowSize());
  mDrawContexts.reserve(kDrawContextReserve);
  setProcessEnable(true, true, true);
  ViewDrawers::set(ViewDrawers::eSlotGameViewControls, drawGameViewControls, this);
  DEV_TRACE("UISystem : start.\n");
}

UISystem::~UISystem() {
  ViewDrawers::clear(ViewDrawers::eSlotGameViewControls, this);
  delete mpDesktop;
  mpDesktop = nullptr;
  if (mpInstance == this) mpInstance = nullptr;
  DEV_TRACE("UISystem : end.\n");
}

void UISystem::setup() {
  addUpdateDependency(MouseSystem::getInstance());
  addUpdateDependency(KeyboardSystem::getInstance());
}

void UISystem::update() {
  const float delta = Application::getInstance()->getDeltaTime();
  const sRect window = getUIViewRect();
  mpDesktop->update(delta);
  mpDesktop->updateRegion(window, window);
}

void UISystem::makePropertyList(PropertyList& list) {
  struct sPublished {
    const char* name;
    sColor UISystem::*color;
  };
  // The settings file stores them in this order.
  static const sPublished kPublished[] = {
      {"FontColor", &UISystem::FontColor},
      {"ClientFontColor", &UISystem::ClientFontColor},
      {"DisableFontColor", &UISystem::DisableFontColor},
      {"WindowColor", &UISystem::WindowColor},
      {"HighLightColor", &UISystem::HighLightColor},
      {"DarkLightColor", &UISystem::DarkLightColor},
      {"ClientRegionColor", &UISystem::ClientRegionColor},
      {"ActiveTitleBarColor", &UISystem::ActiveTitleBarColor},
      {"DeactiveTitleBarColor", &UISystem::DeactiveTitleBarColor},
      {"ActiveTitleFontColor", &UISystem::ActiveTitleFontColor},
      {"DeactiveTitleFontColor", &UISystem::DeactiveTitleFontColor},
      {"ScrollBarBaseColor", &UISystem::ScrollBarBaseColor},
      {"MenuSelectColor", &UISystem::MenuSelectColor},
      {"MenuFontColor", &UISystem::MenuFontColor},
      {"MenuDisableFontColor", &UISystem::MenuDisableFontColor},
      {"MenuSelectFontColor", &UISystem::MenuSelectFontColor},
  };
  for (const sPublished& published : kPublished)
    list.add(new ReferenceProperty<sColor>(published.name, &(this->*published.color), 0));
  mpDesktop->makePropertyList(list);
}

sRect UISystem::getUIViewRect() const {
  return sRect(Application::getInstance()->getWindowSize());
}

void UISystem::notifyInvalidate(UIBase* element) {
  if (mpCapture == element) mpCapture = nullptr;
  if (mpFocus == element) mpFocus = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Drawing

void UISystem::draw() {
  // One root and its level; the thread's unique data is the context to draw into.
  class DrawJob : public JobSystem::JobBase {
  public:
    DrawJob(UISystem* ui, UIBase* root, unsigned int level)
        : mpUI(ui), mpRoot(root), mLevel(level) {}
    void execute(void* threadData) override {
      mpUI->drawJob(mpRoot, mLevel, static_cast<DrawContext*>(threadData));
    }

  private:
    UISystem* mpUI;
    UIBase* mpRoot;
    unsigned int mLevel;
  };
  static_assert(sizeof(DrawJob) <= JobSystem::kJobSize, "A draw job fits its share of the job memory");

  JobSystem* jobs = JobSystem::getInstance();
  RenderSystem* render = RenderSystem::getInstance();
  mDrawContexts.clear();
  for (unsigned int i = 0; i < jobs->getJobThreadNum(); ++i) {
    DrawContext* context = render->popContext();
    mDrawContexts.addLast(context);
    jobs->setThreadUniqueData(i, context);
  }
  // Levels from back to front: the desktop first; the menu bar, the windows and the popup
  // menus take the levels above it when they exist.
  jobs->addJob(new DrawJob(this, mpDesktop, kDesktopDrawLevel));
  jobs->executeJob();
  for (unsigned int i = 0; i < mDrawContexts.size(); ++i) render->pushContext(mDrawContexts[i]);
  mDrawContexts.clear();
}

void UISystem::draw(DrawContext*) {}

void UISystem::drawJob(UIBase* root, unsigned int level, DrawContext* context) {
  UIPainter painter(context, level);
  root->sendMessage(UIPaintMessage(&painter), nullptr);
}
