// The texture fields' double click: a primary double click on a texture thumbnail or on the
// texture form of a resource field opens a texture viewer window on its texture; other buttons
// and empty fields open nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editors/textureviewerwindow.h"
#include "editors/uiresourcecontrol.h"
#include "editors/uitexture.h"
#include "engine/renderobject.h"
#include "engine/resourceproperty.h"
#include "engine/textureresource.h"
#include "object/objectproperty.h"
#include "tests/support/memorystreams.h"
#include "tests/ui/uipainttesting.h"
#include "ui/uimessage.h"
#include "ui/uisystem.h"

namespace {

using testing_ui::UIPaintFixture;

// Button numbers as passed in the double click message; the tests expect a viewer for 1 and none
// for 2.
const unsigned int kPrimary = 1, kSecondary = 2;

class TextureFields : public UIPaintFixture {
 protected:
  // Gives a texture of one plain colour. The caller owns the returned reference and has to release
  // it.
  Texture* makeTexture(unsigned int width, unsigned int height) {
    std::vector<sColor> pixels(static_cast<size_t>(width) * height, sColor::White);
    return new Texture(width, height, false, pixels.data());
  }
  // Goes straight to the field, which therefore needs no window around it and no frame.
  static void doubleClick(UIBase* field, unsigned int button) {
    field->sendMessage(UIMouseDoubleClickMessage(sPoint(10, 30), button), nullptr);
  }
  // The viewer the last frame added, or null; the window list is read after a preprocess.
  TextureViewerWindow* openedViewer() {
    mpUI->preprocess();
    if (mpUI->getWindowList().empty()) return nullptr;
    // A front window of another class also gives null, so the callers' null check covers it.
    return dynamic_cast<TextureViewerWindow*>(*mpUI->getWindowList().begin());
  }
};

TEST_F(TextureFields, ADoubleClickOnAThumbnailOpensTheViewer) {
  Texture* texture = makeTexture(32, 16);
  ObjectBase* held = nullptr;
  // The property gets the address of held, so assigning held later changes what the thumbnail
  // shows without making it again.
  UITextureControl thumbnail(new ObjectProperty("Texture", &held, false, 0), ~0u);
  // Empty: nothing opens.
  doubleClick(&thumbnail, kPrimary);
  EXPECT_EQ(openedViewer(), nullptr);
  held = texture;
  // The texture is set by now, so it is the button alone that keeps the viewer from opening.
  doubleClick(&thumbnail, kSecondary);
  EXPECT_EQ(openedViewer(), nullptr);
  doubleClick(&thumbnail, kPrimary);
  TextureViewerWindow* viewer = openedViewer();
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(viewer->getTexture(), texture);
  EXPECT_EQ(viewer->getView()->getTexture(), texture);
  // One reference is the test's own, one the window's and one its view's; held is a plain pointer
  // and adds none.
  EXPECT_EQ(texture->getRef(), 3);
  EXPECT_EQ(mpUI->getWindowList().size(), 1u);
  mpUI->removeWindow(viewer);
  // The count is read after postprocess(), when the removed viewer has given up its two
  // references: 3 becomes 1.
  mpUI->postprocess();
  EXPECT_EQ(texture->getRef(), 1);
  texture->release();
}

TEST_F(TextureFields, AThumbnailOfAnotherObjectIsFatal) {
  ObjectBase other;
  ObjectBase* held = &other;
  UITextureControl thumbnail(new ObjectProperty("Texture", &held, false, 0), ~0u);
  // The object is a plain ObjectBase, so the click must end the program instead of opening a
  // viewer on it.
  EXPECT_DEATH(doubleClick(&thumbnail, kPrimary), "Not Texture.");
}

TEST_F(TextureFields, ADoubleClickOnATextureResourceFieldOpensTheViewer) {
  // A native texture of 4 x 2 texels.
  std::string tex = "TEX ";
  const unsigned char header[] = {1, 0, 0, 0, 4, 0, 2, 0};
  // The length is passed because the header contains zero bytes, at which a plain C string append
  // would stop.
  tex.append(reinterpret_cast<const char*>(header), sizeof(header));
  // Four bytes for each of the 4 * 2 = 8 texels, 32 in all.
  tex.append(4 * 2 * 4, '\x7f');
  TextureResource* resource = new TextureResource();
  testing_streams::BinaryMemoryStream stream(reinterpret_cast<const u8*>(tex.data()), tex.size());
  ASSERT_TRUE(resource->load(stream));
  ResourceBase* held = nullptr;
  UITextureResourceControl field(new ResourceProperty("Wall", TextureResource::getStaticTypeInfo(),
                                                      &held, 0),
                                 false, ~0u);
  doubleClick(&field, kPrimary);
  EXPECT_EQ(openedViewer(), nullptr);
  held = resource;
  doubleClick(&field, kPrimary);
  TextureViewerWindow* viewer = openedViewer();
  ASSERT_NE(viewer, nullptr);
  // The viewer gets the texture inside the resource, not the resource itself.
  EXPECT_EQ(viewer->getTexture(), resource->getTexture());
  EXPECT_EQ(viewer->getTextureSize().width, 4u);
  mpUI->removeWindow(viewer);
  mpUI->postprocess();
  // The field outlives the release below, so held is cleared first and leaves it no pointer to a
  // released resource.
  held = nullptr;
  resource->release();
}

}  // namespace
