// A frame of the unit system over 10,000 units (two linearly moving cells each, every tenth
// with a 16-particle generator, half of them outside the game view) on 1, 4 and 16 threads:
// the update pass and the view's draw, with the render system's sort and replay untimed.
// Peers: the same work as a plain one-thread loop and as OpenMP parallel for into one draw
// context per thread. After the table: CPU ms per frame, the scaling to one thread and the
// unit system's time as a ratio to each peer's.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#ifdef _OPENMP
#include <omp.h>
#endif

#include "animation/animation.h"
#include "animation/unitbase.h"
#include "animation/unitsystem.h"
#include "bench/benchsupport.h"
#include "engine/application.h"
#include "engine/drawcontext.h"
#include "engine/jobsystem.h"
#include "engine/rendersystem.h"

namespace {

const unsigned int kUnitNum = 10000;
const unsigned int kMaxThreads = 16;
const unsigned int kGameView = 1;
// Two cells move between their keys over this many frames, then start again.
const float kKeySpan = 120.0f;

class BenchApplication : public Application {
public:
  explicit BenchApplication(const sInitializer* initializer) : Application(initializer) {}
  void setup() override {}
  void update(float) override {}
};

// What an animation unit does per frame without its sequencer: two cells keyed LINEAR from
// one place to another, an optional generator, the quads of what lies in the view.
class BenchUnit : public UnitBase {
  QUORVEL_TYPEINFO_NAMED(BenchUnit, "BenchUnit", "UnitBase", TypeInfo::eAttributeNone)

public:
  explicit BenchUnit(unsigned int index = 0) : mFrame(0.0f), mpGenerator(nullptr) {
    // Half of the units lie far outside the game view, which shows about -512..512, -384..384.
    const int x = static_cast<int>(index % 100) * 9 - 450 + (index % 2 ? 4000 : 0);
    const int y = static_cast<int>(index / 100) * 7 - 350;
    mOrigin = sPoint(x, y);
    for (unsigned int i = 0; i < 2; ++i) {
      mCells[i].setSize(sSize(8, 8));
      mCells[i].setColor(sColor::White);
    }
    if (index % 10 == 0) {
      mpGenerator = new AnimGenerator;
      mpGenerator->setLifeDuration(16);
      mpGenerator->setOuterRadius(6);
      mpGenerator->setSpeed(0.5f);
      mpGenerator->setSize(sSize(2, 2));
    }
  }
  ~BenchUnit() override { delete mpGenerator; }

  void update(float delta) override {
    mFrame += delta;
    if (mFrame >= kKeySpan) mFrame -= kKeySpan;
    const float t = mFrame / kKeySpan;
    // Key 0 at the unit's place, key 1 twenty pixels away, in opposite directions per cell.
    for (int i = 0; i < 2; ++i) {
      const int sign = i ? -1 : 1;
      const int dx = static_cast<int>(20.0f * t) * sign;
      mCells[i].setPosition(sPoint(mOrigin.x + dx, mOrigin.y + dx / 2));
    }
    if (mpGenerator) mpGenerator->update(sFixed(delta));
  }

  void draw(DrawContext* context) const override {
    const sRect view = context->getProjectionRect();
    if (mOrigin.x + 40 < view.left || mOrigin.x - 40 > view.right || mOrigin.y + 40 < view.top ||
        mOrigin.y - 40 > view.bottom)
      return;
    context->setVertexDecl(DrawContext::eVertexDeclUntextured);
    for (const AnimCell& cell : mCells) {
      const sPoint p = cell.getPosition();
      quad(context, sFixed(p.x - 4, 16), sFixed(p.y - 4, 16), sFixed(p.x + 4, 16), sFixed(p.y + 4, 16),
           cell.getColor());
    }
    if (!mpGenerator) return;
    const sVector origin(sFixed(mOrigin.x, 16), sFixed(mOrigin.y, 16));
    for (unsigned int i = 0; i < mpGenerator->getMaxParticleNum(); ++i) {
      const AnimGenerator::sParticle& particle = mpGenerator->getParticle(i);
      if (!particle.isAlive() || particle.getPhase() == 0) continue;
      const sVector at = origin + particle.position;
      const sFixed half = particle.scale * sFixed(2, 16);
      sColor color = mpGenerator->getColor();
      color.alpha = static_cast<u8>(color.alpha * particle.alpha);
      quad(context, at.x - half, at.y - half, at.x + half, at.y + half, color);
    }
  }

private:
  static void quad(DrawContext* context, sFixed left, sFixed top, sFixed right, sFixed bottom,
                   sColor color) {
    DrawContext::sVertex* v =
        static_cast<DrawContext::sVertex*>(context->allocateVertices(DrawContext::ePrimitiveQuads, 4));
    v[0] = {left, top, color};
    v[1] = {right, top, color};
    v[2] = {left, bottom, color};
    v[3] = {right, bottom, color};
  }

