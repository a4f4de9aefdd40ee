// One update of the resource manager window (its rows made again from the resource system's
// registry, each holding a reference) over 100, 1,000 and 10,000 loaded resources, against
// rebuilding a std::vector of as many {type name, count, path} records from the same walk.
// After the table the ratios are printed.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/benchsupport.h"
#include "editors/resourceinfowindow.h"
#include "engine/application.h"
#include "engine/resourcebase.h"
#include "engine/resourcesystem.h"
#include "foundation/allocator.h"
#include "foundation/autostring.h"
#include "object/stream.h"
#include "platform/resources.h"

namespace {

// An empty native file is a whole resource.
class BenchResource : public ResourceBase {
  QUORVEL_TYPEINFO(BenchResource, "ResourceBase")

 public:
  BenchResource() { setAttribute(eAttributeNative | eAttributeBinary); }
  // Nothing is read from the stream but its path, so the zero-byte files main writes load
  // successfully. The path is kept because the std::vector benchmarks copy it into their records.
  bool load(Stream& stream) override {
    setPath(AutoString(stream.getPath()));
    return true;
  }
  // Must agree with the ".bres" main puts on the files it writes.
  const char* getExtension() const override { return "bres"; }
};

class BenchApplication : public Application {
 public:
  // The initializer is a static member, so its address can go to the base constructor before this
  // object has any members of its own.
  BenchApplication() : Application(&kInitializer) {}
  void setup() override {}
  void update(float) override {}
  static inline const sInitializer kInitializer = {"Quorvel", 320, 240, 60, 20, 240};
};

// Both the number of numbered files main writes (r0 to r9999) and the largest benchmark argument;
// an argument above it would ask for a resource that has no file.
const unsigned int kLargest = 10000;

// The resources of the first count files stay loaded, each with one reference held here.
class Resources {
 public:
  explicit Resources(const std::string& root) : mRoot(root) {}
  ~Resources() { resize(0); }

  // Grows and shrinks at the back only, so the entry at index i is the resource "r<i>". Going from
  // 100 to 1,000 loads r100 to r999; going back releases r999 down to r100. Each benchmark calls
  // this first, so the set is right whatever ran before it.
  void resize(unsigned int count) {
    while (mHeld.size() > count) {
      mHeld.back()->release();
      mHeld.pop_back();
    }
    while (mHeld.size() < count) {
      char name[32];
      std::snprintf(name, sizeof(name), "r%u", static_cast<unsigned int>(mHeld.size()));
      mHeld.push_back(ResourceSystem::getInstance()->createResource<BenchResource>(name));
    }
  }

 private:
  std::string mRoot;
  std::vector<ResourceBase*> mHeld;
};

// A pointer, so that main can make it once the resource system exists and delete it before that
// system is destroyed.
Resources* gResources = nullptr;

struct sRecord {
  std::string type;
  unsigned int count;
  std::string path;
};

// Only the updates are timed; filling the registry and making the window happen before the loop.
// The rows counter can be held against that of BM_Update_StdVector to see that both covered as
// many resources.
void BM_Update_ResourceInfoWindow(benchmark::State& state) {
  gResources->resize(static_cast<unsigned int>(state.range(0)));
  ResourceInfoWindow* window = new ResourceInfoWindow();
  window->setSize(sSize(600, 400));
  for (auto _ : state) window->update(1.0f);
  state.counters["rows"] = static_cast<double>(window->getRows().size());
  delete window;
}

void BM_Update_StdVector(benchmark::State& state) {
  gResources->resize(static_cast<unsigned int>(state.range(0)));
  ResourceSystem* resources = ResourceSystem::getInstance();
  std::size_t rows = 0;
  for (auto _ : state) {
    // Made inside the loop, so allocating the records, copying their strings and freeing them all
    // count towards the time.
    std::vector<sRecord> records;
    // Reserving up front spares the vector its regrowth, which would otherwise slow the side the
    // window is compared with.
    records.reserve(resources->getResourceNum());
    resources->walkResources([&](ResourceBase* resource) {
      records.push_back({resource->getTypeInfo()->getName(),
                         static_cast<unsigned int>(resource->getRef()),
                         resource->getPath().c_str()});
    });
    benchmark::DoNotOptimize(records.data());
    rows = records.size();
  }
  state.counters["rows"] = static_cast<double>(rows);
}

// Each iteration one more resource comes or goes before the update, so the rows are made anew.
class Toggle {
 public:
  // An odd number of flips leaves the extra resource held: three flips load, release and load it.
  // Letting go here keeps that reference from carrying over into the next benchmark.
  ~Toggle() {
    if (mpExtra) mpExtra->release();
  }
  void flip() {
    if (mpExtra) {
      mpExtra->release();
      mpExtra = nullptr;
    } else {
      // "extra" has a file of its own and is none of the numbered names, so it never doubles a
      // resource that Resources holds.
      mpExtra = ResourceSystem::getInstance()->createResource<BenchResource>("extra");
    }
  }

