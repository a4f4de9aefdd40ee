// The property editors in a frame: a window with an array editor of 1,024 u32 elements and one
// with the 16 colour editors of the UI system's inspector list, updated and painted as one UI
// frame; and the part of that work which forms the fields' texts: every numeric field of both
// windows asked for its text as its painting does, against std::to_chars of the same values
// into the same kind of buffer. After the table the text forming is printed as a ratio to
// std::to_chars.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/benchsupport.h"
#include "bench/renderbenchsupport.h"
#include "editors/uicolorcontrol.h"
#include "editors/uicontrol.h"
#include "editors/uitextcontrol.h"
#include "engine/rendersystem.h"
#include "object/property.h"
#include "ui/uisystem.h"
#include "ui/uiwindow.h"

namespace {

const unsigned int kElementNum = 1024;

// Every text field below the element, in tree order.
void collectFields(UIBase* element, std::vector<UITextControl*>* fields) {
  if (UITextControl* field = dynamic_cast<UITextControl*>(element)) fields->push_back(field);
  for (LinkIterator<UIBase> it = element->getChildrenBegin(); it != element->getChildrenEnd(); ++it)
    collectFields(*it, fields);
}

// The two windows in the UI system, and what their fields show.
struct sEditors {
  sEditors() {
    // Below 2^31: the editors show a u32 through "%d", which is its decimal text there.
    for (unsigned int i = 0; i < kElementNum; ++i) values[i] = i * 2097143u;
    UISystem* ui = UISystem::getInstance();
    UIWindow* arrayWindow =
        new UIWindow(UIWindow::eStyleConvex, 7, true, true, true, 2 | 4, nullptr);
    arrayWindow->setPosition(sPoint(0, 16));
    arrayWindow->setSize(sSize(600, 740));
    UIControlArray* array =
        new UIControlArray(new ReferenceProperty<unsigned int>("Values", values, kElementNum),
                           false, UIControl::eModeDecimal);
    array->setSize(sSize(560, 32));
    arrayWindow->addClient(array);
    ui->addWindow(arrayWindow);

    UIWindow* colourWindow =
        new UIWindow(UIWindow::eStyleConvex, 7, true, true, true, 2 | 4, nullptr);
    colourWindow->setPosition(sPoint(600, 16));
    colourWindow->setSize(sSize(424, 740));
    List<UIBase> inspector;
    ui->makeUIList(inspector);
    for (LinkIterator<UIBase> it = inspector.begin(); it != inspector.end(); ++it) {
      if (dynamic_cast<UIColorControl*>(*it)) {
        colourWindow->addClient(*it);
        ++colourNum;
      } else {
        delete *it;
      }
    }
    ui->addWindow(colourWindow);
    collectFields(arrayWindow, &fields);
    collectFields(colourWindow, &fields);
    frame();
  }

  static void frame() {
    UISystem* ui = UISystem::getInstance();
    RenderSystem* render = RenderSystem::getInstance();
    bench::recordUIFrame(render, ui);
    render->postprocess();
    render->executeCommand();
  }

  unsigned int values[kElementNum];
  unsigned int colourNum = 0;
  std::vector<UITextControl*> fields;
};

sEditors& editors() {
  static sEditors* made = new sEditors;
  return *made;
}

// The values the fields show, as numbers.
std::vector<long long> fieldValues() {
  std::vector<long long> numbers;
  for (UITextControl* field : editors().fields) {
    PropertyBase* property = field->getProperty();
    numbers.push_back(property->getNumeric(field->getIndex()));
  }
  return numbers;
}

void BM_UpdatePaint_Quorvel(benchmark::State& state) {
  sEditors& made = editors();
  UISystem* ui = UISystem::getInstance();
  RenderSystem* render = RenderSystem::getInstance();
  for (auto _ : state) {
    bench::recordUIFrame(render, ui);
    state.PauseTiming();
    render->postprocess();
    render->executeCommand();
    state.ResumeTiming();
  }
  state.counters["fields"] = static_cast<double>(made.fields.size());
  state.counters["colours"] = made.colourNum;
}
BENCHMARK(BM_UpdatePaint_Quorvel)->Unit(benchmark::kMicrosecond);

void BM_FieldText_Quorvel(benchmark::State& state) {
  const std::vector<UITextControl*>& fields = editors().fields;
  char buffer[PropertyBase::StringBufferSize];
  std::size_t length = 0;
  for (auto _ : state) {
    for (UITextControl* field : fields) length += std::strlen(field->getPropertyString(buffer));
    benchmark::DoNotOptimize(length);
  }
  state.SetItemsProcessed(static_cast<long long>(state.iterations() * fields.size()));
}
BENCHMARK(BM_FieldText_Quorvel)->Unit(benchmark::kMicrosecond);

void BM_FieldText_tochars(benchmark::State& state) {
  const std::vector<long long> numbers = fieldValues();
  char buffer[PropertyBase::StringBufferSize];
  std::size_t length = 0;
  for (auto _ : state) {
    for (long long number : numbers) {
      char* end = std::to_chars(buffer, buffer + sizeof(buffer) - 1, number).ptr;
      *end = '\0';
      length += static_cast<std::size_t>(end - buffer);
    }
    benchmark::DoNotOptimize(length);
  }
  state.SetItemsProcessed(static_cast<long long>(state.iterations() * numbers.size()));
}
BENCHMARK(BM_FieldText_tochars)->Unit(benchmark::kMicrosecond);

// Both sides must form the same texts, else the comparison means nothing.
bool sameTexts() {
  const std::vector<long long> numbers = fieldValues();
  char own[PropertyBase::StringBufferSize];
  char peer[32];
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    *std::to_chars(peer, peer + sizeof(peer) - 1, numbers[i]).ptr = '\0';
    if (std::strcmp(editors().fields[i]->getPropertyString(own), peer) != 0) {
      std::printf("field %zu: \"%s\" against \"%s\"\n", i, own, peer);
      return false;
    }
  }
  return true;
}

void printRatios(const bench::Runs& runs) {
  const bench::sRun* own = runs.find("BM_FieldText_Quorvel");
  const bench::sRun* peer = runs.find("BM_FieldText_tochars");
  const bench::sRun* frame = runs.find("BM_UpdatePaint_Quorvel");
  if (frame != nullptr)
    std::printf("\nOne frame of %.0f fields (%.0f colour editors): %.1f us\n",
                frame->counter("fields"), frame->counter("colours"), frame->seconds * 1e6);
  if (own == nullptr || peer == nullptr || peer->seconds <= 0) return;
  std::printf("Texts of all %zu fields: %.1f us against std::to_chars %.1f us, ratio %.2f%s\n",
              editors().fields.size(), own->seconds * 1e6, peer->seconds * 1e6,
              own->seconds / peer->seconds, sameTexts() ? "" : " (the texts differ)");
}

}  // namespace

int main(int argc, char** argv) {
  if (!bench::initialize(&argc, argv)) return 1;
  bench::runDrawingBenchmarks(printRatios, 4194304, true);
  benchmark::Shutdown();
  return 0;
}
