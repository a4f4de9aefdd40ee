// "Change Wallpaper" over a temporary resources folder with real textures: the file dialog the
// desktop opens, what each way of closing it does to the wallpaper and its references, and the
// chosen image stretched over the whole desktop, read back from the offscreen context.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "editors/uitextcontrol.h"
#include "engine/jobsystem.h"
#include "engine/resourcesystem.h"
#include "engine/textureresource.h"
#include "foundation/utils.h"
#include "platform/resources.h"
#include "tests/support/rendertesting.h"
#include "tests/support/testfolder.h"
#include "ui/uidesktop.h"
#include "ui/uifiledialog.h"
#include "ui/uimenu.h"
#include "ui/uisystem.h"

namespace {

const unsigned int kChangeWallpaperItem = 7;

// A native texture of width x 1 texels, each given as RGBA.
std::string texFile(std::initializer_list<unsigned char> texels, unsigned int width) {
  std::string out = "TEX ";
  for (unsigned int word : {1u}) out.append(reinterpret_cast<const char*>(&word), 4);
  const unsigned short size[2] = {static_cast<unsigned short>(width), 1};
  out.append(reinterpret_cast<const char*>(size), 4);
  for (unsigned char c : texels) out.push_back(static_cast<char>(c));
  return out;
}

class WallpaperTest : public testing_render::OverlayFixture {
 protected:
  WallpaperTest() {
    mRoot = mFolder.path("resources");
    std::filesystem::create_directories(mRoot + "/intermediate");
    std::filesystem::create_directories(mRoot + "/native");
    // Red on the left, blue on the right; all green.
    TestFolder::writeFile(mRoot + "/native/halves.tex",
                          texFile({255, 0, 0, 255, 0, 0, 255, 255}, 2));
    TestFolder::writeFile(mRoot + "/native/green.tex", texFile({0, 255, 0, 255}, 1));
    std::filesystem::copy_file(std::string(QUORVEL_SOURCE_DIR) +
                                   "/resources/intermediate/palette.bmp",
                               mRoot + "/intermediate/palette.bmp");
    platform::setResourcesFolderForTesting(mRoot.c_str());
  }
  ~WallpaperTest() override { platform::setResourcesFolderForTesting(nullptr); }

  void SetUp() override {
    OverlayFixture::SetUp();
    testing::internal::CaptureStderr();
    mpJobs = JobSystem::create(65536, 1);
    mpResources = ResourceSystem::create();
    mpUI = UISystem::create();
    testing::internal::GetCapturedStderr();
  }
  void TearDown() override {
    testing::internal::CaptureStderr();
    mpUI->destroy();
    mpJobs->destroy();
    mpResources->destroy();
    mTearDownTrace = testing::internal::GetCapturedStderr();
    EXPECT_EQ(mTearDownTrace.find("alive"), std::string::npos) << mTearDownTrace;
    OverlayFixture::TearDown();
  }

  // One frame of the UI, replayed; the next frame's recording starts first when none is open.
  void paintFrame() {
    if (!mInFrame) beginFrame();
    mpUI->preprocess();
    mpUI->update();
    mpUI->draw();
    mpUI->postprocess();
    runFrame();
  }
  std::string pixel(int x, int y) const {
    unsigned char rgba[4];
    pixelAt(x, y, rgba);
    return std::to_string(rgba[0]) + "," + std::to_string(rgba[1]) + "," + std::to_string(rgba[2]);
  }

  // Chooses "Change Wallpaper" and gives back the file dialog it opened.
  UIFileDialog* openDialog() {
    mpUI->getDesktop()->getMenu()->getItem(kChangeWallpaperItem)->occurEvent();
    paintFrame();
    if (mpUI->getWindowList().empty()) return nullptr;
    return static_cast<UIFileDialog*>(*mpUI->getWindowList().begin());
  }
  // Picks the row of that name in the dialog's current folder and confirms with Ok.
  void choose(UIFileDialog* dialog, const char* name) {
    const ObjectList& rows = dialog->getRows();
    for (unsigned int i = 0; i < rows.size(); ++i) {
      if (static_cast<const UIFileDialog::FileInfo*>(rows[i])->getName() == name) {
        dialog->notifyFileSelect(i);
        dialog->eventOk();
        paintFrame();
        return;
      }
    }
    ADD_FAILURE() << name << " is not listed";
  }
  void chooseNative(const char* name) {
    UIFileDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->eventNative(nullptr);
    choose(dialog, name);
  }
  TextureResource* wallpaper() const { return mpUI->getDesktop()->getWallpaper(); }

