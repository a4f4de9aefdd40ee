#include "engine/quorvel.h"

#include "engine/jobsystem.h"
#include "engine/memorymanager.h"
#include "engine/system.h"
#include "engine/systemmanager.h"
#include "foundation/autostring.h"
#include "foundation/debug.h"
#include "object/property.h"

namespace {

const unsigned int kJobMemorySize = 65536;

}  // namespace

Quorvel::Quorvel(const Application::sInitializer* initializer) : Application(initializer) {
  DEV_TRACE("Quorvel start.\n");
}

Quorvel::~Quorvel() { DEV_TRACE("Quorvel end.\n"); }

void Quorvel::makePropertyList(PropertyList& list) { SystemManager::getInstance()->makePropertyList(list); }

void Quorvel::setup() {
  MemoryManager* memory = MemoryManager::getInstance();
  AutoString::setAllocator(memory->createAllocator(2097152, "String"));
  setTempAllocator(memory->createAllocator(16777216, "Temp"));
  PropertyBase::setAllocator(memory->createBlockAllocator(48, 65536, "Property"));
  System::setAllocator(memory->createAllocator(16777216, "System"));
  memory->createAllocator(33554432, "Resource");
  memory->createAllocator(16777216, "Unit");

  SystemManager* systems = SystemManager::getInstance();
  systems->addSystem(JobSystem::create(kJobMemorySize, getProcessorNum()));
  systems->setup();
  systems->order();
}

void Quorvel::update(float) {
  SystemManager* systems = SystemManager::getInstance();
  systems->preprocess();
  systems->update();
  systems->postprocess();
}
