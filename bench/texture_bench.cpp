// Decoding of a 1024 x 1024 TGA of 32 bits and BMP of 24 bits into RGBA8, from the file, as the
// texture loaders do it, against stb_image on the same files; and the resource system's hit
// path (createResource of a loaded texture and its release) with 1,000 textures loaded,
// against a std::unordered_map of the same paths behind a std::mutex. After the table the
// times are printed as ratios to the peers'. The build links stb_image into this program alone
// and says so with QUORVEL_HAVE_STB; without it the decoders run without their peer.
#include <benchmark/benchmark.h>

#if QUORVEL_HAVE_STB
#include <stb_image.h>
#endif

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/benchsupport.h"
#include "engine/application.h"
#include "engine/rendersystem.h"
#include "engine/resourcebase.h"
#include "engine/resourcesystem.h"
#include "engine/textureresource.h"
#include "engine/textureresourcefile.h"
#include "foundation/allocator.h"
#include "foundation/autostring.h"
#include "object/stream.h"
#include "platform/resources.h"

namespace {

const unsigned int kImageSize = 1024;
const unsigned int kResourceNum = 1000;

std::string gRoot;
std::string gTGAPath;
std::string gBMPPath;

class BenchApplication : public Application {
 public:
  explicit BenchApplication(const sInitializer* initializer) : Application(initializer) {}
  void setup() override {}
  void update(float) override {}
};

void putU16(std::string& out, u32 value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}
void putU32(std::string& out, u32 value) {
  putU16(out, value & 0xFFFF);
  putU16(out, value >> 16);
}
void writeFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

// A picture with some variation in every channel, so neither decoder meets a trivial image.
u8 channel(unsigned int x, unsigned int y, unsigned int c) {
  return static_cast<u8>((x * (c + 1) * 3 + y * (7 - c) + (x ^ y) * c) & 0xFF);
}

std::string makeTGA() {
  std::string out(18, '\0');
  out[2] = 2;
  out[12] = static_cast<char>(kImageSize & 0xFF);
  out[13] = static_cast<char>(kImageSize >> 8);
  out[14] = out[12];
  out[15] = out[13];
  out[16] = 32;
  out[17] = 0x08;  // bottom-up, 8 alpha bits
  out.reserve(18 + kImageSize * kImageSize * 4);
  for (unsigned int y = 0; y < kImageSize; ++y) {
    for (unsigned int x = 0; x < kImageSize; ++x) {
      out += static_cast<char>(channel(x, y, 2));
      out += static_cast<char>(channel(x, y, 1));
      out += static_cast<char>(channel(x, y, 0));
      out += static_cast<char>(channel(x, y, 3));
    }
  }
  return out;
}

std::string makeBMP() {
  const u32 rowSize = kImageSize * 3;  // already a multiple of 4
  const u32 offset = 14 + 40;
  std::string out = "BM";
  putU32(out, offset + rowSize * kImageSize);
  putU32(out, 0);
  putU32(out, offset);
  putU32(out, 40);
  putU32(out, kImageSize);
  putU32(out, kImageSize);  // bottom-up
  putU16(out, 1);
  putU16(out, 24);
  putU32(out, 0);
  putU32(out, rowSize * kImageSize);
  putU32(out, 2835);
  putU32(out, 2835);
  putU32(out, 0);
  putU32(out, 0);
  for (unsigned int y = 0; y < kImageSize; ++y) {
    for (unsigned int x = 0; x < kImageSize; ++x) {
      out += static_cast<char>(channel(x, y, 2));
      out += static_cast<char>(channel(x, y, 1));
      out += static_cast<char>(channel(x, y, 0));
    }
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Decoding

enum eImage { eImageTGA, eImageBMP };

// What the loaders do before they make the texture: the whole file into the temporary
// allocator, the check, a pixel buffer and the conversion.
u8* decodeQuorvel(eImage image) {
  const std::string& path = image == eImageTGA ? gTGAPath : gBMPPath;
  BinaryFileStream stream(path.c_str(), FileStream::eModeRead);
  TextureFileData file(stream);
  if (!file.isRead()) return nullptr;
  sTextureLayout layout;
  const bool checked = image == eImageTGA
                           ? TextureFile::checkTGA(file.getData(), file.getLength(), &layout)
                           : TextureFile::checkBMP(file.getData(), file.getLength(), &layout);
  if (!checked) return nullptr;
  u8* pixels = static_cast<u8*>(std::malloc(TextureFile::getPixelSize(layout)));
  if (image == eImageTGA) {
    TextureFile::convertTGA(file.getData(), layout, pixels);
  } else if (!TextureFile::convertBMP(file.getData(), layout, pixels)) {
    std::free(pixels);
    return nullptr;
  }
  return pixels;
}

void BM_DecodeQuorvel(benchmark::State& state) {
  const eImage image = static_cast<eImage>(state.range(0));
  for (auto _ : state) {
    u8* pixels = decodeQuorvel(image);
    if (pixels == nullptr) {
      state.SkipWithError("decoding failed");
      break;
    }
    benchmark::DoNotOptimize(pixels);
    std::free(pixels);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kImageSize * kImageSize * 4);
}

BENCHMARK(BM_DecodeQuorvel)->Arg(eImageTGA)->Arg(eImageBMP)->ArgName("bmp")->UseRealTime();

#if QUORVEL_HAVE_STB
u8* decodeStb(eImage image) {
  int width = 0, height = 0, components = 0;
  return stbi_load((image == eImageTGA ? gTGAPath : gBMPPath).c_str(), &width, &height, &components,
                   4);
}

void BM_DecodeStb(benchmark::State& state) {
  const eImage image = static_cast<eImage>(state.range(0));
  for (auto _ : state) {
    u8* pixels = decodeStb(image);
    if (pixels == nullptr) {
      state.SkipWithError("decoding failed");
      break;
    }
    benchmark::DoNotOptimize(pixels);
    stbi_image_free(pixels);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kImageSize * kImageSize * 4);
}

BENCHMARK(BM_DecodeStb)->Arg(eImageTGA)->Arg(eImageBMP)->ArgName("bmp")->UseRealTime();
#endif

// ---------------------------------------------------------------------------------------------
// Lookups of loaded resources

std::vector<std::string> gNames;
std::vector<unsigned int> gOrder;  // a shuffled walk over the names

void BM_CreateResourceHit(benchmark::State& state) {
  ResourceSystem* system = ResourceSystem::getInstance();
  size_t next = 0;
  for (auto _ : state) {
    const std::string& name = gNames[gOrder[next]];
    next = next + 1 == gOrder.size() ? 0 : next + 1;
    TextureResource* texture = system->createResource<TextureResource>(name.c_str());
    if (texture == nullptr) {
      state.SkipWithError("lookup missed");
      break;
    }
    benchmark::DoNotOptimize(texture);
    texture->release();
  }
  state.SetItemsProcessed(state.iterations());
}

// The same work with the standard containers: the root-relative path made from the name, the
// lookup and the reference taken under one lock, the release under it too.
struct PeerResource {
  std::atomic<int> references{1};
};
std::unordered_map<std::string, PeerResource*> gPeerMap;
std::mutex gPeerMutex;

PeerResource* peerCreate(const std::string& name) {
  const std::string key = "native/" + name + ".tex";
  std::lock_guard<std::mutex> lock(gPeerMutex);
  auto found = gPeerMap.find(key);
  if (found == gPeerMap.end()) return nullptr;
  found->second->references.fetch_add(1);
  return found->second;
}

void peerRelease(PeerResource* resource) {
  std::lock_guard<std::mutex> lock(gPeerMutex);
  resource->references.fetch_sub(1);
}

void BM_UnorderedMapHit(benchmark::State& state) {
  size_t next = 0;
  for (auto _ : state) {
    const std::string& name = gNames[gOrder[next]];
    next = next + 1 == gOrder.size() ? 0 : next + 1;
    PeerResource* resource = peerCreate(name);
    if (resource == nullptr) {
      state.SkipWithError("lookup missed");
      break;
    }
    benchmark::DoNotOptimize(resource);
    peerRelease(resource);
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_CreateResourceHit)->UseRealTime();
BENCHMARK(BM_UnorderedMapHit)->UseRealTime();

// ---------------------------------------------------------------------------------------------

// A goal above 0 is the largest ratio the path may have; it is printed beside the ratio.
void printRatio(const bench::Runs& runs, const char* what, const char* own, const char* peer,
                double goal = 0) {
  const bench::sRun* ownRun = runs.find(own);
  const bench::sRun* peerRun = runs.find(peer);
  if (ownRun == nullptr || peerRun == nullptr || peerRun->seconds <= 0) return;
  const double ratio = ownRun->seconds / peerRun->seconds;
  std::printf("  %-66s %6.2f%s", what, ratio, ratio > 1.0 ? "  (slower)" : "");
  if (goal > 0) std::printf("  goal <= %.2f: %s", goal, bench::goalText(ratio <= goal));
  std::printf("\n");
}

// Decoding the 1024 x 1024 TGA must take at most this share of stb_image's time.
const double kTGADecodeGoal = 0.8;
// A hit of the resource system may take at most twice the time of the map's.
const double kResourceHitGoal = 2.0;

void printRatios(const bench::Runs& runs) {
  std::printf("\nTime as a ratio to the peer's (below 1 is faster):\n");
#if !QUORVEL_HAVE_STB
  std::printf("  stb_image is not linked into this build: no decoding ratios\n");
#endif
  printRatio(runs, "TGA 1024 x 1024, 32 bits, against stb_image",
             "BM_DecodeQuorvel/bmp:0/real_time", "BM_DecodeStb/bmp:0/real_time", kTGADecodeGoal);
  printRatio(runs, "BMP 1024 x 1024, 24 bits, against stb_image",
             "BM_DecodeQuorvel/bmp:1/real_time", "BM_DecodeStb/bmp:1/real_time");
  printRatio(runs, "createResource hit, 1,000 loaded, against unordered_map + mutex",
             "BM_CreateResourceHit/real_time", "BM_UnorderedMapHit/real_time", kResourceHitGoal);
}

// Both decoders must give the same pixels, or the comparison means nothing.
bool decodersAgree(eImage image) {
  u8* own = decodeQuorvel(image);
#if QUORVEL_HAVE_STB
  u8* peer = decodeStb(image);
  const bool same =
      own != nullptr && peer != nullptr && std::memcmp(own, peer, kImageSize * kImageSize * 4) == 0;
  stbi_image_free(peer);
#else
  const bool same = own != nullptr;
#endif
  std::free(own);
  return same;
}

}  // namespace

int main(int argc, char** argv) {
  if (!bench::initialize(&argc, argv)) return 1;

  std::random_device random;
  gRoot = (std::filesystem::temp_directory_path() /
           ("quorvel_texture_bench_" + std::to_string(random())))
              .string();
  std::filesystem::create_directories(gRoot + "/intermediate");
  std::filesystem::create_directories(gRoot + "/native");
  gTGAPath = gRoot + "/intermediate/large.tga";
  gBMPPath = gRoot + "/intermediate/large.bmp";
  writeFile(gTGAPath, makeTGA());
  writeFile(gBMPPath, makeBMP());
  for (unsigned int i = 0; i < kResourceNum; ++i) {
    char name[16];
    std::snprintf(name, sizeof(name), "t%04u", i);
    gNames.push_back(name);
    std::string tex = "TEX ";
    putU32(tex, 1);
    putU16(tex, 1);
    putU16(tex, 1);
    putU32(tex, 0xFF00FF00u);
    writeFile(gRoot + "/native/" + name + ".tex", tex);
  }
  for (unsigned int i = 0; i < kResourceNum; ++i) gOrder.push_back(i);
  std::mt19937 shuffle(1);
  for (unsigned int i = kResourceNum - 1; i > 0; --i)
    std::swap(gOrder[i], gOrder[shuffle() % (i + 1)]);

  // Textures need the application's window and its OpenGL context.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  platform::setResourcesFolderForTesting(gRoot.c_str());
  static const Application::sInitializer kInitializer = {"Quorvel", 1024, 768, 60, 20, 240};
  BenchApplication* application = new BenchApplication(&kInitializer);
  // The program's string, temporary and resource allocators, at their sizes.
  AutoString::setAllocator(new GPAllocator(2097152, "String", nullptr, 32, true));
  GPAllocator* temp = new GPAllocator(16777216, "Temp", nullptr, 32, true);
  GPAllocator* resources = new GPAllocator(33554432, "Resource", nullptr, 32, true);
  application->setTempAllocator(temp);
  ResourceBase::setAllocator(resources);
  RenderSystem* render = RenderSystem::create();
  ResourceSystem* system = ResourceSystem::create();

  int status = 0;
  std::vector<TextureResource*> loaded;
  for (const std::string& name : gNames) {
    TextureResource* texture = system->createResource<TextureResource>(name.c_str());
    if (texture == nullptr) break;
    loaded.push_back(texture);
    gPeerMap["native/" + name + ".tex"] = new PeerResource;
  }
  if (loaded.size() != kResourceNum) {
    std::fprintf(stderr, "texture_bench: the %u textures did not load\n", kResourceNum);
    status = 1;
  } else if (!decodersAgree(eImageTGA) || !decodersAgree(eImageBMP)) {
    std::fprintf(stderr, "texture_bench: the decoders give different pixels\n");
    status = 1;
  } else {
    bench::runBenchmarks(printRatios);
  }

  for (TextureResource* texture : loaded) texture->release();
  for (auto& entry : gPeerMap) delete entry.second;
  // One whole frame sweeps the released textures before the render system goes.
  render->preprocess();
  render->postprocess();
  render->executeCommand();
  system->destroy();
  render->destroy();
  delete application;
  delete temp;
  // Their leak checks show that every resource and path went.
  delete resources;
  AutoString::deleteAllocator();
  std::error_code ignored;
  std::filesystem::remove_all(gRoot, ignored);
  platform::setResourcesFolderForTesting(nullptr);
  benchmark::Shutdown();
  return status;
}