  TestFolder mFolder;
  std::string mRoot;
  JobSystem* mpJobs = nullptr;
  ResourceSystem* mpResources = nullptr;
  UISystem* mpUI = nullptr;
  std::string mTearDownTrace;
};

TEST_F(WallpaperTest, TheDialogOffersTheThreeTextureKinds) {
  UIFileDialog* dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_STREQ(dialog->getTitle().c_str(), "Texture open");
  EXPECT_FALSE(dialog->isSaveMode());
  EXPECT_EQ(dialog->getOwnerWindow(), nullptr);
  ASSERT_EQ(dialog->getFilters().size(), 3u);
  const char* const kExtensions[] = {"tex", "bmp", "tga"};
  const char* const kLabels[] = {"Texture(*.tex)", "Bitmap(*.bmp)", "Targa(*.tga)"};
  for (unsigned int i = 0; i < 3; ++i) {
    EXPECT_STREQ(dialog->getFilters()[i]->extension.c_str(), kExtensions[i]) << i;
    EXPECT_STREQ(dialog->getFilters()[i]->label.c_str(), kLabels[i]) << i;
  }
  // The entry that accepts all three comes first.
  EXPECT_EQ(dialog->getSelectFilter(), 3u);
}

TEST_F(WallpaperTest, TheChosenTextureIsStretchedOverTheDesktop) {
  EXPECT_EQ(pixel(100, 400), "0,0,0");
  chooseNative("halves.tex");
  ASSERT_NE(wallpaper(), nullptr);
  EXPECT_STREQ(wallpaper()->getPath().c_str(), "native/halves.tex");
  EXPECT_EQ(wallpaper()->getRef(), 1);
  paintFrame();
  EXPECT_EQ(pixel(100, 400), "255,0,0");
  EXPECT_EQ(pixel(920, 400), "0,0,255");
  EXPECT_EQ(pixel(100, 760), "255,0,0");

  // An intermediate bitmap is made through its own class.
  UIFileDialog* dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  choose(dialog, "palette.bmp");
  ASSERT_NE(wallpaper(), nullptr);
  EXPECT_STREQ(wallpaper()->getTypeInfo()->getName(), "TextureResourceBMP");
  EXPECT_EQ(mpResources->findResource(Utils::hash("native/halves.tex")), nullptr);
}

TEST_F(WallpaperTest, ChoosingTheShownWallpaperKeepsIt) {
  chooseNative("halves.tex");
  TextureResource* shown = wallpaper();
  ASSERT_NE(shown, nullptr);
  chooseNative("halves.tex");
  EXPECT_EQ(wallpaper(), shown);
  EXPECT_EQ(shown->getRef(), 1);
  EXPECT_EQ(mpResources->getResourceNum(), 1u);

  // Another one replaces it, and the old one dies with its last reference.
  chooseNative("green.tex");
  ASSERT_NE(wallpaper(), nullptr);
  EXPECT_STREQ(wallpaper()->getPath().c_str(), "native/green.tex");
  EXPECT_EQ(mpResources->getResourceNum(), 1u);
  paintFrame();
  EXPECT_EQ(pixel(512, 400), "0,255,0");
}

TEST_F(WallpaperTest, CancelOrAFileOfAnotherKindKeepsTheWallpaper) {
  chooseNative("halves.tex");
  TextureResource* shown = wallpaper();
  ASSERT_NE(shown, nullptr);

  UIFileDialog* dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  dialog->eventNative(nullptr);
  dialog->notifyFileSelect(0);
  dialog->eventCancel();
  paintFrame();
  EXPECT_EQ(wallpaper(), shown);

  // A typed name whose extension no filter has.
  TestFolder::writeFile(mRoot + "/native/notes.txt", "text");
  dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  dialog->eventNative(nullptr);
  UITextControl* field = static_cast<UITextControl*>(dialog->getNameField());
  ASSERT_NE(field, nullptr);
  mpUI->focus(field);
  for (const char* c = "NOTES.TXT"; *c; ++c) field->eventKeyDown(static_cast<unsigned char>(*c), 0);
  mpUI->defocus();
  dialog->eventOk();
  paintFrame();
  EXPECT_EQ(wallpaper(), shown);
  EXPECT_EQ(shown->getRef(), 1);
  EXPECT_EQ(mpResources->getResourceNum(), 1u);
}

}  // namespace
