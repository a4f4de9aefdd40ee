// The animation editor's canvas painting 64 tracks (48 cells, 16 generators with rings and
// arcs, each track with a HERMITE "Position" lane, the first one's path drawn) at zoom 8 in a
// 512 x 384 form, against the same scene recorded only where it meets the visible area (the
// culled variant below). And the unit manager's update over 100 and 1,000 animation units,
// against filling a std::vector with the same three column values. After the table: ms and
// vertices per frame, and both ratios.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "animation/animation.h"
#include "animation/animationunit.h"
#include "animation/animsequencer.h"
#include "animation/animtool.h"
#include "animation/unitinfowindow.h"
#include "animation/unitsystem.h"
#include "bench/benchsupport.h"
#include "engine/application.h"
#include "engine/drawcontext.h"
#include "engine/jobsystem.h"
#include "engine/memorymanager.h"
#include "engine/rendersystem.h"
#include "engine/resourcesystem.h"
#include "engine/textureresource.h"
#include "engine/toolsystem.h"
#include "engine/viewsystem.h"
#include "foundation/autostring.h"
#include "object/control.h"
#include "platform/resources.h"
#include "sequencer/sequencer.h"
#include "ui/uipainter.h"
#include "ui/uisystem.h"

namespace {

typedef AnimationForm::AnimationView AnimationView;

const unsigned int kTrackNum = 64;
const unsigned int kZoom = 8;

// The benchmarks drive the systems themselves, so the application has nothing to set up or update.
class BenchApplication : public Application {
 public:
  explicit BenchApplication(const sInitializer* initializer) : Application(initializer) {}
  void setup() override {}
  void update(float) override {}
};

// What the form asks its tool for, answered with fixed values. Track 0 is the selected one, which
// paintCulled mirrors by drawing that track's curve and colouring it red, and frame 10 is where
// sCanvas seeks the player.
class Editor : public AnimToolAccess {
 public:
  Sequencer* getPreviewPlayer() const override { return mpPlayer; }
  int getSelectedTrackIndex() const override { return 0; }
  SequencerResourceIntermediate* getEditedResource() const override { return mpResource; }
  unsigned int getEditedFrame() const override { return 10; }

