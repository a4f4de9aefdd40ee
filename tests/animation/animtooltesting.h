// Helpers of the animation editor's tests: an editor stand-in that answers for the preview
// player, the selection and the sequence, an animation with a 64 x 64 texture and one track of
// each kind, and the vertices a paint records, read back from the closed frame.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "animation/animation.h"
#include "animation/animsequencer.h"
#include "animation/animtool.h"
#include "engine/resourcesystem.h"
#include "engine/textureresource.h"
#include "object/control.h"
#include "platform/resources.h"
#include "sequencer/sequencer.h"
#include "tests/animation/sheettesting.h"
#include "tests/support/puppet.h"
#include "tests/support/testfolder.h"
#include "tests/ui/uipainttesting.h"
#include "ui/uipainter.h"

namespace testing_animtool {

class Editor : public AnimToolAccess {
 public:
  Sequencer* getPreviewPlayer() const override { return mpPlayer; }
  int getSelectedTrackIndex() const override { return mSelected; }
  SequencerResourceIntermediate* getEditedResource() const override { return mpResource; }
  unsigned int getEditedFrame() const override { return mFrame; }

  Sequencer* mpPlayer = nullptr;
  int mSelected = -1;
  SequencerResourceIntermediate* mpResource = nullptr;
  unsigned int mFrame = 0;
};

typedef testing_ui::sRecordedVertex sRecorded;

inline std::string colorText(sColor c) {
  return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
}

// Tracks in this order: "cell", "collision", "generator", "puppet" (a class of no primitive).
enum eTrack { eTrackCell = 0, eTrackCollision = 1, eTrackGenerator = 2, eTrackPuppet = 3 };

class AnimToolFixture : public testing_ui::UIPaintFixture {
 protected:
  void SetUp() override {
    const std::string root = testing_sheet::useResourcesFolder(mFolder);
    UIPaintFixture::SetUp();
    testing_sheet::writeSheet(root);
    testing::internal::CaptureStderr();
    mpResources = ResourceSystem::create();
    mpTexture = mpResources->createResource<TextureResource>("sheet");
    mpAnimation = new AnimResource;
    mpAnimation->setEndFrame(100);
    mpAnimation->addTrack(AnimCell::getStaticTypeInfo(), "cell");
    mpAnimation->addTrack(AnimCollision::getStaticTypeInfo(), "collision");
    mpAnimation->addTrack(AnimGenerator::getStaticTypeInfo(), "generator");
    mpAnimation->addTrack(Puppet::getStaticTypeInfo(), "puppet");
    mpAnimation->setTexture(mpTexture);
    mpPlayer = new AnimSequencer(nullptr);
    mpPlayer->setResource(mpAnimation);
    testing::internal::GetCapturedStderr();
    mEditor.mpPlayer = mpPlayer;
    mEditor.mpResource = mpAnimation;
  }
  void TearDown() override {
    delete mpPlayer;
    mpAnimation->release();
    if (mpTexture) mpTexture->release();
    testing::internal::CaptureStderr();
    mpResources->destroy();
    testing::internal::GetCapturedStderr();
    UIPaintFixture::TearDown();
    platform::setResourcesFolderForTesting(nullptr);
  }

  template <class T>
  T* track(unsigned int index) const {
    return mpPlayer->getTrackArray()[index].object->cast<T>();
  }
  AnimCell* cell() const { return track<AnimCell>(eTrackCell); }
  AnimCollision* collision() const { return track<AnimCollision>(eTrackCollision); }
  AnimGenerator* generator() const { return track<AnimGenerator>(eTrackGenerator); }

  // A form of 512 x 384 laid out over the window, with its scroll bars.
  template <class Form>
  static void layoutForm(Form* form) {
    form->setSize(sSize(512, 384));
    form->updateClientRegion();
    const sRect window(0, 0, 1024, 768);
    form->updateRegion(window, window);
  }
  // A press, moves and a release through the element's dispatcher, so that it keeps its drag.
  static void drag(UIBase* element, sPoint from, std::vector<sPoint> const& path,
                   unsigned int button = 1) {
    element->sendMessage(UIMouseDownMessage(from, button), nullptr);
    for (sPoint const& p : path) element->sendMessage(UIMouseMoveMessage(p), nullptr);
  }
  static void key(UIBase* element, unsigned int code, unsigned int modifiers = 0) {
    element->sendMessage(UIKeyDownMessage(code, modifiers), nullptr);
  }

  // The element painted with a UI painter whose origin is the window's (0, 0); the frame is
  // closed and its vertices read back.
  std::vector<sRecorded> paint(UIBase* element) {
    testing_ui::paintAlone(mpRender, *element);
    endFrame();
    return testing_ui::recordedVertices(drawRecords());
  }

  // After a paint: the closed frame replayed, the next one begun.
  void nextFrame() {
    mpRender->executeCommand();
    beginFrame();
  }

  // The line vertices as "x0,y0-x1,y1 r,g,b", in order.
  static std::vector<std::string> lines(std::vector<sRecorded> const& vertices) {
    std::vector<std::string> out;
    std::vector<sRecorded> only;
    for (sRecorded const& v : vertices)
      if (v.primitive == static_cast<unsigned int>(DrawContext::ePrimitiveLines)) only.push_back(v);
    for (size_t i = 0; i + 1 < only.size(); i += 2)
      out.push_back(std::to_string(only[i].x) + "," + std::to_string(only[i].y) + "-" +
                    std::to_string(only[i + 1].x) + "," + std::to_string(only[i + 1].y) + " " +
                    colorText(only[i].color));
    return out;
  }
  static std::vector<sRecorded> triangles(std::vector<sRecorded> const& vertices) {
    std::vector<sRecorded> out;
    for (sRecorded const& v : vertices)
      if (v.primitive == static_cast<unsigned int>(DrawContext::ePrimitiveTriangles))
        out.push_back(v);
    return out;
  }

  TestFolder mFolder;
  ResourceSystem* mpResources = nullptr;
  TextureResource* mpTexture = nullptr;
  AnimResource* mpAnimation = nullptr;
  AnimSequencer* mpPlayer = nullptr;
  Editor mEditor;
};

}  // namespace testing_animtool