  sPoint mOrigin;
  float mFrame;
  AnimCell mCells[2];
  AnimGenerator* mpGenerator;
};

std::vector<BenchUnit*> gUnits;  // in unit system order, for the peers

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
    for (BenchUnit* unit : gUnits) unit->update(delta);
    DrawContext* context = viewContext(render);
    for (BenchUnit* unit : gUnits) unit->draw(context);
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

#define QUORVEL_THREADS ->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_Frame_UnitSystem) QUORVEL_THREADS->UseRealTime();
BENCHMARK(BM_Frame_Loop)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
#ifdef _OPENMP
BENCHMARK(BM_Frame_OpenMP) QUORVEL_THREADS->UseRealTime();
#endif

void printRatios(const bench::Runs& runs) {
  std::printf("\nProcessors: %u\n", std::thread::hardware_concurrency());
  std::printf("Milliseconds per frame of %u units, and the scaling to one thread:\n", kUnitNum);
  const char* kSides[] = {"UnitSystem", "OpenMP"};
  for (const char* side : kSides) {
    const bench::sRun* one = runs.find(std::string("BM_Frame_") + side + "/1/real_time");
    for (int threads : {1, 4, 16}) {
      const bench::sRun* run =
          runs.find(std::string("BM_Frame_") + side + "/" + std::to_string(threads) + "/real_time");
      if (!run || !one || run->seconds <= 0) continue;
      std::printf("  %-10s %2d threads  %7.3f ms  scaling %5.2f\n", side, threads, run->seconds * 1000,
                  one->seconds / run->seconds);
    }
  }
  const bench::sRun* loop = runs.find("BM_Frame_Loop/1/real_time");
  std::printf("Unit system time as a ratio to each peer's (below 1 is faster):\n");
  for (int threads : {1, 4, 16}) {
    const std::string arguments = "/" + std::to_string(threads) + "/real_time";
    const bench::sRun* ours = runs.find("BM_Frame_UnitSystem" + arguments);
    if (!ours) continue;
    if (loop && loop->seconds > 0)
      std::printf("  %2d threads  vs one-thread loop %6.2f\n", threads, ours->seconds / loop->seconds);
    const bench::sRun* omp = runs.find("BM_Frame_OpenMP" + arguments);
    if (omp && omp->seconds > 0)
      std::printf("  %2d threads  vs OpenMP          %6.2f\n", threads, ours->seconds / omp->seconds);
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
  static const Application::sInitializer kInitializer = {"Quorvel", 1024, 768, 60, 20, 240};
  BenchApplication* application = new BenchApplication(&kInitializer);
  JobSystem::create(65536, kMaxThreads);
  RenderSystem* render = RenderSystem::create();
  UnitSystem* units = UnitSystem::create();
  for (unsigned int i = 0; i < kUnitNum; ++i) {
    BenchUnit* unit = new BenchUnit(i);
    units->addUnit(unit);
    gUnits.push_back(unit);
  }
  render->preprocess();
  units->preprocess();

  bench::runBenchmarks(printRatios);

  render->postprocess();
  render->executeCommand();
  units->destroy();
  render->destroy();
  JobSystem::getInstance()->destroy();
  delete application;
  benchmark::Shutdown();
  return 0;
}
