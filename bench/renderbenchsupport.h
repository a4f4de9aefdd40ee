// The benchmarks that draw: an application with its window and OpenGL context (SDL's offscreen
// driver unless another is asked for), the string and temporary allocators, and the render,
// view and tool systems, with the job and UI systems for those that want them made once.
#pragma once

#include <cstdlib>

#include "bench/benchsupport.h"
#include "engine/application.h"
#include "engine/drawcontext.h"
#include "engine/jobsystem.h"
#include "engine/memorymanager.h"
#include "engine/rendersystem.h"
#include "engine/toolsystem.h"
#include "engine/viewsystem.h"
#include "foundation/autostring.h"
#include "ui/uipainter.h"
#include "ui/uisystem.h"

namespace bench {

class BenchApplication : public Application {
 public:
  explicit BenchApplication(const sInitializer* initializer) : Application(initializer) {}
  void setup() override {}
  void update(float) override {}
};

// Starts a frame and records one paint into a context of it; the frame stays open.
template <typename Paint>
inline void recordPaint(RenderSystem* render, const Paint& paint) {
  render->preprocess();
  DrawContext* context = render->popContext();
  {
    UIPainter painter(context, 0);
    paint(painter);
  }
  render->pushContext(context);
}

// Starts a frame and records the UI system's input step, update and draw into it; the frame
// stays open.
inline void recordUIFrame(RenderSystem* render, UISystem* ui) {
  render->preprocess();
  ui->preprocess();
  ui->update();
  ui->draw();
  ui->postprocess();
}

// The vertices of the closed frame's sorted records, and the number of its draw commands.
inline unsigned int countRecordedVertices(RenderSystem* render, unsigned int* draws = nullptr) {
  unsigned int vertices = 0;
  unsigned int drawNum = 0;
  RenderSystem::sCommand** sorted = render->getSortedCommand();
  for (unsigned int i = 0; sorted[i]->type != RenderSystem::eCommandEnd; ++i) {
    if (sorted[i]->type != RenderSystem::eCommandDraw) continue;
    const RenderSystem::sDrawCommand* record =
        static_cast<const RenderSystem::sDrawCommand*>(sorted[i]);
    vertices += (record->flags >> RenderSystem::kVertexCountShift) & RenderSystem::kVertexCountMask;
    ++drawNum;
  }
  if (draws) *draws = drawNum;
  return vertices;
}

// The vertices one paint records, counted from its closed frame, which is then replayed.
template <typename Paint>
inline unsigned int countPaintedVertices(RenderSystem* render, const Paint& paint) {
  recordPaint(render, paint);
  render->postprocess();
  const unsigned int vertices = countRecordedVertices(render);
  render->executeCommand();
  return vertices;
}

// Runs the chosen benchmarks between the set-up and the teardown of those systems, in the
// program's order. withUI: a job system of one thread and the UI system live for the whole run.
inline void runDrawingBenchmarks(void (*printRatios)(const Runs& runs), unsigned int stringHeap,
                                 bool withUI) {
  // The draw contexts and the font need the application's window and its OpenGL context.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  static const Application::sInitializer kInitializer = {"Quorvel", 1024, 768, 60, 20, 240};
  BenchApplication* application = new BenchApplication(&kInitializer);
  MemoryManager* memory = MemoryManager::getInstance();
  AutoString::setAllocator(memory->createAllocator(stringHeap, "String"));
  application->setTempAllocator(memory->createAllocator(16777216, "Temp"));
  if (withUI) JobSystem::create(65536, 1);
  RenderSystem* render = RenderSystem::create();
  ViewSystem::create();
  ToolSystem* tools = ToolSystem::create();
  if (withUI) UISystem::create();

  runBenchmarks(printRatios);

  if (withUI) UISystem::getInstance()->destroy();
  render->preprocess();
  tools->destroy();
  render->postprocess();
  render->executeCommand();
  ViewSystem::getInstance()->destroy();
  render->destroy();
  if (withUI) JobSystem::getInstance()->destroy();
  delete application;
}

}  // namespace bench
