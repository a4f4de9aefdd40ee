// The cells the pickers' and the resource manager's lists draw in their own way, read back from
// the offscreen context: each list is painted, then a plain list of string columns holding the
// texts the cells must show is painted at the same place, and the two pictures must be equal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editors/resourceinfowindow.h"
#include "editors/uiobjectdialog.h"
#include "engine/drawcontext.h"
#include "engine/jobsystem.h"
#include "engine/resourcesystem.h"
#include "object/control.h"
#include "object/property.h"
#include "object/propertylist.h"
#include "platform/gl.h"
#include "tests/support/rendertesting.h"
#include "ui/uilist.h"
#include "ui/uipainter.h"
#include "ui/uisystem.h"

namespace {

// Registered in this order: PaintRoot (abstract) lists PaintStone (singleton) and PaintLeaf.
TypeInfo gPaintRoot("PaintRoot", "ObjectBase", TypeInfo::eAttributeAbstract);
// The three types differ in their attribute, so each one gives another word in the dialog's
// Attribute column.
TypeInfo gPaintLeaf("PaintLeaf", "PaintRoot");
TypeInfo gPaintStone("PaintStone", "PaintRoot", TypeInfo::eAttributeSingleton);

// Both dialogs' columns add up to 286 pixels (144 + 72 + 70 and 144 + 142) and fit this width.
// Only the pixels within this size are read back and compared.
const sSize kListSize(288, 122);

// A row of up to three texts under the given column names.
class TextRow : public ObjectBase {
 public:
  // The names are kept as bare pointers and must outlive the row. There must be at least as many
  // names as texts, because makePropertyList indexes both by the text's position.
  TextRow(std::vector<const char*> names, std::vector<const char*> texts) : mNames(names) {
    for (const char* text : texts) mTexts.push_back(AutoString(text));
  }
  void makePropertyList(PropertyList& list) override {
    // Each property points at its element of mTexts. The vector is filled in the constructor and
    // not changed afterwards, so these addresses hold as long as the row does.
    for (unsigned int i = 0; i < mTexts.size(); ++i)
      list.add(new ReferenceProperty<AutoString>(mNames[i], &mTexts[i], 0));
  }

 private:
  std::vector<const char*> mNames;
  std::vector<AutoString> mTexts;
};

// Ignores the list's callbacks.
class Opener {
 public:
  void closed(UIDialog*) {}
};

class PickerCellsTest : public testing_render::OverlayFixture {
 protected:
  // The render fixture comes up before the UI and goes down after it. What the systems print while
  // they are created or destroyed is captured and dropped.
  void SetUp() override {
    OverlayFixture::SetUp();
    testing::internal::CaptureStderr();
    mpJobs = JobSystem::create(65536, 1);
    mpUI = UISystem::create();
    testing::internal::GetCapturedStderr();
  }
  void TearDown() override {
    testing::internal::CaptureStderr();
    mpUI->destroy();
    mpJobs->destroy();
    testing::internal::GetCapturedStderr();
    OverlayFixture::TearDown();
  }

