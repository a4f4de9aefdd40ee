// Writes the sample content under the resources folder's "intermediate" tree, through the
// object model and the sequences' edit operations, so that every file is one the readers take:
//   sample.seq.xml  a sequence of 120 frames moving and tinting a cell, with a marker and a jump
//   sample.asq.xml  an animation on gradient.tga: two cells, a collision and a particle generator
//   sample.aml.xml  an animation list naming the animation in slot 0
// Usage: make_content [resources folder]; without one, the folder beside the program. The same
// run always writes the same bytes.
#include <cstdio>
#include <string>

#include "animation/animation.h"
#include "animation/animationlist.h"
#include "animation/animsequencer.h"
#include "engine/application.h"
#include "engine/memorymanager.h"
#include "engine/rendersystem.h"
#include "engine/resourcesystem.h"
#include "engine/system.h"
#include "engine/textureresource.h"
#include "foundation/autostring.h"
#include "object/control.h"
#include "object/property.h"
#include "object/stream.h"
#include "platform/resources.h"
#include "sequencer/sequencerresourceintermediate.h"

namespace {

typedef SequencerResource SR;

// A lane the classes no longer offer leaves the content short: the run then fails.
bool gLaneMissing = false;

class ContentApplication : public Application {
 public:
  ContentApplication() : Application(&kInitializer) {}
  // The allocators of the classes the content goes through, as the program makes them.
  void setup() override {
    MemoryManager* memory = MemoryManager::getInstance();
    AutoString::setAllocator(memory->createAllocator(2097152, "String"));
    setTempAllocator(memory->createAllocator(16777216, "Temp"));
    PropertyBase::setAllocator(memory->createBlockAllocator(PropertyBase::AllocatorBlockSize,
                                                            PropertyBase::AllocatorBlockCount,
                                                            "Property"));
    System::setAllocator(memory->createAllocator(16777216, "System"));
    ResourceBase::setAllocator(memory->createAllocator(33554432, "Resource"));
  }
  void update(float) override {}

