// Painting a list of 3 columns with 30 rows visible, as time per cell, against the same texts
// drawn with UIPainter::drawString into the same cells; and the list over 100 rows against the
// list over 10,000 rows, which must cost the same. After the table both are printed as ratios.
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
#include "object/objectlist.h"
#include "object/property.h"
#include "ui/uilist.h"
#include "ui/uipainter.h"
#include "ui/uiscrollbar.h"
#include "ui/uisystem.h"

namespace {

// Paints a three-column UIList backed by generated Row objects, and draws the same 90 texts
// directly as the yardstick. sListFixture builds rows, object list and table before timing starts,
// and paintFrames records the paint callback once per iteration for all three benchmarks. The
// geometry is written out twice, in the fixture's table size and in BM_Paint_DrawString's
// rectangles, so the two must change together. printRatios then finds the runs by their full
// names, including the row count and the real-time suffix.
const unsigned int kVisibleRows = 30;
const unsigned int kColumnNum = 3;
const int kColumnWidth = 100;
const sRect kWindow(0, 0, 1024, 768);

// One line of the list. Index 3 gives "row 3", 21 and "native/texture/item3.tex".
class Row : public ObjectBase {
 public:
  explicit Row(unsigned int index) : mCount(static_cast<int>(index) * 7) {
    mName.format("row %u", index);
    mPath.format("native/texture/item%u.tex", index);
  }
  void makePropertyList(PropertyList& list) override {
    // The properties get the addresses of the members, so they must not be used after the Row is
    // gone. Names and types agree with the columns the fixture adds.
    list.add(new ReferenceProperty<AutoString>("Name", &mName, 1));
    list.add(new ReferenceProperty<int>("Count", &mCount, 1));
    list.add(new ReferenceProperty<AutoString>("Path", &mPath, 1));
  }
  AutoString mName;
  int mCount;
  AutoString mPath;
};

// Owns the rows and the table; the object list and the table are given only pointers to what they
// show.
struct sListFixture {
  explicit sListFixture(unsigned int rows) {
    for (unsigned int i = 0; i < rows; ++i) {
      objects.push_back(new Row(i));
      list.addLast(objects.back());
    }
    table = new UIList(false);
    table->addColumn("Name", ePropertyString, kColumnWidth, UIList::eColumnAlignmentLeft);
    table->addColumn("Count", ePropertyS32, kColumnWidth, UIList::eColumnAlignmentRight);
    table->addColumn("Path", ePropertyString, kColumnWidth, UIList::eColumnAlignmentLeft);
    // 302 by 498: three columns of 100 plus 2, and 30 rows of 16 below the first 17 pixels, plus
    // 1.
    table->setSize(sSize(kColumnNum * kColumnWidth + 2, 17 + kVisibleRows * 16 + 1));
    table->setObjectList(&list);
    table->updateRegion(kWindow, kWindow);
  }
  ~sListFixture() {
    // The table goes first, while the list and the rows it shows still exist.
    delete table;
    for (Row* row : objects) delete row;
  }
  std::vector<Row*> objects;
  ObjectList list;
  UIList* table;
};

// Counts 90 cells per iteration whatever the length of the list, as only the visible rows are
// meant to be painted.
template <typename Paint>
void paintFrames(benchmark::State& state, Paint paint) {
  RenderSystem* render = RenderSystem::getInstance();
  for (auto _ : state) bench::recordPaint(render, paint);
  state.counters["cells/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kVisibleRows * kColumnNum,
                         benchmark::Counter::kIsRate);
}

void BM_Paint_UIList(benchmark::State& state) {
  sListFixture fixture(static_cast<unsigned int>(state.range(0)));
  paintFrames(state, [&](UIPainter& painter) { fixture.table->eventPaint(&painter); });
}

// The last 30 rows shown.
void BM_Paint_UIListAtEnd(benchmark::State& state) {
  sListFixture fixture(static_cast<unsigned int>(state.range(0)));
  UIScrollBar* bar = fixture.table->getScrollBar();
  // Maximum less range puts the bar on the last page: with 100 and 30 it would be 70. This happens
  // before the timed loop, so scrolling is not measured.
  bar->setBarPosition(bar->getMaximum() - static_cast<int>(bar->getBarRange()));
  paintFrames(state, [&](UIPainter& painter) { fixture.table->eventPaint(&painter); });
}

// The texts of the visible cells, made once, drawn where the list draws them.
void BM_Paint_DrawString(benchmark::State& state) {
  // Used only for its row objects; its table is not painted here.
  sListFixture fixture(kVisibleRows);
  // Stored row by row, so a cell is at row * 3 + column: row 2, column 1 is entry 7, the text
  // "14".
  std::vector<std::string> texts;
  char buffer[PropertyBase::StringBufferSize];
  for (unsigned int row = 0; row < kVisibleRows; ++row) {
    Row* object = fixture.objects[row];
    texts.push_back(object->mName.c_str());
    // Numbers become text before timing, so this side pays for drawing alone.
    std::snprintf(buffer, sizeof(buffer), "%d", object->mCount);
    texts.push_back(buffer);
    texts.push_back(object->mPath.c_str());
  }
  const sColor color = UISystem::getInstance()->ClientFontColor;
  // Same order as the fixture's columns: left, right, left.
  const UIPainter::eAlignment alignments[kColumnNum] = {UIPainter::eAlignmentLeftCenter,
                                                        UIPainter::eAlignmentRightCenter,
                                                        UIPainter::eAlignmentLeftCenter};
  paintFrames(state, [&](UIPainter& painter) {
    for (unsigned int row = 0; row < kVisibleRows; ++row) {
      // Row 29 spans 481 to 497, and column 2 spans 201 to 300, which stays within the table's 302
      // by 498.
      const int top = 17 + static_cast<int>(row) * 16;
      for (unsigned int column = 0; column < kColumnNum; ++column) {
        const int left = 1 + static_cast<int>(column) * kColumnWidth;
        painter.drawString(sRect(left, top, left + kColumnWidth - 1, top + 16),
                           texts[row * kColumnNum + column].c_str(), color, alignments[column]);
      }
    }
  });
}

// The two row counts differ a hundredfold while the visible part stays the same, so extra time
// points to work on rows out of view.
BENCHMARK(BM_Paint_UIList)->Arg(100)->Arg(10000)->ArgName("rows")->UseRealTime();
BENCHMARK(BM_Paint_UIListAtEnd)->Arg(100)->Arg(10000)->ArgName("rows")->UseRealTime();
BENCHMARK(BM_Paint_DrawString)->UseRealTime();

void printRatios(const bench::Runs& runs) {
  const bench::sRun* small = runs.find("BM_Paint_UIList/rows:100/real_time");
  const bench::sRun* large = runs.find("BM_Paint_UIList/rows:10000/real_time");
  const bench::sRun* peer = runs.find("BM_Paint_DrawString/real_time");
  if (small && peer && peer->seconds > 0) {
    // Used only for the nanosecond figures: 9 microseconds per paint are 100 ns per cell. The
    // ratio needs no division by cells, as both sides paint 90.
    const double cells = kVisibleRows * kColumnNum;
    std::printf(
        "\nTime per cell of a painted list as a ratio to UIPainter::drawString of its texts "
        "(below 1 is faster):\n  %.1f ns against %.1f ns  %6.2f\n",
        small->seconds / cells * 1e9, peer->seconds / cells * 1e9, small->seconds / peer->seconds);
  }
  if (small && large && small->seconds > 0)
    std::printf("\nPaint time over 10,000 rows as a ratio to 100 rows (1 is flat):\n  %6.2f\n",
                large->seconds / small->seconds);
  // Continues the block above, with the same ratio for the scrolled list.
  const bench::sRun* smallEnd = runs.find("BM_Paint_UIListAtEnd/rows:100/real_time");
  const bench::sRun* largeEnd = runs.find("BM_Paint_UIListAtEnd/rows:10000/real_time");
  if (smallEnd && largeEnd && smallEnd->seconds > 0)
    std::printf("  %6.2f scrolled to the last rows\n", largeEnd->seconds / smallEnd->seconds);
}

}  // namespace

// Returns 1 before running a benchmark if the arguments are not accepted.
int main(int argc, char** argv) {
  if (!bench::initialize(&argc, argv)) return 1;
  bench::runDrawingBenchmarks(printRatios, 16777216, true);
  benchmark::Shutdown();
  return 0;
}
