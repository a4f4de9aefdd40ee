#include "engine/quorvel.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "animation/unitbase.h"
#include "animation/unitsystem.h"
#include "engine/hidsystem.h"
#include "engine/jobsystem.h"
#include "engine/memorymanager.h"
#include "engine/rendersystem.h"
#include "engine/resourcebase.h"
#include "engine/resourcesystem.h"
#include "engine/system.h"
#include "engine/systemmanager.h"
#include "engine/toolsystem.h"
#include "engine/viewsystem.h"
#include "foundation/autostring.h"
#include "foundation/debug.h"
#include "foundation/utils.h"
#include "object/property.h"
#include "object/stream.h"
#include "object/xmlreader.h"
#include "object/xmlwriter.h"
#include "platform/filesystem.h"
#include "ui/uidialog.h"
#include "ui/uisystem.h"

namespace {

const unsigned int kJobMemorySize = 65536;

// The statistics overlay: one column of size-6 white text at the window's right edge.
const int kOverlayRightMargin = 192;
const int kOverlayFrameY = 16;
const int kOverlayRateY = 28;
const int kOverlayAllocatorY = 52;
const int kOverlayLineHeight = 12;
const unsigned int kOverlayTextSize = 6;

// The settings file in the intermediate tree.
const char kSettingsFile[] = "test.xml";

struct sSettingsPath {
  char text[Application::kPathSize + sizeof(kSettingsFile)];
  explicit sSettingsPath(Application const& application) {
    std::snprintf(text, sizeof(text), "%s%s", application.getIntermediatePath(), kSettingsFile);
  }
};

// Where a settings file the reader refused is kept, beside it: "test.xml.broken", else the
// first free one of "test.xml.broken.1" to "test.xml.broken.999".
const char kBrokenSuffix[] = ".broken";
const unsigned int kBrokenNameNum = 1000;

// The start's notices name the kept file from "intermediate/" on, as the editors' notices do.
const char* shownPath(const char* fullPath) {
  const char* shown = Utils::getPath(fullPath);
  return shown ? shown : fullPath;
}

// Moves a refused settings file aside under a name of its own, so that the user still has it,
// also when earlier ones were kept, and the save at exit writes a fresh file in its place.
void keepBrokenSettings(sSettingsPath const& path) {
  char broken[sizeof(path.text) + sizeof(kBrokenSuffix) + 8];
  int error = 0;
  for (unsigned int n = 0; n < kBrokenNameNum; ++n) {
    if (n == 0) {
      std::snprintf(broken, sizeof(broken), "%s%s", path.text, kBrokenSuffix);
    } else {
      std::snprintf(broken, sizeof(broken), "%s%s.%u", path.text, kBrokenSuffix, n);
    }
    // Never over a copy kept before: the taken name is refused and the next one tried.
    if (platform::renameWithoutReplacing(path.text, broken)) {
      DEV_TRACE("Settings file refused.\n%s\nkept as\n%s\n", path.text, broken);
      char text[sizeof(broken) + 64];
      std::snprintf(text, sizeof(text), "Settings file refused. It is kept as %s.",
                    shownPath(broken));
      UINoticeDialog::show(AutoString(text));
      return;
    }
    error = errno;
    if (error != EEXIST) break;
  }
  const char* reason = std::strerror(error);
  DEV_TRACE("Settings file refused.\n%s\ncannot be kept as\n%s\n%s\n", path.text, broken, reason);
  char text[sizeof(broken) + 256];
  std::snprintf(text, sizeof(text), "Settings file refused. It cannot be kept as %s: %s.",
                shownPath(broken), reason);
  UINoticeDialog::show(AutoString(text));
}

}  // namespace

Quorvel::Quorvel(const Application::sInitializer* initializer)
    : Quorvel(initializer, sSetupSizes{0, nullptr}) {}

Quorvel::Quorvel(const Application::sInitializer* initializer, sSetupSizes const& sizes)
    : Application(initializer), mSizes(sizes) {
  DEV_TRACE("Quorvel start.\n");
}

Quorvel::~Quorvel() {
  // The window's close asked about unsaved work; a signal ends the program without asking.
  if (ResourceSystem* resources = ResourceSystem::getInstance()) resources->traceUnsaved();
  // Written while every system still exists: the settings are what they publish. The stream
  // writes a file of its own and puts it in place of the settings only once it is complete,
  // so a save that fails or a crash part-way keeps the previous settings; a failed save is
  // traced with the file's path ("Save failed: ...") and the end goes on.
  {
    const sSettingsPath path(*this);
    TextFileStream stream(path.text, FileStream::eModeWrite);
    XmlWriter writer(getTypeInfo()->getName());
    serialize(&writer, true, 0);
    writer.write(&stream);
  }
  DEV_TRACE("Quorvel end.\n");
}

