// The file dialog painted into a real context and read back: the current folder's path from
// its tree on, above the buttons, and the rows of the list.
#include "ui/uifiledialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/resources.h"
#include "tests/support/testfolder.h"
#include "tests/ui/uipainttesting.h"

namespace {

class Opener {
 public:
  void closed(UIDialog*) {}
};

class FileDialogPaintTest : public testing_ui::UIPaintFixture {
 protected:
  void SetUp() override {
    mRoot = mFolder.path("resources");
    std::filesystem::create_directories(mRoot + "/intermediate/seq");
    std::filesystem::create_directories(mRoot + "/native");
    platform::setResourcesFolderForTesting(mRoot.c_str());
    UIPaintFixture::SetUp();
    mpUI->FontColor = sColor{250, 10, 10, 255};
    mpUI->ClientFontColor = sColor{10, 250, 10, 255};
  }
  void TearDown() override {
    UIPaintFixture::TearDown();
    platform::setResourcesFolderForTesting(nullptr);
  }
  // The pixels of the colour in the rectangle of the window.
  int count(int left, int top, int right, int bottom, sColor c) const {
    int n = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x)
        if (pixel(x, y) == text(c)) ++n;
    return n;
  }

  TestFolder mFolder;
  std::string mRoot;
  Opener mOpener;
};

TEST_F(FileDialogPaintTest, ShowsTheFolderFromItsTreeOnAndTheRows) {
  UIFileDialog* dialog =
      new UIFileDialog("Load", &mOpener, &Opener::closed, "All", nullptr, false, nullptr);
  mpUI->addWindow(dialog);
  paintFrame();
  beginFrame();
  paintFrame();
  const int x = dialog->getPosition().x, y = dialog->getPosition().y;
  // "intermediate/" is 13 cells of 6 pixels from (16, 24); nothing of the text lies beyond.
  EXPECT_GT(count(x + 16, y + 24, x + 16 + 78, y + 36, mpUI->FontColor), 20);
  EXPECT_EQ(count(x + 16 + 78, y + 24, x + 300, y + 36, mpUI->FontColor), 0);
  // The one row, "seq", in the list below its header.
  const int rowTop = y + 64 + 17;
  EXPECT_GT(count(x + 16, rowTop, x + 16 + 40, rowTop + 16, mpUI->ClientFontColor), 5);
  dialog->eventNative(nullptr);
  beginFrame();
  paintFrame();
  beginFrame();
  // "native/" is 7 cells.
  EXPECT_GT(count(x + 16, y + 24, x + 16 + 42, y + 36, mpUI->FontColor), 10);
  EXPECT_EQ(count(x + 16 + 42, y + 24, x + 300, y + 36, mpUI->FontColor), 0);
  EXPECT_EQ(count(x + 16, rowTop, x + 16 + 40, rowTop + 16, mpUI->ClientFontColor), 0);
}

TEST_F(FileDialogPaintTest, TheNameFieldAndTheFilterPullDownShowTheirValues) {
  const char* filters[] = {"tex|Texture", nullptr};
  TestFolder::writeFile(mRoot + "/intermediate/x.tex", "12345");
  UIFileDialog* dialog =
      new UIFileDialog("Load", &mOpener, &Opener::closed, "All", filters, false, nullptr);
  mpUI->addWindow(dialog);
  paintFrame();
  beginFrame();
  const int x = dialog->getPosition().x, y = dialog->getPosition().y;
  // No name yet; the pull-down shows "All", three cells from (18, 216).
  EXPECT_EQ(count(x + 16, y + 194, x + 240, y + 210, mpUI->ClientFontColor), 0);
  EXPECT_GT(count(x + 18, y + 214, x + 18 + 18, y + 230, mpUI->ClientFontColor), 5);
  EXPECT_EQ(count(x + 18 + 18, y + 214, x + 240, y + 230, mpUI->ClientFontColor), 0);
  // The file row picked (after the folder "seq"): its name shows in the field.
  dialog->notifyFileSelect(1);
  paintFrame();
  beginFrame();
  EXPECT_GT(count(x + 16, y + 194, x + 16 + 36, y + 210, mpUI->ClientFontColor), 10);
  // Texture is chosen: "Texture(*.tex)" runs 14 cells.
  ASSERT_EQ(dialog->getFilters().size(), 1u);
  dialog->notifyFilterSelect(0);
  paintFrame();
  beginFrame();
  EXPECT_EQ(count(x + 16, y + 194, x + 240, y + 210, mpUI->ClientFontColor), 0);
  EXPECT_GT(count(x + 18 + 60, y + 214, x + 18 + 84, y + 230, mpUI->ClientFontColor), 5);
}

}  // namespace