 private:
  ResourceBase* mpExtra = nullptr;
};

void BM_Changing_ResourceInfoWindow(benchmark::State& state) {
  gResources->resize(static_cast<unsigned int>(state.range(0)));
  ResourceInfoWindow* window = new ResourceInfoWindow();
  window->setSize(sSize(600, 400));
  Toggle toggle;
  for (auto _ : state) {
    // The flip is inside the timed loop here and in BM_Changing_StdVector, so both sides of the
    // ratio carry the cost of loading or releasing one resource.
    toggle.flip();
    window->update(1.0f);
  }
  delete window;
}

void BM_Changing_StdVector(benchmark::State& state) {
  gResources->resize(static_cast<unsigned int>(state.range(0)));
  ResourceSystem* resources = ResourceSystem::getInstance();
  Toggle toggle;
  for (auto _ : state) {
    toggle.flip();
    std::vector<sRecord> records;
    records.reserve(resources->getResourceNum());
    resources->walkResources([&](ResourceBase* resource) {
      records.push_back({resource->getTypeInfo()->getName(),
                         static_cast<unsigned int>(resource->getRef()),
                         resource->getPath().c_str()});
    });
    benchmark::DoNotOptimize(records.data());
  }
}

BENCHMARK(BM_Update_ResourceInfoWindow)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(kLargest)
    ->ArgName("resources")
    ->UseRealTime();
BENCHMARK(BM_Update_StdVector)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(kLargest)
    ->ArgName("resources")
    ->UseRealTime();

BENCHMARK(BM_Changing_ResourceInfoWindow)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(kLargest)
    ->ArgName("resources")
    ->UseRealTime();
BENCHMARK(BM_Changing_StdVector)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(kLargest)
    ->ArgName("resources")
    ->UseRealTime();

void printRatios(const bench::Runs& runs) {
  std::printf(
      "\nResourceInfoWindow::update as a ratio to rebuilding a std::vector of the records "
      "(below 1 is faster):\n");
  for (const char* what : {"Update", "Changing"}) {
    std::printf("  %s\n", std::string(what) == "Update" ? "the same resources every frame"
                                                        : "one resource more or less every frame");
    for (const char* count : {"100", "1000", "10000"}) {
      // Rebuilds the names the registrations above produce, such as
      // "BM_Update_StdVector/resources:100/real_time"; the middle part comes from ArgName and Arg,
      // the last from UseRealTime. Change one of these there and the lookup finds nothing, so the
      // line is silently left out.
      const std::string arguments = std::string("/resources:") + count + "/real_time";
      const bench::sRun* window =
          runs.find("BM_" + std::string(what) + "_ResourceInfoWindow" + arguments);
      const bench::sRun* peer = runs.find("BM_" + std::string(what) + "_StdVector" + arguments);
      // A run can be absent, for instance when a filter left it out.
      if (!window || !peer || peer->seconds <= 0) continue;
      // Seconds become microseconds: 0.00005 s against 0.0002 s prints 50.0 us, 200.0 us and the
      // ratio 0.25.
      std::printf("  %6s resources: %10.1f us against %10.1f us  %6.2f\n", count,
                  window->seconds * 1e6, peer->seconds * 1e6, window->seconds / peer->seconds);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (!bench::initialize(&argc, argv)) return 1;
  // The last argument replaces a driver already set in the environment. This has to come before
  // the application is made.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  std::random_device random;
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("quorvel_resourceinfo_" + std::to_string(random()));
  std::filesystem::create_directories(root / "intermediate");
  std::filesystem::create_directories(root / "native");
  // Each temporary stream creates its file and closes it at once, leaving it empty. The folder
  // must exist by now, since a stream does not create directories.
  for (unsigned int i = 0; i < kLargest; ++i)
    std::ofstream(root / "native" / ("r" + std::to_string(i) + ".bres"));
  std::ofstream(root / "native" / "extra.bres");
  // A named string, so the pointer passed on the next line stays valid until main returns.
  const std::string rootText = root.string();
  platform::setResourcesFolderForTesting(rootText.c_str());
  // Set before anything is loaded, as BenchResource::load makes an AutoString.
  AutoString::setAllocator(new GPAllocator(16u << 20, "String", nullptr, 32, true));
  BenchApplication* application = new BenchApplication();
  ResourceSystem* resources = ResourceSystem::create();
  gResources = new Resources(rootText);

  bench::runBenchmarks(printRatios);

  // The held references are released through the resource system's objects, so this comes before
  // the system is destroyed.
  delete gResources;
  resources->destroy();
  delete application;
  platform::setResourcesFolderForTesting(nullptr);
  std::error_code ignored;
  // With an error code the call reports a failed removal instead of throwing, so leftover files do
  // not fail the run.
  std::filesystem::remove_all(root, ignored);
  benchmark::Shutdown();
  return 0;
}
