// A frame of the unit system over 10,000 animation units (two LINEAR-keyed cells each, every
// tenth with a 16-particle generator, half of them outside the game view) on 1, 4 and 16 threads:
// the update pass and the view's draw, with the render system's sort and replay untimed.
// Peers: the same work as a plain one-thread loop and as OpenMP parallel for into one draw
// context per thread; the update pass alone against the same peers. After the table: ms per
// frame and per update pass, the scaling to one thread and the unit system's time as a ratio
// to each peer's.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#ifdef _OPENMP
#include <omp.h>
#endif

#include "animation/animation.h"
#include "animation/animationlist.h"
#include "animation/animationunit.h"
#include "animation/animsequencer.h"
#include "animation/unitbase.h"
#include "animation/unitsystem.h"
#include "bench/benchsupport.h"
#include "bench/renderbenchsupport.h"
#include "bench/resourcebenchsupport.h"
#include "engine/application.h"
#include "engine/drawcontext.h"
#include "engine/jobsystem.h"
#include "engine/rendersystem.h"
#include "engine/resourcesystem.h"
#include "engine/textureresource.h"
#include "foundation/allocator.h"
#include "foundation/autostring.h"
#include "foundation/list.h"
#include "object/control.h"
#include "object/workmemory.h"

namespace {

const unsigned int kUnitNum = 10000;
const unsigned int kMaxThreads = 16;
const unsigned int kGameView = 1;
// Two cells move between their keys over this many frames, then start again.
const float kKeySpan = 120.0f;

// The animations of the units: two cells keyed LINEAR from one place to another over the
// span, one of them also with a 16-particle generator, drawn with one small texture.
AnimResource* makeAnimation(TextureResource* texture, bool generator) {
  AnimResource* animation = new AnimResource;
  animation->setFPS(60);
  animation->setEndFrame(static_cast<u32>(kKeySpan));
  animation->setTexture(texture);
  const char* names[2] = {"a", "b"};
  for (int i = 0; i < 2; ++i) {
    animation->addTrack(AnimCell::getStaticTypeInfo(), names[i]);
    AnimCell cell;
    List<ControlBase> controls;
    cell.makeControlList(controls);
    for (LinkIterator<ControlBase> it = controls.begin(); it != controls.end(); ++it) {
      const std::string name = (*it)->getName();
      if (name == "Position" || name == "Size" || name == "Attribute")
        animation->addLane(names[i], *it);
      delete *it;
    }
    const int sign = i ? -1 : 1;
    const sPoint from(0, 0), to(20 * sign, 10 * sign);
    const sSize size(8, 8);
    const unsigned int visible = AnimCell::eAttributeVisible;
    animation->addKey(names[i], "Position", 0, SequencerResource::eInterpolateLinear);
    animation->setKeyParameter(names[i], "Position", 0, &from);
    animation->addKey(names[i], "Position", static_cast<u32>(kKeySpan),
                      SequencerResource::eInterpolateLinear);
    animation->setKeyParameter(names[i], "Position", static_cast<u32>(kKeySpan), &to);
    animation->addKey(names[i], "Size", 0, SequencerResource::eInterpolateConstant);
    animation->setKeyParameter(names[i], "Size", 0, &size);
    animation->addKey(names[i], "Attribute", 0, SequencerResource::eInterpolateConstant);
    animation->setKeyParameter(names[i], "Attribute", 0, &visible);
  }
  if (generator) animation->addTrack(AnimGenerator::getStaticTypeInfo(), "g");
  return animation;
}

// A unit of the benchmark: an animation unit at its place, half of them far outside the game
// view, which shows about -512..512, -384..384; every tenth plays the animation with particles.
AnimationUnit* makeUnit(AnimationList* list, unsigned int index) {
  AnimationUnit* unit = new AnimationUnit;
  const int x = static_cast<int>(index % 100) * 9 - 450 + (index % 2 ? 4000 : 0);
  const int y = static_cast<int>(index / 100) * 7 - 350;
  unit->setPosition(sVector(sFixed(x, 16), sFixed(y, 16)));
  unit->setAnimationList(list);
  const unsigned int slot = index % 10 == 0 ? 1 : 0;
  unit->setCurrentAnimation(slot);
  if (slot == 1) {
    AnimSequencer* player = unit->getSequencer(slot);
    AnimGenerator* generator = player->getTrackArray()[2].object->cast<AnimGenerator>();
    generator->setMaxParticleNum(16);
    generator->setLifeDuration(16);
    generator->setOuterRadius(6);
    generator->setSpeed(0.5f);
    generator->setSize(sSize(2, 2));
    generator->setGenerateRate(sFixed(1, 16));
  }
  return unit;
}

std::vector<AnimationUnit*> gUnits;  // in unit system order, for the peers

// The view's context for one frame, as the view system sets it.
DrawContext* viewContext(RenderSystem* render) {
  DrawContext* context = render->popContext();
  context->setView(kGameView);
  const sRect projection(-512, -384, 512, 384);
  context->setProjectionRect(projection);
  return context;
}

// The untimed end of a frame: sort, replay, and the next frame's contexts.
void finishFrame(benchmark::State& state, RenderSystem* render) {
  state.PauseTiming();
  render->postprocess();
  render->executeCommand();
  render->preprocess();
  state.ResumeTiming();
}

void BM_Frame_UnitSystem(benchmark::State& state) {
  JobSystem::getInstance()->setJobThreadNum(static_cast<unsigned int>(state.range(0)));
  RenderSystem* render = RenderSystem::getInstance();
  UnitSystem* units = UnitSystem::getInstance();
  for (auto _ : state) {
    units->update();
    DrawContext* context = viewContext(render);
    units->draw(context);
    render->pushContext(context);
    finishFrame(state, render);
  }
  state.SetItemsProcessed(state.iterations() * kUnitNum);
}

void BM_Frame_Loop(benchmark::State& state) {
  RenderSystem* render = RenderSystem::getInstance();
  const float delta = Application::getInstance()->getDeltaTime();
  for (auto _ : state) {
    for (AnimationUnit* unit : gUnits) unit->update(delta);
    DrawContext* context = viewContext(render);
    for (AnimationUnit* unit : gUnits) unit->draw(context);
    render->pushContext(context);
    finishFrame(state, render);
  }
  state.SetItemsProcessed(state.iterations() * kUnitNum);
}

#ifdef _OPENMP
void BM_Frame_OpenMP(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  RenderSystem* render = RenderSystem::getInstance();
  const float delta = Application::getInstance()->getDeltaTime();
  const int count = static_cast<int>(gUnits.size());
  std::vector<DrawContext*> contexts(static_cast<size_t>(threads));
  for (auto _ : state) {
#pragma omp parallel for num_threads(threads)
    for (int i = 0; i < count; ++i) gUnits[static_cast<size_t>(i)]->update(delta);
    DrawContext* context = viewContext(render);
    contexts[0] = context;
    for (int t = 1; t < threads; ++t) {
      contexts[static_cast<size_t>(t)] = render->popContext();
      contexts[static_cast<size_t>(t)]->duplicate(context);
    }
#pragma omp parallel for num_threads(threads)
    for (int i = 0; i < count; ++i)
      gUnits[static_cast<size_t>(i)]->draw(contexts[static_cast<size_t>(omp_get_thread_num())]);
    for (int t = 1; t < threads; ++t) render->pushContext(contexts[static_cast<size_t>(t)]);
    render->pushContext(context);
    finishFrame(state, render);
  }
  state.SetItemsProcessed(state.iterations() * kUnitNum);
}
#endif

// The parallel update pass alone, which the frame's draw does not hide.
void BM_Update_UnitSystem(benchmark::State& state) {
  JobSystem::getInstance()->setJobThreadNum(static_cast<unsigned int>(state.range(0)));
  UnitSystem* units = UnitSystem::getInstance();
  for (auto _ : state) units->update();
  state.SetItemsProcessed(state.iterations() * kUnitNum);
}

void BM_Update_Loop(benchmark::State& state) {
  const float delta = Application::getInstance()->getDeltaTime();
  for (auto _ : state)
    for (AnimationUnit* unit : gUnits) unit->update(delta);
  state.SetItemsProcessed(state.iterations() * kUnitNum);
}

#ifdef _OPENMP
void BM_Update_OpenMP(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  const float delta = Application::getInstance()->getDeltaTime();
  const int count = static_cast<int>(gUnits.size());
  for (auto _ : state) {
#pragma omp parallel for num_threads(threads)
    for (int i = 0; i < count; ++i) gUnits[static_cast<size_t>(i)]->update(delta);
  }
  state.SetItemsProcessed(state.iterations() * kUnitNum);
}
#endif

#define QUORVEL_THREADS ->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_Frame_UnitSystem) QUORVEL_THREADS->UseRealTime();
BENCHMARK(BM_Frame_Loop)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Update_UnitSystem) QUORVEL_THREADS->UseRealTime();
BENCHMARK(BM_Update_Loop)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
#ifdef _OPENMP
BENCHMARK(BM_Frame_OpenMP) QUORVEL_THREADS->UseRealTime();
BENCHMARK(BM_Update_OpenMP) QUORVEL_THREADS->UseRealTime();
#endif

