// The texture viewer window: its layout and registration, the references it and its view keep
// on the texture, the tint editor bound to the view, and one UI frame showing the texture with
// the window's scroll bars following the zoomed view.
#include "editors/textureviewerwindow.h"

#include <gtest/gtest.h>

#include <vector>

#include "editors/uicolorcontrol.h"
#include "editors/uitexture.h"
#include "engine/renderobject.h"
#include "object/property.h"
#include "object/typeinfo.h"
#include "tests/ui/uipainttesting.h"
#include "ui/uiform.h"
#include "ui/uimessage.h"

namespace {

using testing_ui::UIPaintFixture;

class TextureViewer : public UIPaintFixture {
 protected:
  Texture* makeTexture(unsigned int width, unsigned int height, sColor color) {
    std::vector<sColor> pixels(static_cast<size_t>(width) * height, color);
    return new Texture(width, height, false, pixels.data());
  }
};

TEST_F(TextureViewer, MakesTheWindowWithTheViewBesideTheSideForm) {
  TextureViewerWindow window;
  EXPECT_STREQ(window.getTitle().c_str(), "TextureViewer");
  EXPECT_EQ(window.getSize().width, 512u);
  EXPECT_EQ(window.getSize().height, 256u);
  EXPECT_EQ(window.getWindowAttribute(), 7u);
  EXPECT_EQ(window.getFormAttribute(), static_cast<unsigned int>(UIForm::eFormAttributeScrollBar));
  EXPECT_NE(window.getCloseButton(), nullptr);
  EXPECT_NE(window.getMinimizeButton(), nullptr);
  EXPECT_NE(window.getMaximizeButton(), nullptr);
  // The view first, then the side form, both clients of the window.
  UIForm::UIClientHolder* holder = window.getClientHolder();
  ASSERT_EQ(holder->getChildCount(), 2u);
  EXPECT_EQ(*holder->getChildrenBegin(), window.getView());
  EXPECT_EQ(*(holder->getChildrenBegin() + 1), window.getSideForm());
  EXPECT_EQ(window.getView()->getPosition().x, 192);
  EXPECT_EQ(window.getView()->getPosition().y, 0);
  UIForm* side = window.getSideForm();
  EXPECT_EQ(side->getFormAttribute(), static_cast<unsigned int>(UIForm::eFormAttributeFlowLayout));
  EXPECT_EQ(side->getSize().width, 192u);
  EXPECT_EQ(side->getSize().height, 320u);
  EXPECT_EQ(window.getTexture(), nullptr);
  EXPECT_EQ(window.getTextureSize().width, 0u);
  EXPECT_EQ(window.getTextureSize().height, 0u);
}

TEST_F(TextureViewer, TheTintEditorEditsTheViewsColour) {
  TextureViewerWindow window;
  UIForm::UIClientHolder* holder = window.getSideForm()->getClientHolder();
  ASSERT_EQ(holder->getChildCount(), 1u);
  UIColorControl* tint = dynamic_cast<UIColorControl*>(*holder->getChildrenBegin());
  ASSERT_NE(tint, nullptr);
  EXPECT_STREQ(tint->getProperty()->getName(), "Color");
  tint->setGreen(40);
  EXPECT_EQ(window.getView()->getColor().green, 40);
  window.getView()->setColor(sColor(1, 2, 3, 4));
  EXPECT_EQ(tint->getBlue(), 3);
}

TEST_F(TextureViewer, WindowAndViewEachHoldAReference) {
  Texture* texture = makeTexture(64, 32, sColor::White);
  TextureViewerWindow* window = new TextureViewerWindow();
  window->setTexture(texture);
  EXPECT_EQ(texture->getRef(), 3);
  EXPECT_EQ(window->getView()->getTexture(), texture);
  EXPECT_EQ(window->getTextureSize().width, 64u);
  EXPECT_EQ(window->getTextureSize().height, 32u);
  // Setting what it holds keeps it, also once the opener let its own reference go.
  texture->release();
  window->setTexture(texture);
  EXPECT_EQ(texture->getRef(), 2);
  texture->addRef();
  delete window;
  EXPECT_EQ(texture->getRef(), 1);
  texture->release();
}

TEST_F(TextureViewer, TheRegistryMakesACompleteWindow) {
  const TypeInfo* type = TypeInfo::find("TextureViewerWindow");
  ASSERT_NE(type, nullptr);
  EXPECT_STREQ(type->getBase()->getName(), "UIWindow");
  EXPECT_EQ(type->getAttribute(), 0u);
  ObjectBase* made = type->newInstance();
  TextureViewerWindow* window = dynamic_cast<TextureViewerWindow*>(made);
  ASSERT_NE(window, nullptr);
  EXPECT_NE(window->getView(), nullptr);
  EXPECT_EQ(window->getTypeInfo(), type);
  delete window;
}

TEST_F(TextureViewer, AFrameShowsTheTextureAndTheBarsFollowTheZoom) {
  Texture* texture = makeTexture(64, 64, sColor(0, 200, 0, 255));
  TextureViewerWindow* window = new TextureViewerWindow();
  window->setPosition(sPoint(100, 100));
  window->setTexture(texture);
  texture->release();
  mpUI->addWindow(window);
  paintFrame();
  beginFrame();
  // Inside the client region, right of the side column.
  const sPoint view = window->getView()->getAbsPosition();
  EXPECT_GE(view.x, 100 + 192);
  EXPECT_EQ(pixel(view.x + 10, view.y + 10), "0,200,0");
  EXPECT_FALSE(window->getFormStatus() & UIForm::eFormStatusHorizontalBar);
  // Six times as large: wider than the window, which then scrolls it.
  for (int i = 0; i < 5; ++i)
    window->getView()->sendMessage(UIMouseWheelMessage(sPoint(0, 1)), nullptr);
  EXPECT_EQ(window->getView()->getSize().width, 384u);
  paintFrame();
  beginFrame();
  EXPECT_TRUE(window->getFormStatus() & UIForm::eFormStatusHorizontalBar);
  EXPECT_TRUE(window->getFormStatus() & UIForm::eFormStatusVerticalBar);
  mpUI->removeWindow(window);
  paintFrame();
  beginFrame();
}

}  // namespace
