// The UI's hit test at random points over 1,000 elements ten levels deep, with and without a
// floating element at the bottom of one branch, against a flat scan of the same absolute
// rectangles in a std::vector; and text through UIPainter::drawString against
// ToolSystem::drawString into the same draw context. After the table both are printed as
// ratios to their peers.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/benchsupport.h"
#include "bench/renderbenchsupport.h"
#include "engine/application.h"
#include "engine/drawcontext.h"
#include "engine/jobsystem.h"
#include "engine/memorymanager.h"
#include "engine/rendersystem.h"
#include "engine/toolsystem.h"
#include "engine/viewsystem.h"
#include "foundation/autostring.h"
#include "foundation/random.h"
#include "ui/uibase.h"
#include "ui/uipainter.h"
#include "ui/uisystem.h"

namespace {

// Times point queries on a random element tree beside a linear scan of the same rectangles, then
// the recording of 100 strings per iteration through two text routines. sTree makes its elements,
// rectangles and points before the timed loop starts, so only the queries count. The text
// benchmarks fetch the render and tool systems as singletons, which must exist by the time they
// run. printRatios finds the finished runs by name, so a renamed benchmark or argument silently
// loses its ratio.
const unsigned int kElementNum = 1000;
const unsigned int kDepth = 10;
const unsigned int kPointNum = 1024;
const unsigned int kStringNum = 100;
const char kText[] = "The quick brown fox jumps over the lazy dog";  // 43 characters
const sRect kWindow(0, 0, 1024, 768);

// A tree of kElementNum elements: one branch kDepth deep, the others hung at random below
// elements that are not yet at the bottom; each child lies at a random place in its parent.
struct sTree {
  explicit sTree(bool floating) {
    // The seed is fixed, so both hit tests get the same tree. The floating element is added after
    // the last draw from this generator, which leaves the other elements alike with and without
    // it.
    RandomLCG random(1234);
    std::vector<unsigned int> depth;
    auto place = [&](UIBase* parent, unsigned int parentDepth) {
      UIBase* element = new UIBase(0);
      const sSize size = parent->getSize();
      // A child starts at just over half its parent: a width of 1024 gives 513 and an offset of 0
      // to 511. The modulus below is size - size / 2, so it is at least 1 for a size of 1 or more.
      // The width then grows by up to 256, so a child can reach past its parent's right edge,
      // while its height always fits.
      const unsigned int width = size.width / 2 + 1;
      const unsigned int height = size.height / 2 + 1;
      element->setPosition(
          sPoint(static_cast<int>(random.randomU32() % (size.width - width + 1)),
                 static_cast<int>(random.randomU32() % (size.height - height + 1))));
      element->setSize(sSize(width + random.randomU32() % (width / 2 + 1), height));
      parent->add(element);
      // Both vectors grow together, so during the build one index means the same element in each.
      elements.push_back(element);
      depth.push_back(parentDepth + 1);
      return element;
    };
    root = new UIBase(0);
    root->setSize(sSize(1024, 768));
    elements.push_back(root);
    depth.push_back(1);
    UIBase* deepest = root;
    for (unsigned int level = 1; level < kDepth; ++level) deepest = place(deepest, level);
    // A parent already at the bottom is skipped and another drawn. The loop can end because the
    // root, at depth 1, can always take a child.
    while (elements.size() < kElementNum) {
      const unsigned int parent = random.randomU32() % elements.size();
      if (depth[parent] < kDepth) place(elements[parent], depth[parent]);
    }
    if (floating) {
      // Spans -200 to -150 in its parent's coordinates, wholly outside it, so the parent's
      // rectangle alone cannot rule it out. It comes on top of the 1,000 elements.
      UIBase* outside = new UIBase(UIBase::eAttributeFloating);
      outside->setPosition(sPoint(-200, -200));
      outside->setSize(sSize(50, 50));
      deepest->add(outside);
      elements.push_back(outside);
    }
    // The absolute rectangles are read only after this pass over the finished tree.
    root->updateRegion(kWindow, kWindow);
    for (UIBase* element : elements) rects.push_back(element->getAbsRegion());
    // A separate generator keeps the points independent of how many numbers the tree used.
    RandomLCG pointRandom(99);
    for (unsigned int i = 0; i < kPointNum; ++i)
      points.push_back(sPoint(static_cast<int>(pointRandom.randomU32() % 1024),
                              static_cast<int>(pointRandom.randomU32() % 768)));
  }
  ~sTree() { delete root; }

