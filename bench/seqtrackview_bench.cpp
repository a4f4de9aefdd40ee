// Painting the sequence editor's track view: one track unfolded into 50 lanes of 4,096 keys
// each (a key at every frame), scrolled to frame 2,000, recorded into a draw context as a
// frame's paint does it (the ruler, then every row that shows). The peer paints the same rows
// with its key strokes found from std::lower_bound over a plain array of each lane's frames.
// After the table: time and vertices per frame, and the ratio to the peer.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/benchsupport.h"
#include "bench/renderbenchsupport.h"
#include "engine/drawcontext.h"
#include "engine/rendersystem.h"
#include "object/control.h"
#include "object/property.h"
#include "sequencer/sequencer.h"
#include "sequencer/sequencerkey.h"
#include "sequencer/sequencerresourceintermediate.h"
#include "sequencer/sequencertool.h"
#include "sequencer/sequencertrack.h"
#include "ui/uipainter.h"
#include "ui/uisystem.h"

namespace {

const unsigned int kLaneNum = 50;
const unsigned int kKeyNum = 4096;
const int kScroll = 2000;
const sRect kWindow(0, 0, 1024, 768);

// Keys made straight into the tree get their records in one build.
class BenchSequence : public SequencerResourceIntermediate {
 public:
  void rebuild() {
    releaseRecords();
    build();
  }
};

// The track object: 50 float controls.
class Strip : public ObjectBase {
  QUORVEL_TYPEINFO(Strip, "ObjectBase")

 public:
  Strip() {
    for (unsigned int i = 0; i < kLaneNum; ++i) mNames[i].format("L%u", i);
  }
  void makeControlList(List<ControlBase>& list) override {
    for (unsigned int i = 0; i < kLaneNum; ++i)
      list.addLast(
          new PropertyControl(new ReferenceProperty<float>(mNames[i].c_str(), &mValues[i], 0)));
  }
  AutoString mNames[kLaneNum];
  float mValues[kLaneNum] = {};
};

struct sViewFixture {
  sViewFixture() {
    sequence = new BenchSequence;
    sequence->setEndFrame(4095);
    sequence->addTrack(Strip::getStaticTypeInfo(), "S");
    Strip strip;
    List<ControlBase> controls;
    strip.makeControlList(controls);
    for (LinkIterator<ControlBase> it = controls.begin(); it != controls.end(); ++it) {
      sequence->addLane("S", *it);
      delete *it;
    }
    // Keys straight into the tree, then the records in one build: 4,096 edits per lane would
    // copy the records each time.
    SequencerTrack* track = sequence->findTrack("S");
    for (LinkIterator<ObjectBase> it = track->lane_list.begin(); it != track->lane_list.end();
         ++it) {
      SequencerLane* lane = static_cast<SequencerLane*>(*it);
      std::vector<u16> frames;
      for (unsigned int f = 0; f < kKeyNum; ++f) {
        SequencerUniqueKey<float>* key = new SequencerUniqueKey<float>;
        key->setFrame(static_cast<u16>(f));
        key->setLaneName(lane->control_name);
        lane->key_list.addLast(key);
        frames.push_back(static_cast<u16>(f));
      }
      laneFrames.push_back(frames);
    }
    sequence->rebuild();
    tool = new SequencerTool(nullptr);
    tool->sendMessage(UICreateMessage(), nullptr);
    tool->setResource(sequence);
    tool->setPosition(sPoint(0, 16));
    tool->setSize(sSize(1024, 752));
    SequencerTool::TrackForm* view = tool->getTrackForm();
    UIBase* info = view->getHeaderForm()->getClientHolder()->findKey(track);
    info->sendMessage(UIMouseDownMessage(sPoint(4, 20), 1), nullptr);
    for (int i = 0; i < 4; ++i) tool->update(0.0f);
    view->setScrollBarPosition(sPoint(kScroll, 0));
    tool->updateRegion(kWindow, kWindow);
    // The lane rows that show, in paint order.
    UIBase* row = view->getSequenceForm()->getClientHolder()->findKey(track);
    for (LinkIterator<UIBase> it = row->getChildrenBegin(); it != row->getChildrenEnd(); ++it) {
      sRect const& draw = (*it)->getDrawRegion();
      if (draw.getWidth() != 0 && draw.getHeight() != 0) shown.push_back(*it);
    }
    columnWidth = static_cast<int>(view->getSequenceForm()->getSize().width);
  }
  ~sViewFixture() {
    delete tool;
    sequence->release();
  }