  // The list painted alone at (0, 0), and the pixels of its rectangle.
  std::vector<unsigned char> paint(UIList* list) {
    // runFrame closes the recording, so a second paint in the same test has to open a new one,
    // while the first may find one already open.
    if (!mInFrame) beginFrame();
    const sRect window(0, 0, 1024, 768);
    list->setPosition(sPoint(0, 0));
    list->setSize(kListSize);
    // The list hangs in no window here, so its region is given by hand, with the whole 1024 x 768
    // area as the bounds.
    list->updateRegion(window, window);
    DrawContext* context = mpRender->popContext();
    {
      // The painter lives only in this block, so it is done with the context before pushContext
      // hands that back.
      UIPainter painter(context, 0);
      list->eventPaint(&painter);
    }
    mpRender->pushContext(context);
    runFrame();
    std::vector<unsigned char> pixels(kListSize.width * kListSize.height * 4);
    // OpenGL counts rows from the bottom, so the list's rectangle at the top of the window starts
    // at y = 768 - 122 = 646. The rows come back bottom first, which doesn't matter as both
    // pictures are read the same way.
    glReadPixels(0, 768 - static_cast<int>(kListSize.height), static_cast<int>(kListSize.width),
                 static_cast<int>(kListSize.height), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
  }
  // A plain list of string columns of those names and widths over rows of texts.
  std::vector<unsigned char> paintTexts(std::vector<const char*> names,
                                        std::vector<unsigned int> widths,
                                        std::vector<UIList::eColumnAlignment> alignments,
                                        std::vector<std::vector<const char*>> texts) {
    // The same names go to the columns and to the rows' properties, which ties each text to its
    // column. Widths and alignments must equal those of the list under test, or the pictures
    // differ even with the right texts.
    UIList* list = new UIList(false);
    for (unsigned int i = 0; i < names.size(); ++i)
      list->addColumn(names[i], ePropertyString, widths[i], alignments[i]);
    std::vector<TextRow*> rows;
    ObjectList objects;
    for (const std::vector<const char*>& row : texts) {
      rows.push_back(new TextRow(names, row));
      objects.addLast(rows.back());
    }
    list->setObjectList(&objects);
    std::vector<unsigned char> pixels = paint(list);
    // The list goes before the rows, so it never outlives the objects it was given.
    delete list;
    for (TextRow* row : rows) delete row;
    return pixels;
  }
  // True when some pixel's colour differs from the first pixel's, alpha left out. It guards the
  // comparisons against passing on two blank pictures.
  static bool hasText(const std::vector<unsigned char>& pixels) {
    for (std::size_t i = 4; i < pixels.size(); i += 4)
      if (pixels[i] != pixels[0] || pixels[i + 1] != pixels[1] || pixels[i + 2] != pixels[2])
        return true;
    return false;
  }

  JobSystem* mpJobs = nullptr;
  UISystem* mpUI = nullptr;
  Opener mOpener;
};

TEST_F(PickerCellsTest, ObjectDialogShowsAttributesAndDerivationAsWords) {
  UIObjectDialog* dialog =
      new UIObjectDialog("Select Object", &mOpener, &Opener::closed, &gPaintRoot, nullptr);
  UIList* list = dialog->getList();
  // Taken out of the dialog, the list can be painted alone at (0, 0). The dialog no longer deletes
  // it then, so the test deletes both.
  dialog->getList()->remove();
  const std::vector<unsigned char> shown = paint(list);
  // The words must match the cells letter for letter, "Abstruct" included. PaintRoot, which has
  // types derived from it, shows "*"; the two without any show "false".
  const std::vector<unsigned char> expected =
      paintTexts({"TypeName", "Attribute", "Derivation"}, {144, 72, 70},
                 {UIList::eColumnAlignmentLeft, UIList::eColumnAlignmentLeft,
                  UIList::eColumnAlignmentLeft},
                 {{"PaintRoot", "Abstruct", "*"},
                  {"PaintStone", "Singleton", "false"},
                  {"PaintLeaf", "None", "false"}});
  EXPECT_TRUE(hasText(expected));
  EXPECT_TRUE(shown == expected);
  delete dialog;
  delete list;
}

TEST_F(PickerCellsTest, ControlDialogShowsTheKindOfEachControl) {
  class Controlled : public ObjectBase {
   public:
    void makeControlList(List<ControlBase>& list) override {
      // The property points into the object, which is declared before the dialog and outlives it.
      // The two entries are of different kinds, so both words of the Type column are covered.
      list.addLast(new PropertyControl(new ReferenceProperty<int>("Speed", &mSpeed, 0)));
      list.addLast(new TriggerControl<void>("Jump", this, &Controlled::jump));
    }
    void jump() {}
    int mSpeed = 0;
  } object;
  UIControlDialog* dialog =
      new UIControlDialog("Select Control", &mOpener, &Opener::closed, &object, nullptr);
  UIList* list = dialog->getList();
  list->remove();
  const std::vector<unsigned char> shown = paint(list);
  const std::vector<unsigned char> expected =
      paintTexts({"Name", "Type"}, {144, 142},
                 {UIList::eColumnAlignmentLeft, UIList::eColumnAlignmentLeft},
                 {{"Speed", "Property"}, {"Jump", "Trigger"}});
  EXPECT_TRUE(shown == expected);
  delete dialog;
  delete list;
}

// A resource with no file, made new.
class PaintResource : public ResourceBase {
  QUORVEL_TYPEINFO(PaintResource, "ResourceBase")

 public:
  PaintResource() { setAttribute(eAttributeNative | eAttributeBinary); }
  const char* getExtension() const override { return "paint"; }
};

TEST_F(PickerCellsTest, ResourceManagerNamesTheClassOfEachRowsResource) {
  testing::internal::CaptureStderr();
  // Only this test needs a resource system, so it is made here and destroyed at the end, before
  // the fixture takes down the UI and the jobs.
  ResourceSystem* resources = ResourceSystem::create();
  testing::internal::GetCapturedStderr();
  // With no path given, the resource still gets one, which is read back below for the expected
  // row.
  ResourceBase* made = resources->createResource(nullptr, PaintResource::getStaticTypeInfo());
  ASSERT_NE(made, nullptr);
  ResourceInfoWindow* window = new ResourceInfoWindow();
  UIList* list = window->getList();
  list->remove();
  const std::vector<unsigned char> shown = paint(list);
  // A copy of the path, kept in a local so that its c_str() stays valid while the expected list is
  // painted.
  const std::string path = made->getPath().c_str();
  // The columns take 570 pixels, more than the list's 288. Path starts at 144 + 42 = 186, so only
  // its first 102 pixels are compared. The count must read 2 at the time of painting, although the
  // test itself releases just one reference.
  const std::vector<unsigned char> expected =
      paintTexts({"TypeName", "RefCtr", "Path"}, {144, 42, 384},
                 {UIList::eColumnAlignmentLeft, UIList::eColumnAlignmentRight,
                  UIList::eColumnAlignmentLeft},
                 {{"PaintResource", "2", path.c_str()}});
  EXPECT_TRUE(hasText(expected));
  EXPECT_TRUE(shown == expected);
  // The window and its list go first, then the resource, and the system that made it last.
  delete window;
  delete list;
  made->release();
  testing::internal::CaptureStderr();
  resources->destroy();
  testing::internal::GetCapturedStderr();
}

}  // namespace