  UIBase* root;
  std::vector<UIBase*> elements;
  std::vector<sRect> rects;
  std::vector<sPoint> points;
};

void BM_HitTest_UIBase(benchmark::State& state) {
  sTree tree(state.range(0) != 0);
  unsigned int i = 0;
  for (auto _ : state) {
    // The counter may overflow without a jump in the sequence, because 1024 divides the range of a
    // 32-bit unsigned int.
    UIBase* hit = tree.root->intersect(tree.points[i++ % kPointNum], kWindow);
    benchmark::DoNotOptimize(hit);
  }
  state.SetItemsProcessed(state.iterations());
}

// The last rectangle in insertion order that holds the point, edges included.
void BM_HitTest_FlatScan(benchmark::State& state) {
  sTree tree(state.range(0) != 0);
  unsigned int i = 0;
  for (auto _ : state) {
    const sPoint point = tree.points[i++ % kPointNum];
    // -1 means no hit. A later match replaces an earlier one, so there is no early exit and each
    // query visits all rectangles.
    int found = -1;
    for (unsigned int k = 0; k < tree.rects.size(); ++k)
      if (tree.rects[k].intersect(point)) found = static_cast<int>(k);
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_HitTest_UIBase)->Arg(0)->Arg(1)->ArgName("floating");
BENCHMARK(BM_HitTest_FlatScan)->Arg(0)->Arg(1)->ArgName("floating");

// ---------------------------------------------------------------------------------------------
// Text

void BM_Text_UIPainter(benchmark::State& state) {
  RenderSystem* render = RenderSystem::getInstance();
  for (auto _ : state) {
    render->preprocess();
    DrawContext* context = render->popContext();
    {
      // The inner block ends the painter's life before its context is handed back.
      UIPainter painter(context, 0);
      // Lines are 12 apart and wrap after 64: string 63 lies at 756, string 64 at 0 again.
      for (unsigned int i = 0; i < kStringNum; ++i)
        painter.drawString(sPoint(0, static_cast<int>(i % 64) * 12), kText, sColor::White);
    }
    render->pushContext(context);
  }
  // The terminating zero is not counted: 100 strings of 43 characters make 4,300 per iteration.
  state.counters["chars/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kStringNum * (sizeof(kText) - 1),
                         benchmark::Counter::kIsRate);
}

// The same text with the overlay's routine, the painter's set-up done by hand.
void BM_Text_ToolSystem(benchmark::State& state) {
  RenderSystem* render = RenderSystem::getInstance();
  ToolSystem* tools = ToolSystem::getInstance();
  for (auto _ : state) {
    render->preprocess();
    DrawContext* context = render->popContext();
    // Set inside the loop, since the peer also constructs its painter once per iteration.
    context->setView(5);
    context->setBlendMode(DrawContext::eBlendModeAlpha);
    context->setVertexDecl(DrawContext::eVertexDeclTextured);
    context->setTextureFiltering(DrawContext::eTextureFilteringNearest);
    for (unsigned int i = 0; i < kStringNum; ++i)
      tools->drawString(context, sPoint(0, static_cast<int>(i % 64) * 12), kText, 6, sColor::White,
                        sRect::Max);
    render->pushContext(context);
  }
  state.counters["chars/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kStringNum * (sizeof(kText) - 1),
                         benchmark::Counter::kIsRate);
}

// Wall time is the base of the chars/s rate, and it adds the "/real_time" suffix that printRatios
// looks for.
BENCHMARK(BM_Text_UIPainter)->UseRealTime();
BENCHMARK(BM_Text_ToolSystem)->UseRealTime();

void printRatios(const bench::Runs& runs) {
  std::printf(
      "\nHit test time as a ratio to the flat scan of the rectangles (below 1 is faster):\n");
  for (const char* floating : {"0", "1"}) {
    const bench::sRun* own = runs.find(std::string("BM_HitTest_UIBase/floating:") + floating);
    const bench::sRun* peer = runs.find(std::string("BM_HitTest_FlatScan/floating:") + floating);
    // A pair is left out if either run is absent; the time check avoids a division by zero.
    if (own == nullptr || peer == nullptr || peer->seconds <= 0) continue;
    std::printf("  %s floating descendant  %6.2f\n", floating[0] == '1' ? "with a   " : "without a",
                own->seconds / peer->seconds);
  }
  const bench::sRun* painter = runs.find("BM_Text_UIPainter/real_time");
  const bench::sRun* tools = runs.find("BM_Text_ToolSystem/real_time");
  // Rates are compared here, not times, so a higher ratio favours the painter, the reverse of the
  // hit test figures.
  if (painter != nullptr && tools != nullptr && tools->counter("chars/s") > 0) {
    std::printf(
        "\nCharacters per second of UIPainter::drawString as a ratio to "
        "ToolSystem::drawString (above 1 is faster):\n  %6.2f\n",
        painter->counter("chars/s") / tools->counter("chars/s"));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (!bench::initialize(&argc, argv)) return 1;
  bench::runDrawingBenchmarks(printRatios, 2097152, true);
  benchmark::Shutdown();
  return 0;
}
