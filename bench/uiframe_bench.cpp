// One frame of the user interface (input step, one update job per window, one draw job per
// root) over 10 windows of 300 elements each, on 1, 4 and 16 job threads, against Dear ImGui
// building the same in 10 windows with no backend (its draw lists only). Of the 300 elements
// of a window kButtonNum are captioned buttons and the rest plain elements that are laid out,
// updated and hit-tested but paint nothing (ImGui::Dummy on the peer's side): a draw context
// holds 1,024 batches and 16 KB of vertices, which 300 painted buttons per window exceed. The
// counters give the vertices and draw commands of a frame; after the table the frame times are
// printed as ratios to the peer.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/benchsupport.h"
#include "bench/renderbenchsupport.h"
#include "engine/application.h"
#include "engine/jobsystem.h"
#include "engine/memorymanager.h"
#include "engine/rendersystem.h"
#include "engine/toolsystem.h"
#include "engine/viewsystem.h"
#include "foundation/autostring.h"
#include "ui/uibutton.h"
#include "ui/uisystem.h"
#include "ui/uiwindow.h"

#ifdef QUORVEL_HAVE_IMGUI
#include <imgui.h>
#endif

namespace {

const unsigned int kWindowNum = 10;
const unsigned int kElementNum = 300;
const unsigned int kButtonNum = 10;
const char kCaption[] = "Button";

void BM_Frame_Quorvel(benchmark::State& state) {
  JobSystem* jobs = JobSystem::create(262144, static_cast<unsigned int>(state.range(0)));
  UISystem* ui = UISystem::create();
  RenderSystem* render = RenderSystem::getInstance();
  for (unsigned int w = 0; w < kWindowNum; ++w) {
    // Flow layout: the buttons fill the client area in rows.
    UIWindow* window = new UIWindow(UIWindow::eStyleConvex, 7, true, true, true, 2 | 4, nullptr);
    window->setPosition(sPoint(20 + 40 * static_cast<int>(w), 30 + 30 * static_cast<int>(w)));
    window->setSize(sSize(600, 400));
    for (unsigned int e = 0; e < kElementNum; ++e) {
      UIBase* element = nullptr;
      if (e < kButtonNum) {
        UIButton* button = new UIButton();
        button->setCaption(kCaption);
        element = button;
      } else {
        element = new UIBase(0);
      }
      element->setSize(sSize(40, 16));
      window->addClient(element);
    }
    ui->addWindow(window);
  }
  for (auto _ : state) {
    bench::recordUIFrame(render, ui);
    state.PauseTiming();
    render->postprocess();
    render->executeCommand();
    state.ResumeTiming();
  }
  // One more frame to count what a frame records.
  bench::recordUIFrame(render, ui);
  render->postprocess();
  unsigned int commands = 0;
  const unsigned int vertices = bench::countRecordedVertices(render, &commands);
  render->executeCommand();
  state.counters["vertices"] = vertices;
  state.counters["commands"] = commands;
  ui->destroy();
  jobs->destroy();
}

BENCHMARK(BM_Frame_Quorvel)
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->ArgName("threads")
    ->Unit(benchmark::kMicrosecond);

#ifdef QUORVEL_HAVE_IMGUI
void buildImGuiFrame() {
  ImGui::NewFrame();
  for (unsigned int w = 0; w < kWindowNum; ++w) {
    ImGui::SetNextWindowPos(ImVec2(20.0f + 40.0f * w, 30.0f + 30.0f * w));
    ImGui::SetNextWindowSize(ImVec2(600.0f, 400.0f));
    char title[16];
    std::snprintf(title, sizeof(title), "Window %u", w);
    ImGui::Begin(title);
    for (unsigned int e = 0; e < kElementNum; ++e) {
      ImGui::PushID(static_cast<int>(e));
      // Rows of as many buttons as fit, like the flow layout.
      if (e % 12 != 0) ImGui::SameLine();
      if (e < kButtonNum) {
        ImGui::Button(kCaption, ImVec2(40.0f, 16.0f));
      } else {
        ImGui::Dummy(ImVec2(40.0f, 16.0f));
      }
      ImGui::PopID();
    }
    ImGui::End();
  }
  ImGui::Render();
}

void BM_Frame_ImGui(benchmark::State& state) {
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(1024.0f, 768.0f);
  io.DeltaTime = 1.0f / 60.0f;
  io.IniFilename = nullptr;
  unsigned char* pixels = nullptr;
  int width = 0;
  int height = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
  for (auto _ : state) buildImGuiFrame();
  ImDrawData* data = ImGui::GetDrawData();
  double commands = 0;
  for (int i = 0; i < data->CmdListsCount; ++i) commands += data->CmdLists[i]->CmdBuffer.Size;
  state.counters["vertices"] = data->TotalVtxCount;
  state.counters["commands"] = commands;
  ImGui::DestroyContext();
}

BENCHMARK(BM_Frame_ImGui)->Unit(benchmark::kMicrosecond);
#endif

void printRatios(const bench::Runs& runs) {
  const bench::sRun* peer = runs.find("BM_Frame_ImGui");
  if (peer == nullptr || peer->seconds <= 0) {
    std::printf("\nDear ImGui is not installed: no ratios.\n");
    return;
  }
  std::printf(
      "\nFrame time as a ratio to Dear ImGui's (below 1 is faster); vertices and commands "
      "per frame:\n");
  std::printf("  Dear ImGui            vertices %8.0f  commands %6.0f\n", peer->counter("vertices"),
              peer->counter("commands"));
  for (const char* threads : {"1", "4", "16"}) {
    const bench::sRun* own = runs.find(std::string("BM_Frame_Quorvel/threads:") + threads);
    if (own == nullptr) continue;
    std::printf("  %2s threads  %6.2f   vertices %8.0f  commands %6.0f\n", threads,
                own->seconds / peer->seconds, own->counter("vertices"), own->counter("commands"));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (!bench::initialize(&argc, argv)) return 1;
  bench::runDrawingBenchmarks(printRatios, 2097152, false);
  benchmark::Shutdown();
  return 0;
}
