// The settings file ("test.xml") on arbitrary text, read as the program reads it at its start:
// into the property list of the system manager, through the systems that hold settings and
// need no window or device (the UI system's colours and wallpaper, the unit system); the tags
// of the others are skipped, as the program skips those of systems it does not have.
// The systems are made afresh for every input. Malformed markup is refused by the parse;
// anything else is written again as the program writes it at its end, and from the second
// writing on the text may not change.
#include <cstdint>
#include <string>

#include "animation/unitsystem.h"
#include "engine/systemmanager.h"
#include "fuzz/fuzzsupport.h"
#include "object/objectbase.h"
#include "object/propertylist.h"
#include "object/xmlreader.h"
#include "object/xmlwriter.h"
#include "ui/uisystem.h"

namespace {

// The application's part in the settings: the root, named as the program's, whose properties
// are the systems.
class Settings : public ObjectBase {
  QUORVEL_TYPEINFO_NAMED(Settings, "Quorvel", "ObjectBase", TypeInfo::eAttributeSingleton)

 public:
  void makePropertyList(PropertyList& list) override {
    SystemManager::getInstance()->makePropertyList(list);
  }
};

bool readSettings(Settings& settings, const uint8_t* data, size_t size) {
  fuzzing::TextMemoryStream stream(data, size);
  XmlReader reader;
  if (!reader.parse(&stream)) return false;
  reader.read(&settings, settings.getTypeInfo()->getName());
  return true;
}

std::string writeSettings(Settings& settings) {
  std::string text;
  fuzzing::TextMemoryStream stream(&text);
  XmlWriter writer(settings.getTypeInfo()->getName());
  settings.serialize(&writer, true, 0);
  if (!writer.write(&stream)) fuzzing::fail("Saving into memory failed.");
  return text;
}

void readWritten(Settings& settings, const std::string& text) {
  if (!readSettings(settings, reinterpret_cast<const uint8_t*>(text.data()), text.size()))
    fuzzing::fail("Written settings were refused.");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SystemManager* systems = SystemManager::create();
  systems->addSystem(UnitSystem::create());
  systems->addSystem(UISystem::create());
  systems->order();
  {
    Settings settings;
    if (readSettings(settings, data, size)) {
      const std::string first = writeSettings(settings);
      readWritten(settings, first);
      const std::string text = writeSettings(settings);
      readWritten(settings, text);
      if (writeSettings(settings) != text)
        fuzzing::fail(("Writing what was read changed the text:\n" + text).c_str());
    }
  }
  SystemManager::destroy();
  return 0;
}