  // Neither pointer is owned; sCanvas fills both before it makes the form and frees the objects
  // itself.
  Sequencer* mpPlayer = nullptr;
  SequencerResourceIntermediate* mpResource = nullptr;
};

// Loaded by main before the benchmarks run and released after them; makeScene and paintCulled use
// it without a test.
TextureResource* gTexture = nullptr;

// Tracks on an 8 x 8 grid 16 units apart around the origin; every fourth a generator.
AnimResource* makeScene() {
  AnimResource* animation = new AnimResource;
  animation->setEndFrame(60);
  animation->setTexture(gTexture);
  for (unsigned int i = 0; i < kTrackNum; ++i) {
    char name[16];
    std::snprintf(name, sizeof(name), "t%u", i);
    // Tracks 3, 7 and so on up to 63: 16 generators, which leaves 48 cells.
    const bool generator = i % 4 == 3;
    animation->addTrack(generator ? AnimGenerator::getStaticTypeInfo()
                                  : AnimCell::getStaticTypeInfo(),
                        name);
    // A temporary object of the track's type, made just to get at its controls, since addLane
    // wants the "Position" control itself. The cast gives both branches of the conditional one
    // type.
    ObjectBase* probe = generator ? static_cast<ObjectBase*>(new AnimGenerator) : new AnimCell;
    List<ControlBase> controls;
    probe->makeControlList(controls);
    for (LinkIterator<ControlBase> it = controls.begin(); it != controls.end(); ++it) {
      if (std::string((*it)->getName()) == "Position") animation->addLane(name, *it);
      // The controls are deleted here along with the ones that were not used, so a lane must not
      // depend on its control afterwards.
      delete *it;
    }
    delete probe;
    // Columns and rows run from -56 to 56: track 0 sits at (-56, -56) and track 10, in column 2 of
    // row 1, at (-24, -40). The casts come before the subtraction because unsigned arithmetic
    // would wrap below zero.
    const sPoint at(static_cast<int>(i % 8) * 16 - 56, static_cast<int>(i / 8) * 16 - 56);
    // Out by (6, 4) at frame 30 and back at frame 60, so the path ends where it starts.
    const sPoint points[3] = {at, at + sPoint(6, 4), at};
    const u32 frames[3] = {0, 30, 60};
    for (int k = 0; k < 3; ++k) {
      // The key is made first, as setKeyParameter finds it by track, lane and frame.
      animation->addKey(name, "Position", frames[k], SequencerResource::eInterpolateHermite);
      animation->setKeyParameter(name, "Position", frames[k], &points[k]);
    }
  }
  return animation;
}

// Works on the player's track objects, not on the resource, so the player must have its resource
// first. The cells are 12 x 12 from texture corner (0, 0), which fits the 16 x 16 texture main
// writes.
void shapeScene(AnimSequencer* player) {
  for (unsigned int i = 0; i < player->getTrackNum(); ++i) {
    ObjectBase* object = player->getTrackArray()[i].object;
    if (AnimCell* cell = object->cast<AnimCell>()) {
      cell->setSize(sSize(12, 12));
      cell->setUV(sTexcoord(0, 0));
      cell->setAttribute(AnimCell::eAttributeVisible);
    } else if (AnimGenerator* generator = object->cast<AnimGenerator>()) {
      generator->setInnerRadius(4);
      generator->setOuterRadius(10);
      generator->setVelocityMode(AnimGenerator::eVelocityDirectional);
      generator->setDirectionRange(30.0f);
    }
  }
}

// The scene: the player, the form at zoom 8 scrolled to the middle, 512 x 384.
struct sCanvas {
  // The order counts: the player gets its resource before shapeScene walks the tracks, and the
  // editor gets its pointers before the form can ask for them. The client region is brought up to
  // date again after the zoom and the key event.
  sCanvas() {
    animation = makeScene();
    player = new AnimSequencer(nullptr);
    player->setResource(animation);
    player->seek(10);
    shapeScene(player);
    editor.mpPlayer = player;
    editor.mpResource = animation;
    form = new AnimationForm(&editor);
    form->setSize(sSize(512, 384));
    form->updateClientRegion();
    view = form->getView();
    view->setZoom(kZoom);
    view->eventKeyDown(166, 0);
    form->updateClientRegion();
    const sRect window(0, 0, 1024, 768);
    form->updateRegion(window, window);
  }
  // The form goes first, since it reaches the player and the resource through the editor, and the
  // player goes before the resource it plays. The view comes from the form and is not deleted
  // separately.
  ~sCanvas() {
    delete form;
    delete player;
    animation->release();
  }
  // The visible part of the view, in its own pixels.
  sRect visible() const {
    const sPoint scroll = form->getScrollBarPosition();
    const sSize range = form->getScrollBarRange();
    return sRect(scroll, range);
  }