  BenchSequence* sequence;
  SequencerTool* tool;
  std::vector<UIBase*> shown;
  std::vector<std::vector<u16>> laneFrames;
  int columnWidth = 0;
};

sViewFixture* gpFixture = nullptr;
double gVertices[2] = {0, 0};

void paintRuler(UIPainter& painter) {
  SequencerTool::SequenceForm* frames = gpFixture->tool->getTrackForm()->getSequenceForm();
  painter.setRegion(frames->getDrawRegion(), frames->getAbsPosition());
  frames->eventPaint(&painter);
}

// The rows painted as the view paints them.
void paintView(UIPainter& painter) {
  paintRuler(painter);
  for (UIBase* row : gpFixture->shown) {
    painter.setRegion(row->getDrawRegion(), row->getAbsPosition());
    row->eventPaint(&painter);
  }
}

// The same strokes and frames, each lane's first visible key from std::lower_bound.
void paintPeer(UIPainter& painter) {
  paintRuler(painter);
  for (size_t i = 0; i < gpFixture->shown.size(); ++i) {
    UIBase* row = gpFixture->shown[i];
    painter.setRegion(row->getDrawRegion(), row->getAbsPosition());
    const std::vector<u16>& frames = gpFixture->laneFrames[i];
    const int width = static_cast<int>(row->getSize().width);
    const int height = static_cast<int>(row->getSize().height);
    for (auto it = std::lower_bound(frames.begin(), frames.end(), kScroll); it != frames.end();
         ++it) {
      const int x = *it - kScroll;
      if (x >= width) break;
      painter.drawLine(sPoint(x, 0), sPoint(x, height), sColor::Black);
    }
    painter.drawFrame(sRect(row->getSize()), row->getBorderColor());
  }
}

template <typename Paint>
void paintFrames(benchmark::State& state, Paint paint, double* vertices) {
  if (gpFixture == nullptr) gpFixture = new sViewFixture;
  RenderSystem* render = RenderSystem::getInstance();
  for (auto _ : state) {
    render->preprocess();
    DrawContext* context = render->popContext();
    {
      UIPainter painter(context, 0);
      paint(painter);
    }
    render->pushContext(context);
  }
  // Vertices of one frame, from its closed records.
  render->preprocess();
  DrawContext* context = render->popContext();
  {
    UIPainter painter(context, 0);
    paint(painter);
  }
  render->pushContext(context);
  render->postprocess();
  double count = 0;
  RenderSystem::sCommand** sorted = render->getSortedCommand();
  for (unsigned int i = 0; sorted[i]->type != RenderSystem::eCommandEnd; ++i) {
    if (sorted[i]->type != RenderSystem::eCommandDraw) continue;
    const auto* record = static_cast<const RenderSystem::sDrawCommand*>(sorted[i]);
    count += (record->flags >> RenderSystem::kVertexCountShift) & RenderSystem::kVertexCountMask;
  }
  render->executeCommand();
  *vertices = count;
  state.counters["vertices"] = count;
  state.counters["rows"] = static_cast<double>(gpFixture->shown.size());
}

void BM_Paint_TrackView(benchmark::State& state) { paintFrames(state, paintView, &gVertices[0]); }
void BM_Paint_LowerBoundPeer(benchmark::State& state) {
  paintFrames(state, paintPeer, &gVertices[1]);
}

BENCHMARK(BM_Paint_TrackView)->UseRealTime();
BENCHMARK(BM_Paint_LowerBoundPeer)->UseRealTime();

void printRatios(const bench::Runs& runs) {
  const bench::sRun* view = runs.find("BM_Paint_TrackView/real_time");
  const bench::sRun* peer = runs.find("BM_Paint_LowerBoundPeer/real_time");
  if (view && peer && peer->seconds > 0) {
    std::printf(
        "\nTrack view of %u unfolded lanes of %u keys at frame %d, %.0f rows shown, as a ratio "
        "to the same strokes from std::lower_bound (below 1 is faster):\n"
        "  %.1f us and %.0f vertices per frame against %.1f us and %.0f vertices  %6.2f\n",
        kLaneNum, kKeyNum, kScroll, view->counter("rows"), view->seconds * 1e6, gVertices[0],
        peer->seconds * 1e6, gVertices[1], view->seconds / peer->seconds);
  }
  delete gpFixture;
  gpFixture = nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (!bench::initialize(&argc, argv)) return 1;
  bench::runDrawingBenchmarks(printRatios, 16777216, true);
  benchmark::Shutdown();
  return 0;
}