void printRatios(const bench::Runs& runs) {
  std::printf("\nProcessors: %u\n", std::thread::hardware_concurrency());
  const std::string kPasses[][2] = {
      {"BM_Frame_", "Milliseconds per frame of " + std::to_string(kUnitNum) +
                        " units, and the scaling to one thread:"},
      {"BM_Update_", "Milliseconds per update pass alone, and the scaling to one thread:"}};
  const char* kSides[] = {"UnitSystem", "OpenMP"};
  for (const auto& pass : kPasses) {
    std::printf("%s\n", pass[1].c_str());
    for (const char* side : kSides) {
      const bench::sRun* one = runs.find(pass[0] + side + "/1/real_time");
      for (int threads : {1, 4, 16}) {
        const bench::sRun* run =
            runs.find(pass[0] + side + "/" + std::to_string(threads) + "/real_time");
        if (!run || !one || run->seconds <= 0) continue;
        std::printf("  %-10s %2d threads  %7.3f ms  scaling %5.2f\n", side, threads,
                    run->seconds * 1000, one->seconds / run->seconds);
      }
    }
  }
  const bench::sRun* updateOne = runs.find("BM_Update_UnitSystem/1/real_time");
  const bench::sRun* updateFour = runs.find("BM_Update_UnitSystem/4/real_time");
  if (updateOne && updateFour && updateFour->seconds > 0) {
    const double scaling = updateOne->seconds / updateFour->seconds;
    std::printf("Goal: the update pass on 4 threads at least 2.5x faster than on 1: %.2f  %s\n",
                scaling, bench::goalText(scaling >= 2.5));
  }
  const bench::sRun* loop = runs.find("BM_Frame_Loop/1/real_time");
  std::printf("Unit system time as a ratio to each peer's (below 1 is faster):\n");
  for (int threads : {1, 4, 16}) {
    const std::string arguments = "/" + std::to_string(threads) + "/real_time";
    const bench::sRun* ours = runs.find("BM_Frame_UnitSystem" + arguments);
    if (!ours) continue;
    if (loop && loop->seconds > 0)
      std::printf("  %2d threads  vs one-thread loop %6.2f\n", threads,
                  ours->seconds / loop->seconds);
    const bench::sRun* omp = runs.find("BM_Frame_OpenMP" + arguments);
    if (omp && omp->seconds > 0)
      std::printf("  %2d threads  vs OpenMP          %6.2f\n", threads,
                  ours->seconds / omp->seconds);
  }
#ifndef _OPENMP
  std::printf("  (built without -fopenmp: no OpenMP peer)\n");
#endif
}

}  // namespace