  static inline const Application::sInitializer kInitializer = {"Quorvel", 320, 240, 60, 20, 240};
};

// A lane on the control of that name of the track's class, as the editor adds one.
template <class T>
void addLane(SequencerResourceIntermediate* sequence, const char* track, const char* name) {
  T prototype;
  List<ControlBase> controls;
  prototype.makeControlList(controls);
  for (LinkIterator<ControlBase> it = controls.begin(); it != controls.end(); ++it) {
    if (std::string((*it)->getName()) == name) sequence->addLane(track, *it);
    delete *it;
  }
  if (sequence->findLane(track, name) == nullptr) {
    std::fprintf(stderr, "make_content: no lane \"%s\" on track \"%s\"\n", name, track);
    gLaneMissing = true;
  }
}

template <typename V>
void addKey(SequencerResourceIntermediate* sequence, const char* track, const char* lane, u32 frame,
            SR::eInterpolateType type, V value) {
  sequence->addKey(track, lane, frame, type);
  sequence->setKeyParameter(track, lane, frame, &value);
}

bool saveText(ResourceBase* resource, const std::string& path) {
  TextFileStream stream(path.c_str(), FileStream::eModeWrite);
  if (!resource->save(stream)) {
    std::fprintf(stderr, "make_content: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

// A cell that moves along a curve and goes through the colours, 120 frames at 60 a second.
// Frames 20 to 100 play twice: the marker "Loop" is where the jump at 100 returns to once.
SequencerResourceIntermediate* makeSequence() {
  SequencerResourceIntermediate* sequence = new SequencerResourceIntermediate;
  sequence->setFPS(60);
  sequence->setStartFrame(0);
  sequence->setEndFrame(119);
  sequence->addTrack(AnimCell::getStaticTypeInfo(), "Cell");
  addLane<AnimCell>(sequence, "Cell", "Position");
  addKey(sequence, "Cell", "Position", 0, SR::eInterpolateLinear, sPoint(0, 0));
  addKey(sequence, "Cell", "Position", 40, SR::eInterpolateHermite, sPoint(400, 200));
  addKey(sequence, "Cell", "Position", 80, SR::eInterpolateLinear, sPoint(800, 100));
  addKey(sequence, "Cell", "Position", 119, SR::eInterpolateLinear, sPoint(0, 0));
  addLane<AnimCell>(sequence, "Cell", "Color");
  addKey(sequence, "Cell", "Color", 0, SR::eInterpolateHermite, sColor(255, 0, 0, 255));
  addKey(sequence, "Cell", "Color", 60, SR::eInterpolateHermite, sColor(0, 255, 0, 255));
  addKey(sequence, "Cell", "Color", 119, SR::eInterpolateLinear, sColor(0, 0, 255, 128));
  sequence->addMarker("Loop", 20);
  sequence->addMarker("Back", 100);
  sequence->setMarkerType("Back", SR::eMarkerJumpTarget);
  sequence->setMarkerTargetName("Back", "Loop");
  sequence->setMarkerCount("Back", 1);
  return sequence;
}

// Two cells, the two halves of the 64 x 32 texture, swing apart and back; a box covers both;
// sparks rise between them.
AnimResource* makeAnimation(TextureResource* texture) {
  AnimResource* animation = new AnimResource;
  animation->setFPS(60);
  animation->setStartFrame(0);
  animation->setEndFrame(59);
  animation->setTexture(texture);
  const SR::eInterpolateType constant = SR::eInterpolateConstant;
  const SR::eInterpolateType linear = SR::eInterpolateLinear;
  const char* const cells[] = {"Left", "Right"};
  for (int i = 0; i < 2; ++i) {
    const char* track = cells[i];
    const int side = i == 0 ? -1 : 1;
    animation->addTrack(AnimCell::getStaticTypeInfo(), track);
    addLane<AnimCell>(animation, track, "Position");
    addKey(animation, track, "Position", 0, linear, sPoint(16 * side, 0));
    addKey(animation, track, "Position", 30, linear, sPoint(32 * side, 0));
    addKey(animation, track, "Position", 59, linear, sPoint(16 * side, 0));
    addLane<AnimCell>(animation, track, "UV");
    addKey(animation, track, "UV", 0, constant, sTexcoord(static_cast<unsigned short>(32 * i), 0));
    addLane<AnimCell>(animation, track, "Size");
    addKey(animation, track, "Size", 0, constant, sSize(32, 32));
    addLane<AnimCell>(animation, track, "Color");
    addKey(animation, track, "Color", 0, constant, sColor(255, 255, 255, 255));
    addLane<AnimCell>(animation, track, "Attribute");
    addKey(animation, track, "Attribute", 0, constant,
           static_cast<unsigned int>(AnimCell::eAttributeVisible));
  }
  animation->addTrack(AnimCollision::getStaticTypeInfo(), "Body");
  addLane<AnimCollision>(animation, "Body", "Size");
  addKey(animation, "Body", "Size", 0, linear, sSize(64, 32));
  addKey(animation, "Body", "Size", 30, linear, sSize(96, 32));
  addKey(animation, "Body", "Size", 59, linear, sSize(64, 32));
  addLane<AnimCollision>(animation, "Body", "Attribute");
  addKey(animation, "Body", "Attribute", 0, constant, 1u);

  animation->addTrack(AnimGenerator::getStaticTypeInfo(), "Sparks");
  addLane<AnimGenerator>(animation, "Sparks", "MaxParticleNum");
  addKey(animation, "Sparks", "MaxParticleNum", 0, constant, static_cast<unsigned char>(32));
  addLane<AnimGenerator>(animation, "Sparks", "RandomSeed");
  addKey(animation, "Sparks", "RandomSeed", 0, constant, 12345u);
  addLane<AnimGenerator>(animation, "Sparks", "GenerataionRate");
  addKey(animation, "Sparks", "GenerataionRate", 0, constant, sFixed(0.5f));
  addLane<AnimGenerator>(animation, "Sparks", "Position");
  addKey(animation, "Sparks", "Position", 0, constant, sPoint(0, -8));
  addLane<AnimGenerator>(animation, "Sparks", "UV");
  addKey(animation, "Sparks", "UV", 0, constant, sTexcoord(28, 12));
  addLane<AnimGenerator>(animation, "Sparks", "Size");
  addKey(animation, "Sparks", "Size", 0, constant, sSize(4, 4));
  addLane<AnimGenerator>(animation, "Sparks", "Color");
  addKey(animation, "Sparks", "Color", 0, constant, sColor(255, 224, 128, 255));
  addLane<AnimGenerator>(animation, "Sparks", "OuterRadius");
  addKey(animation, "Sparks", "OuterRadius", 0, constant, 8u);
  addLane<AnimGenerator>(animation, "Sparks", "VelocityMode");
  addKey(animation, "Sparks", "VelocityMode", 0, constant,
         static_cast<unsigned int>(AnimGenerator::eVelocityDirectional));
  addLane<AnimGenerator>(animation, "Sparks", "Direction");
  addKey(animation, "Sparks", "Direction", 0, constant, 270.0f);
  addLane<AnimGenerator>(animation, "Sparks", "DirectionRange");
  addKey(animation, "Sparks", "DirectionRange", 0, constant, 30.0f);
  addLane<AnimGenerator>(animation, "Sparks", "Speed");
  addKey(animation, "Sparks", "Speed", 0, constant, 1.0f);
  addLane<AnimGenerator>(animation, "Sparks", "Scale");
  addKey(animation, "Sparks", "Scale", 0, constant, 1.0f);
  addLane<AnimGenerator>(animation, "Sparks", "LifeDuration");
  addKey(animation, "Sparks", "LifeDuration", 0, constant, static_cast<unsigned short>(40));
  addLane<AnimGenerator>(animation, "Sparks", "AppearanceTime");
  addKey(animation, "Sparks", "AppearanceTime", 0, constant, static_cast<unsigned short>(5));
  addLane<AnimGenerator>(animation, "Sparks", "DisappearanceTime");
  addKey(animation, "Sparks", "DisappearanceTime", 0, constant, static_cast<unsigned short>(10));
  return animation;
}

bool writeContent(ResourceSystem* system, const std::string& folder) {
  bool written = true;
  SequencerResourceIntermediate* sequence = makeSequence();
  written = saveText(sequence, folder + "sample.seq.xml") && written;
  sequence->release();

  TextureResource* texture = system->createResource<TextureResource>("gradient");
  if (texture == nullptr) {
    std::fprintf(stderr, "make_content: no texture %sgradient.tga\n", folder.c_str());
    return false;
  }
  AnimResource* animation = makeAnimation(texture);
  written = saveText(animation, folder + "sample.asq.xml") && written;
  animation->release();
  texture->release();

  // The list names the animation by the path the resource system gives it.
  AnimResource* loaded = system->createResource<AnimResource>("sample");
  if (loaded == nullptr) {
    std::fprintf(stderr, "make_content: sample.asq.xml does not read back\n");
    return false;
  }
  AnimationListIntermediate* list = new AnimationListIntermediate;
  list->setAnimation(0, loaded);
  written = saveText(list, folder + "sample.aml.xml") && written;
  list->release();
  loaded->release();
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fprintf(stderr, "usage: make_content [resources folder]\n");
    return 2;
  }
  if (argc == 2) platform::setResourcesFolderForTesting(argv[1]);
  bool written = false;
  {
    ContentApplication application;
    application.setup();
    // The texture the animation names is a real one, which the render system makes.
    RenderSystem* render = RenderSystem::create();
    render->preprocess();
    ResourceSystem* system = ResourceSystem::create();
    written = writeContent(system, application.getIntermediatePath());
    render->postprocess();
    render->executeCommand();
    system->destroy();
    render->destroy();
  }
  return written && !gLaneMissing ? 0 : 1;
}
