// The concrete application that main runs: setup() makes the named allocators and the engine
// systems and resolves their phase orders; update() is the frame, driving the systems through
// their phases. Its property list is the SystemManager's, which is what the settings hold.
#pragma once

#include "engine/application.h"

class Quorvel : public Application {
  // Registered with the base name "System": the settings files carry it.
  QUORVEL_TYPEINFO_NAMED(Quorvel, "Quorvel", "System", TypeInfo::eAttributeSingleton)

 public:
  explicit Quorvel(const Application::sInitializer* initializer);
  // Writes the settings file while every system still exists; the shell then tears down.
  ~Quorvel() override;

  void makePropertyList(PropertyList& list) override;
  // Last, reads the settings file "test.xml"; one that is not the application's settings
  // (refused by the reader, or without the root tag) is moved aside as "test.xml.broken" (or
  // the first free "test.xml.broken.1", ".2", ...: an earlier copy is never replaced), a notice
  // in the first frame names the copy, and every setting keeps its default. An empty file is
  // simply replaced at exit.
  void setup() override;
  void update(float delta) override;

 protected:
  // What setup() makes: the program's sizes, unless a subclass (a benchmark) asks for others.
  struct sSetupSizes {
    u32 jobThreadNum;  // 0: one per processor
    // The "Property" pool, of PropertyBase::AllocatorBlockSize blocks; null: setup() makes the
    // program's, PropertyBase::AllocatorBlockCount of them from the global heap.
    AllocatorBase* propertyPool;
  };
  Quorvel(const Application::sInitializer* initializer, sSetupSizes const& sizes);

  // The frame's three steps, in this order: every phase up to the UI's drawing; the postprocess
  // phase, which closes the draw contexts and sorts the commands; the replay of the commands.
  void buildFrame(float delta);
  void closeFrame();
  void showFrame();

 private:
  sSetupSizes mSizes;

  // Frame number, frame rates and one line per allocator, over the whole window.
  void drawStatistics(float delta);
};