  Editor editor;
  AnimResource* animation;
  AnimSequencer* player;
  AnimationForm* form;
  AnimationView* view;
};

// The edges count as inside: with a visible right edge of 511, a box starting at 511 meets it and
// one starting at 512 does not. The extents are 64-bit because they are scaled by the zoom.
bool meets(sRect const& visible, s64 left, s64 top, s64 right, s64 bottom) {
  return left <= visible.right && right >= visible.left && top <= visible.bottom &&
         bottom >= visible.top;
}

// The culled variant: what the view paints, with every part left out whose extent does not
// meet the visible area.
void paintCulled(sCanvas& canvas, UIPainter* painter) {
  // Paints in layers: background, cells and generators, grid, then the markers on top. A point p
  // of the scene lies at pixel c + z * p, and the boxes tested below are worked out that way. They
  // leave out the player's own position and orientation, neither of which sCanvas sets, so a scene
  // that moves or turns the player needs other boxes.
  AnimationView* view = canvas.view;
  const sRect visible = canvas.visible();
  const s64 z = view->getZoom();
  const sPoint c = view->getCenter();
  painter->drawRect(visible, view->getBackgroundColor());
  AnimSequencer* player = canvas.player;
  const sFixed zoom(static_cast<int>(z), 16);
  const sMatrix matrix =
      sMatrix(sVector(zoom, zoom), sFixed::Zero, sVector(sFixed::Zero, sFixed::Zero)) *
      sMatrix(sVector(sFixed::One, sFixed::One), player->getOrientation(),
              sVector(sFixed(player->getPosition().x, 16), sFixed(player->getPosition().y, 16)));
  painter->setTexture(gTexture->getTexture());
  for (unsigned int i = 0; i < player->getTrackNum(); ++i) {
    ObjectBase* object = player->getTrackArray()[i].object;
    const AnimPrimitive* primitive = object->cast<AnimPrimitive>();
    const sPoint p = primitive->getPosition();
    if (const AnimCell* cell = object->cast<AnimCell>()) {
      // Half the size plus one unit of margin: a 12-wide cell reaches 7 units, or 56 pixels at
      // zoom 8, to either side of its position.
      const s64 hw = cell->getSize().width / 2 + 1;
      const s64 hh = cell->getSize().height / 2 + 1;
      if (meets(visible, c.x + z * (p.x - hw), c.y + z * (p.y - hh), c.x + z * (p.x + hw),
                c.y + z * (p.y + hh)))
        view->drawCell(painter, cell, matrix, sColorF::White);
    } else if (const AnimGenerator* generator = object->cast<AnimGenerator>()) {
      // The box is relative to the generator's position. The casts cut towards zero, so a minimum
      // of -10.5 becomes -10; the extra z pixels on each side make up for the lost fraction.
      const sAABB box = generator->getBoundingBox();
      if (meets(visible, c.x + z * (p.x + static_cast<int>(box.min.x)) - z,
                c.y + z * (p.y + static_cast<int>(box.min.y)) - z,
                c.x + z * (p.x + static_cast<int>(box.max.x)) + z,
                c.y + z * (p.y + static_cast<int>(box.max.y)) + z))
        view->drawGenerator(painter, generator, matrix, sColorF::White);
    }
  }
  const s64 width = view->getSize().width;
  const s64 height = view->getSize().height;
  // Grid lines lie 16 units apart, 128 pixels at zoom 8, starting one step in from the edge.
  const s64 step = 16 * z;
  for (s64 x = step; x < width; x += step) {
    // Lines are culled by their own coordinate alone; one that passes is drawn over the full
    // height of the view, beyond the visible area.
    if (x < visible.left || x > visible.right) continue;
    // The middle line is white. For a width of 2048 at zoom 8 the middle is unit 128, which the
    // line at pixel 1024 hits.
    const sColor colour = x / z == (width / z) / 2 ? sColor::White : sColor::DarkGray;
    painter->drawLine(sPoint(static_cast<int>(x), 0),
                      sPoint(static_cast<int>(x), static_cast<int>(height)), colour);
  }
  for (s64 y = step; y < height; y += step) {
    if (y < visible.top || y > visible.bottom) continue;
    const sColor colour = y / z == (height / z) / 2 ? sColor::White : sColor::DarkGray;
    painter->drawLine(sPoint(0, static_cast<int>(y)),
                      sPoint(static_cast<int>(width), static_cast<int>(y)), colour);
  }
  for (unsigned int i = 0; i < player->getTrackNum(); ++i) {
    ObjectBase* object = player->getTrackArray()[i].object;
    // The selected track's path is drawn without a test, as it may cross the visible area even
    // when the marker lies outside.
    if (i == 0) view->drawCurve(painter, i);
    const sColor colour = i == 0 ? sColor::Red : sColor::Yellow;
    const AnimPrimitive* primitive = object->cast<AnimPrimitive>();
    const sPoint position = primitive->getPosition();
    const sPoint g(static_cast<int>(c.x + z * position.x), static_cast<int>(c.y + z * position.y));
    // The frame size for generators, in pixels whatever the zoom; cells replace it with their own
    // scaled size below.
    s64 w = 32;
    s64 h = 32;
    if (const AnimGenerator* generator = object->cast<AnimGenerator>()) {
      // The direction line is the longest part: 160 units, or 1280 pixels at zoom 8, against 80
      // for an outer radius of 10. The maximum keeps the box large enough if the radius ever
      // exceeds the line.
      const s64 reach = std::max<s64>(160 * z, z * generator->getOuterRadius());
      // Leaving here skips the frame and the cross as well, which lie within the same reach.
      if (!meets(visible, g.x - reach, g.y - reach, g.x + reach, g.y + reach)) continue;
      const unsigned int zoom32 = static_cast<unsigned int>(z);
      painter->drawCircle(g, zoom32 * generator->getInnerRadius(), colour, 16);
      painter->drawCircle(g, zoom32 * generator->getOuterRadius(), colour, 16);
      const float d = generator->getDirection();
      const float r = generator->getDirectionRange();
      painter->drawArc(g, static_cast<unsigned int>(128 * z), d - r, d + r, colour, 16);
      // The directions are in degrees, as drawArc takes them above; cos and sin need radians.
      const float radians = d * 3.1415925f / 180.0f;
      painter->drawLine(g,
                        sPoint(g.x + static_cast<int>(160.0f * z * std::cos(radians)),
                               g.y + static_cast<int>(160.0f * z * std::sin(radians))),
                        colour);
    } else {
      w = z * primitive->getSize().width;
      h = z * primitive->getSize().height;
      // The 8 extra pixels make room for the arms of the cross, which stick out of the frame when
      // the primitive is very small.
      if (!meets(visible, g.x - w / 2 - 8, g.y - h / 2 - 8, g.x + w / 2 + 8, g.y + h / 2 + 8))
        continue;
    }
    const s64 left = g.x - w / 2;
    const s64 top = g.y - h / 2;
    // The right and bottom edges are inclusive, hence the -1: a frame 96 wide runs from g.x - 48
    // to g.x + 47.
    painter->drawFrame(sRect(static_cast<int>(left), static_cast<int>(top),
                             static_cast<int>(left + w - 1), static_cast<int>(top + h - 1)),
                       colour);
    painter->drawLine(g - sPoint(8, 0), g + sPoint(8, 0), colour);
    painter->drawLine(g - sPoint(0, 8), g + sPoint(0, 8), colour);
  }
}

// The vertices one paint records, counted from a closed frame.
template <typename Paint>
unsigned int countVertices(Paint paint) {
  // Runs one whole frame of its own. The commands are read after postprocess, when they are
  // sorted, and before executeCommand finishes the frame.
  RenderSystem* render = RenderSystem::getInstance();
  render->preprocess();
  DrawContext* context = render->popContext();
  {
    // The inner scope ends the painter before its context goes back to the pool.
    UIPainter painter(context, 0);
    paint(painter);
  }
  render->pushContext(context);
  render->postprocess();
  unsigned int vertices = 0;
  RenderSystem::sCommand** sorted = render->getSortedCommand();
  // The sorted list carries no count here; the end command stops the walk.
  for (unsigned int i = 0; sorted[i]->type != RenderSystem::eCommandEnd; ++i) {
    if (sorted[i]->type != RenderSystem::eCommandDraw) continue;
    const RenderSystem::sDrawCommand* record =
        static_cast<const RenderSystem::sDrawCommand*>(sorted[i]);
    // The vertex count is one field of the packed flags, so it is shifted down and masked before
    // it is added.
    vertices += (record->flags >> RenderSystem::kVertexCountShift) & RenderSystem::kVertexCountMask;
  }
  render->executeCommand();
  return vertices;
}

template <typename Paint>
void paintFrames(benchmark::State& state, Paint paint) {
  // Counted ahead of the loop, so that the extra frame and the walk over its commands stay out of
  // the measured time.
  state.counters["vertices"] = countVertices(paint);
  RenderSystem* render = RenderSystem::getInstance();
  for (auto _ : state) {
    // Opens a new frame on each iteration and so belongs to the measured time, equally for both
    // variants. Closing and executing happen once after the loop, which leaves the cost of sorting
    // and rendering out.
    render->preprocess();
    DrawContext* context = render->popContext();
    {
      UIPainter painter(context, 0);
      paint(painter);
    }
    render->pushContext(context);
  }
  render->postprocess();
  render->executeCommand();
}

void BM_Canvas_AnimationView(benchmark::State& state) {
  sCanvas canvas;
  // The lambda holds the canvas by reference, which is enough because paintFrames finishes its
  // last frame before the canvas goes.
  paintFrames(state, [&](UIPainter& painter) { canvas.view->eventPaint(&painter); });
}

void BM_Canvas_Culled(benchmark::State& state) {
  sCanvas canvas;
  paintFrames(state, [&](UIPainter& painter) { paintCulled(canvas, &painter); });
}

// N animation units merged into the unit system for the run of one benchmark.
struct sUnits {
  explicit sUnits(unsigned int count) {
    UnitSystem* units = UnitSystem::getInstance();
    for (unsigned int i = 0; i < count; ++i) {
      AnimationUnit* unit = new AnimationUnit;
      // Categories 0, 1 and 2 in turn, and every seventh unit selected: 15 of 100, or 143 of
      // 1,000.
      unit->setCategory(i % 3);
      if (i % 7 == 0) unit->setSelect(true);
      units->addUnit(unit);
    }
    // No frame loop runs here, so the pending units are merged by hand; until then getUnitList
    // would not show them.
    units->preprocess();
  }
  // Relies on kill just marking a unit, since the list is being walked. The first postprocess then
  // moves the marked units to the removal list and the second deletes them, so the next benchmark
  // starts without them.
  ~sUnits() {
    UnitSystem* units = UnitSystem::getInstance();
    for (LinkIterator<UnitBase> it = units->getUnitList().begin(); it != units->getUnitList().end();
         ++it)
      (*it)->kill();
    units->postprocess();
    units->postprocess();
  }
};

void BM_Update_UnitManager(benchmark::State& state) {
  sUnits units(static_cast<unsigned int>(state.range(0)));
  UnitInfoWindow* window = new UnitInfoWindow;
  // The window is not opened through the UI system, so it gets its create message directly.
  window->sendMessage(UICreateMessage(), nullptr);
  for (auto _ : state) window->update(0.0f);
  benchmark::DoNotOptimize(window->getShownUnits().size());
  // The window goes while the units it lists still exist; they are removed when units leaves
  // scope.
  delete window;
}

struct sColumns {
  const char* typeName;
  u32 category;
  u32 priorityGroup;
};

// The lower bound for the manager's work: the same units and values, with no filter, list or
// window. clear keeps the vector's capacity, so after the first iteration the rows are refilled
// without allocating.
void BM_Update_Vector(benchmark::State& state) {
  sUnits units(static_cast<unsigned int>(state.range(0)));
  std::vector<sColumns> rows;
  const List<UnitBase>& all = UnitSystem::getInstance()->getUnitList();
  for (auto _ : state) {
    rows.clear();
    for (LinkIterator<UnitBase> it = all.begin(); it != all.end(); ++it)
      rows.push_back({(*it)->getTypeName(), (*it)->getCategory(), (*it)->getPriorityGroup()});
    benchmark::DoNotOptimize(rows.data());
  }
}

// The registered names gain their argument and "/real_time", as in
// "BM_Update_Vector/100/real_time". printRatios looks the runs up by these full names, so a change
// here must be made there too.
BENCHMARK(BM_Canvas_AnimationView)->UseRealTime();
BENCHMARK(BM_Canvas_Culled)->UseRealTime();
BENCHMARK(BM_Update_UnitManager)->Arg(100)->Arg(1000)->UseRealTime();
BENCHMARK(BM_Update_Vector)->Arg(100)->Arg(1000)->UseRealTime();

void printRatios(const bench::Runs& runs) {
  const bench::sRun* full = runs.find("BM_Canvas_AnimationView/real_time");
  const bench::sRun* culled = runs.find("BM_Canvas_Culled/real_time");
  // A run left out by a filter is not found, and its ratio is then skipped. The test on the culled
  // time also keeps the division from having a zero divisor.
  if (full && culled && culled->seconds > 0) {
    std::printf(
        "\nCanvas of %u tracks at zoom %u: ms and vertices per frame, and the painting as a "
        "ratio to the culled variant (above 1 is slower):\n"
        "  painted %.3f ms %6.0f vertices, culled %.3f ms %6.0f vertices  %6.2f\n",
        kTrackNum, kZoom, full->seconds * 1e3, full->counter("vertices"), culled->seconds * 1e3,
        culled->counter("vertices"), full->seconds / culled->seconds);
  }
  std::printf("\nThe unit manager's update as a ratio to filling a std::vector of its columns:\n");
  // The counts repeat the Arg values of the registrations. A manager at 50 us against a vector at
  // 2 us prints 25.00.
  for (int count : {100, 1000}) {
    const bench::sRun* window =
        runs.find("BM_Update_UnitManager/" + std::to_string(count) + "/real_time");
    const bench::sRun* vector =
        runs.find("BM_Update_Vector/" + std::to_string(count) + "/real_time");
    if (!window || !vector || vector->seconds <= 0) continue;
    std::printf("  %5d units  %9.1f us against %7.1f us  %7.2f\n", count, window->seconds * 1e6,
                vector->seconds * 1e6, window->seconds / vector->seconds);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (!bench::initialize(&argc, argv)) return 1;
  // The last argument 0 keeps a driver the user has already set in the environment.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  // mkdtemp replaces the X characters in place, so this has to be a writable array.
  char folder[] = "/tmp/quorvel_animtoolbench_XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  const std::string root = folder;
  std::filesystem::create_directories(root + "/intermediate");
  std::filesystem::create_directories(root + "/native");
  {
    // Builds the texture file in memory: 4 bytes of tag, 4 of version, 2 for each side and 16 * 16
    // * 4 = 1024 bytes of pixels, 1036 in all. The numbers are written in the machine's own byte
    // order.
    std::string tex = "TEX ";
    const u32 version = 1;
    const u16 side = 16;
    tex.append(reinterpret_cast<const char*>(&version), 4);
    tex.append(reinterpret_cast<const char*>(&side), 2);
    tex.append(reinterpret_cast<const char*>(&side), 2);
    tex.append(16 * 16 * 4, static_cast<char>(255));
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the resource system reads it.
    std::ofstream(root + "/native/bench.tex", std::ios::binary) << tex;
  }
  // Has to come before the texture is created, which is looked up under this folder.
  platform::setResourcesFolderForTesting(root.c_str());
  static const Application::sInitializer kInitializer = {"Quorvel", 1024, 768, 60, 20, 240};
  BenchApplication* application = new BenchApplication(&kInitializer);
  MemoryManager* memory = MemoryManager::getInstance();
  AutoString::setAllocator(memory->createAllocator(16777216, "String"));
  application->setTempAllocator(memory->createAllocator(16777216, "Temp"));
  JobSystem::create(65536, 1);
  RenderSystem* render = RenderSystem::create();
  ViewSystem::create();
  ToolSystem* tools = ToolSystem::create();
  UISystem::create();
  ResourceSystem* resources = ResourceSystem::create();
  UnitSystem* units = UnitSystem::create();
  gTexture = resources->createResource<TextureResource>("bench");
  // Without the texture the scenes can't be painted as intended, so the program stops before
  // measuring.
  if (gTexture == nullptr || gTexture->getTexture() == nullptr) return 1;

  bench::runBenchmarks(printRatios);

  // The units go first, while the job, render and view systems still exist. The texture is
  // released before the resource system that made it is destroyed.
  units->destroy();
  gTexture->release();
  UISystem::getInstance()->destroy();
  // Opens a frame around the end of the tool system, so that what it hands to the renderer is
  // closed and executed before the renderer itself goes.
  render->preprocess();
  tools->destroy();
  render->postprocess();
  render->executeCommand();
  resources->destroy();
  ViewSystem::getInstance()->destroy();
  render->destroy();
  JobSystem::getInstance()->destroy();
  delete application;
  std::filesystem::remove_all(root);
  // Lifts the override, as the folder it names has just been deleted.
  platform::setResourcesFolderForTesting(nullptr);
  benchmark::Shutdown();
  return 0;
}
