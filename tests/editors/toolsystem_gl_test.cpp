// The tool registry with the real tool window base: createTool makes the tool class that edits
// a resource type, and the resource viewer for a type no tool edits.
#include "engine/toolsystem.h"

#include <gtest/gtest.h>

#include <string>

#include "editors/resourceviewerwindow.h"
#include "editors/toolbase.h"
#include "engine/resourcebase.h"
#include "tests/support/rendertesting.h"

class NoteTextResource : public ResourceBase {
  QUORVEL_TYPEINFO(NoteTextResource, "ResourceBase")
};
class NoteResource : public ResourceBase {
  QUORVEL_TYPEINFO(NoteResource, "ResourceBase")
};
// Neither this type nor its parent NoteResource has a tool of its own here, so the nearest
// ancestor with one is ResourceBase, two steps up.
class SketchResource : public NoteResource {
  QUORVEL_TYPEINFO(SketchResource, "NoteResource")
};

// A tool class that makes no instance: the registry passes over it.
class AbstractNoteTool : public ToolBase {
  QUORVEL_TYPEINFO_ABSTRACT(AbstractNoteTool, "ToolBase")
};

class NoteTextTool : public AbstractNoteTool {
  QUORVEL_TYPEINFO(NoteTextTool, "AbstractNoteTool")

 public:
  NoteTextTool() : mpNote(nullptr) {
    // Names NoteTextResource as the type this tool edits, which is the pairing createTool is
    // expected to find. The resource is read and replaced through getNote and setNote.
    setManagedResource<NoteTextTool, NoteTextResource>("Note", this, &NoteTextTool::getNote,
                                                       &NoteTextTool::setNote);
  }
  ~NoteTextTool() override {
    // Gives back the reference taken in setNote. The pointer is still null when no note was set,
    // or when the last call passed null.
    if (mpNote) mpNote->release();
  }
  NoteTextResource* getNote() const { return mpNote; }
  void setNote(NoteTextResource* note) {
    // The new note is referenced before the old one is released. In the other order, setting the
    // note already held could destroy it when this tool has the last reference, and mpNote would
    // dangle.
    if (note) note->addRef();
    if (mpNote) mpNote->release();
    mpNote = note;
  }

 private:
  NoteTextResource* mpNote;
};

namespace {

class ToolRegistryTest : public testing_render::OverlayFixture {};

TEST_F(ToolRegistryTest, CollectsEveryToolClassInRegistryOrder) {
  const Vector<const TypeInfo>& types = mpTools->getToolTypes();
  std::string names;
  for (unsigned int i = 0; i < types.size(); ++i) names += std::string(types[i]->getName()) + " ";
  // The space after each name marks where it ends, so a longer name that merely starts the same
  // way does not match.
  for (const char* name :
       {"ToolBase ", "ResourceViewerWindow ", "AbstractNoteTool ", "NoteTextTool "})
    EXPECT_NE(names.find(name), std::string::npos) << names;
  // With the four names found above, the exact count rules out a fifth class. AbstractNoteTool
  // counts although it makes no instance, and another tool class linked into this program would
  // change the number.
  EXPECT_EQ(types.size(), 4u) << names;
}

TEST_F(ToolRegistryTest, MakesTheToolOfTheTypeOrTheViewer) {
  EXPECT_EQ(mpTools->createTool(nullptr), nullptr);
  struct sCase {
    const TypeInfo* resourceType;
    const TypeInfo* toolType;
  };
  const sCase cases[] = {
      {NoteTextResource::getStaticTypeInfo(), NoteTextTool::getStaticTypeInfo()},
      {NoteResource::getStaticTypeInfo(), ResourceViewerWindow::getStaticTypeInfo()},
      {SketchResource::getStaticTypeInfo(), ResourceViewerWindow::getStaticTypeInfo()},
      // The viewer is itself the tool of the base.
      {ResourceBase::getStaticTypeInfo(), ResourceViewerWindow::getStaticTypeInfo()},
  };
  for (const sCase& c : cases) {
    ObjectBase* tool = mpTools->createTool(c.resourceType);
    ASSERT_NE(tool, nullptr) << c.resourceType->getName();
    // Type infos are compared by address, so a tool of a base or derived class fails here.
    EXPECT_EQ(tool->getTypeInfo(), c.toolType) << c.resourceType->getName();
    EXPECT_EQ(static_cast<ToolBase*>(tool)->getManagedResource(), nullptr);
    delete tool;
  }
}

}  // namespace