void Quorvel::makePropertyList(PropertyList& list) {
  SystemManager::getInstance()->makePropertyList(list);
}

void Quorvel::setup() {
  MemoryManager* memory = MemoryManager::getInstance();
  AutoString::setAllocator(memory->createAllocator(2097152, "String"));
  setTempAllocator(memory->createAllocator(16777216, "Temp"));
  // Blocks as large as the largest property kind with this machine's pointers (64 bytes here).
  PropertyBase::setAllocator(mSizes.propertyPool
                                 ? mSizes.propertyPool
                                 : memory->createBlockAllocator(PropertyBase::AllocatorBlockSize,
                                                                PropertyBase::AllocatorBlockCount,
                                                                "Property"));
  System::setAllocator(memory->createAllocator(16777216, "System"));
  ResourceBase::setAllocator(memory->createAllocator(33554432, "Resource"));
  UnitBase::setAllocator(memory->createAllocator(16777216, "Unit"));

  // The HID system registers the mouse and keyboard systems itself, before itself.
  SystemManager* systems = SystemManager::getInstance();
  systems->addSystem(JobSystem::create(kJobMemorySize, mSizes.jobThreadNum != 0
                                                           ? mSizes.jobThreadNum
                                                           : getProcessorNum()));
  systems->addSystem(ResourceSystem::create());
  systems->addSystem(RenderSystem::create());
  systems->addSystem(UnitSystem::create());
  systems->addSystem(HIDSystem::create());
  systems->addSystem(ViewSystem::create());
  systems->addSystem(UISystem::create());
  systems->addSystem(ToolSystem::create());
  systems->setup();
  systems->order();

  // A missing or unreadable file reads as empty, and a refused one is read not at all: every
  // setting keeps its default. Whatever is not the application's settings (markup refused, no
  // markup at all, another root) is refused, or the save at exit would write over the user's
  // file; only an empty one holds nothing to keep.
  const sSettingsPath path(*this);
  bool refused = false;
  {
    TextFileStream stream(path.text, FileStream::eModeRead);
    // Nothing to read (no file, an empty one, a directory in its place) is no file to keep.
    char first = 0;
    const bool empty = stream.read(&first, 1) == 0;
    if (!empty) stream.seek(0, 0);
    XmlReader reader;
    refused = !reader.parse(&stream);
    if (!refused && !empty) {
      refused = !reader.openTag(getTypeInfo()->getName());
      if (!refused) reader.closeTag();
    }
    if (!refused) reader.read(this, getTypeInfo()->getName());
  }
  if (refused) keepBrokenSettings(path);
}

void Quorvel::update(float delta) {
  buildFrame(delta);
  closeFrame();
  showFrame();
}

void Quorvel::buildFrame(float delta) {
  SystemManager* systems = SystemManager::getInstance();
  systems->preprocess();
  drawStatistics(delta);
  systems->update();
  // Every root of the UI, drawn after the update phase has moved and sized them.
  UISystem::getInstance()->draw();
}

void Quorvel::closeFrame() { SystemManager::getInstance()->postprocess(); }

void Quorvel::showFrame() { RenderSystem::getInstance()->executeCommand(); }

void Quorvel::drawStatistics(float delta) {
  ToolSystem* tool = ToolSystem::getInstance();
  const int x = static_cast<int>(getWindowWidth()) - kOverlayRightMargin;
  char text[256];
  std::snprintf(text, sizeof(text), "Frame %d", static_cast<int>(getCurrentFrame()));
  tool->drawString(sPoint(x, kOverlayFrameY), text, kOverlayTextSize, sColor::White);
  // The rate of this frame: the nominal rate over its delta, divided in f32.
  const f32 rate = getFrameRate() / delta;
  std::snprintf(text, sizeof(text), "FPS %4.2f(Avg. %4.2f)", static_cast<double>(rate),
                static_cast<double>(getAverageFrameRate()));
  tool->drawString(sPoint(x, kOverlayRateY), text, kOverlayTextSize, sColor::White);
  MemoryManager* memory = MemoryManager::getInstance();
  for (unsigned int i = 0; i < memory->getAllocatorNum(); ++i) {
    AllocatorBase* allocator = memory->getAllocator(i);
    const u64 used = allocator->getUsedSize();
    const u64 heap = allocator->getHeapSize();
    const int percent = static_cast<int>(used * 100 / heap);
    std::snprintf(text, sizeof(text), "%s : %08x/%08x %d%%", allocator->getName(),
                  static_cast<unsigned int>(used), static_cast<unsigned int>(heap), percent);
    tool->drawString(sPoint(x, kOverlayAllocatorY + kOverlayLineHeight * static_cast<int>(i)), text,
                     kOverlayTextSize, sColor::White);
  }
}