int main(int argc, char** argv) {
  if (!bench::initialize(&argc, argv)) return 1;
  // The draw contexts need the application's window and its OpenGL context.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  // One 8 x 8 texture for every animation, in a resource folder of the run's own.
  const std::string root = bench::makeTextureFolder("/tmp/quorvel_unitbench_XXXXXX", 8);
  if (root.empty()) return 1;
  // Resource paths and loads take their memory here, as the program's allocators would give.
  AutoString::setAllocator(new GPAllocator(2u << 20, "String", nullptr, 32, true));
  GPAllocator* temp = new GPAllocator(16u << 20, "Temp", nullptr, 32, true);
  WorkMemory::setAllocator(temp);
  static const Application::sInitializer kInitializer = {"Quorvel", 1024, 768, 60, 20, 240};
  bench::BenchApplication* application = new bench::BenchApplication(&kInitializer);
  JobSystem::create(65536, kMaxThreads);
  RenderSystem* render = RenderSystem::create();
  ResourceSystem* resources = ResourceSystem::create();
  UnitSystem* units = UnitSystem::create();
  TextureResource* texture = resources->createResource<TextureResource>("bench");
  if (texture == nullptr || texture->getTexture() == nullptr) return 1;
  AnimationListIntermediate* list = new AnimationListIntermediate;
  for (unsigned int slot = 0; slot < 2; ++slot) {
    AnimResource* animation = makeAnimation(texture, slot == 1);
    list->setAnimation(slot, animation);
    animation->release();
  }
  for (unsigned int i = 0; i < kUnitNum; ++i) {
    AnimationUnit* unit = makeUnit(list, i);
    units->addUnit(unit);
    gUnits.push_back(unit);
  }
  render->preprocess();
  units->preprocess();

  bench::runBenchmarks(printRatios);

  render->postprocess();
  render->executeCommand();
  units->destroy();
  list->release();
  texture->release();
  resources->destroy();
  render->destroy();
  JobSystem::getInstance()->destroy();
  delete application;
  WorkMemory::setAllocator(nullptr);
  delete temp;
  AutoString::deleteAllocator();
  bench::removeTextureFolder(root);
  benchmark::Shutdown();
  return 0;
}
