#include "engine/viewsystem.h"

#include "engine/application.h"
#include "engine/drawcontext.h"
#include "engine/rendersystem.h"
#include "engine/systemmanager.h"
#include "engine/upcalls.h"
#include "foundation/debug.h"
#include "foundation/singleton.h"
#include "object/property.h"
#include "object/propertylist.h"

ViewSystem* ViewSystem::mpInstance = nullptr;

namespace {

typedef DrawContext::sVertex Vertex;

// Drawing coordinates become sFixed, whose whole part holds -32768 to 32767. A line beyond
// would be placed on the saturated edge, so the grid only draws the lines inside this range;
// that also bounds the grid of a huge projection to what the frame's buffers hold.
const s64 kLowestCoordinate = -32768;
const s64 kHighestCoordinate = 32767;

// Two vertices per line; one request holds at most 16 KiB of untextured vertices.
const unsigned int kLinesPerRequest =
    DrawContext::kVertexBufferSize / (2 * sizeof(DrawContext::sVertex));

// The lines at low + 32, low + 64, ... below high, within the placeable coordinates. Worked
// out in 64 bits: the edges may lie anywhere in the int range.
struct sGridLines {
  s64 first;  // coordinate of the first line
  unsigned int count;
};

sGridLines gridLines(int lowEdge, int highEdge) {
  const s64 low = lowEdge;
  const s64 spacing = ViewSystem::kGridSpacing;
  s64 high = static_cast<s64>(highEdge) - 1;  // lines lie strictly below the high edge
  if (high > kHighestCoordinate) high = kHighestCoordinate;
  s64 step = 1;
  if (low + spacing < kLowestCoordinate) step = (kLowestCoordinate - low + spacing - 1) / spacing;
  const s64 first = low + step * spacing;
  sGridLines lines = {first, 0};
  if (first <= high) lines.count = static_cast<unsigned int>((high - first) / spacing + 1);
  return lines;
}

sFixed placeable(s64 coordinate) {
  if (coordinate < kLowestCoordinate) coordinate = kLowestCoordinate;
  if (coordinate > kHighestCoordinate) coordinate = kHighestCoordinate;
  return sFixed(static_cast<int>(coordinate), 16);
}

// The views that cover the whole window follow its size; the game views keep theirs.
void followWindowSize(void* system, sSize const& size) {
  ViewSystem* views = static_cast<ViewSystem*>(system);
  const sRect content(size);
  const unsigned int kWindowViews[] = {0, 5, 6};
  for (unsigned int view : kWindowViews) {
    views->setViewport(view, content);
    views->setProjection(view, content);
  }
}

void setVertex(Vertex* vertex, sFixed x, sFixed y) {
  vertex->x = x;
  vertex->y = y;
  vertex->color = sColor::Black;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// View

ViewSystem::View::View()
    : mName(),
      mEnable(false),
      mGrid(false),
      mViewport(sRect::Zero),
      mProjection(sRect::Zero),
      mIndex(0) {}

ViewSystem::View::~View() {}

void ViewSystem::View::makePropertyList(PropertyList& list) {
  list.add(new ReferenceProperty<AutoString>("Name", &mName, 1));
  list.add(new ReferenceProperty<bool>("Enable", &mEnable, 1));
  list.add(new ReferenceProperty<bool>("Grid", &mGrid, 1));
  list.add(new ReferenceProperty<sRect>("Viewport", &mViewport, 1));
  list.add(new ReferenceProperty<sRect>("Projection", &mProjection, 1));
}

void ViewSystem::View::draw(DrawContext* context) {
  context->setView(mIndex);
  context->setViewport(mViewport);
  context->setScissorRect(mViewport);
  context->setProjectionRect(mProjection);
  ViewDrawers::draw(ViewDrawers::eSlotUnits, context);
  ViewDrawers::draw(ViewDrawers::eSlotGameViewControls, context);
  if (mGrid) {
    context->setDrawLevel(kGridDrawLevel, 0);
    context->setVertexDecl(DrawContext::eVertexDeclUntextured);
    context->setBlendMode(DrawContext::eBlendModeNone);
    drawGrid(context, mProjection);
  }
  ViewDrawers::draw(ViewDrawers::eSlotOverlay, context);
}

// ---------------------------------------------------------------------------------------------
// ViewSystem

QUORVEL_SINGLETON_CREATE(ViewSystem)
QUORVEL_SINGLETON_DESTROY(ViewSystem)

ViewSystem::ViewSystem() : mViews() {
  QUORVEL_SINGLETON_CLAIM(ViewSystem);
  const sSize window = Application::getInstance()->getWindowSize();
  const sRect whole(window);
  for (unsigned int i = 0; i < kViewNum; ++i) {
    View& view = mViews[i];
    view.mIndex = i;
    view.mEnable = false;
    view.mGrid = false;
    view.mViewport = whole;
    view.mProjection = whole;
  }
  // The game views are centred on the game's origin, their size kept.
  const sPoint centred(-static_cast<int>(window.width / 2), -static_cast<int>(window.height / 2));
  for (unsigned int i = kFirstGameView; i < kFirstGameView + kGameViewNum; ++i) {
    mViews[i].mName.format("GAME%d", static_cast<int>(i - kFirstGameView));
    mViews[i].mProjection.translateAbs(centred);
  }
  mViews[0].mEnable = true;
  mViews[1].mEnable = true;
  mViews[5].mEnable = true;
  mViews[6].mEnable = true;
  WindowSizeListeners::join(followWindowSize, this);
  DEV_TRACE("ViewSystem : start.\n");
}

ViewSystem::~ViewSystem() {
  WindowSizeListeners::leave(this);
  if (mpInstance == this) mpInstance = nullptr;
  DEV_TRACE("ViewSystem : end.\n");
}

void ViewSystem::setup() {
  // The views are drawn after the units have been updated. The unit system belongs to a higher
  // layer, so it is found among the registered systems by its type; without one there is no
  // dependency and the orders stay those of the systems present.
  const TypeInfo* unitType = TypeInfo::find("UnitSystem");
  SystemManager* systems = SystemManager::getInstance();
  if (!unitType || !systems) return;
  for (unsigned int i = 0; i < systems->getSystemNum(); ++i) {
    System* system = systems->getSystem(i);
    if (system->getTypeInfo() == unitType) {
      addUpdateDependency(system);
      return;
    }
  }
}

void ViewSystem::preprocess() {}

void ViewSystem::update() {
  RenderSystem* renderSystem = RenderSystem::getInstance();
  DrawContext* context = renderSystem->popContext();
  for (unsigned int i = kFirstGameView; i < kFirstGameView + kGameViewNum; ++i)
    if (mViews[i].mEnable) mViews[i].draw(context);
  renderSystem->pushContext(context);
}

void ViewSystem::postprocess() {}

void ViewSystem::makePropertyList(PropertyList&) {}

void ViewSystem::makeUIList(List<UIBase>& list) { ViewEditors::makeList(this, list); }

void ViewSystem::eventSelectList(unsigned int) {}

void ViewSystem::eventDecideList(unsigned int row) {
  AutoString title;
  title.format("GAME%d", static_cast<int>(row));
  ViewEditors::openDialog(this, row + kFirstGameView, title.c_str());
}

void ViewSystem::eventViewEditEnd(UIDialog*) {}

unsigned int ViewSystem::getGridColumnNum(sRect const& projection) {
  return gridLines(projection.left, projection.right).count;
}

unsigned int ViewSystem::getGridRowNum(sRect const& projection) {
  return gridLines(projection.top, projection.bottom).count;
}

void ViewSystem::drawGrid(DrawContext* context, sRect const& projection) {
  const sGridLines columns = gridLines(projection.left, projection.right);
  const sGridLines rows = gridLines(projection.top, projection.bottom);
  const sFixed left = placeable(projection.left);
  const sFixed top = placeable(projection.top);
  const sFixed right = placeable(projection.right);
  const sFixed bottom = placeable(projection.bottom);
  // Vertical lines first, then horizontal ones, in requests of at most kLinesPerRequest.
  const unsigned int total = columns.count + rows.count;
  unsigned int line = 0;
  while (line < total) {
    const unsigned int remaining = total - line;
    const unsigned int batch = remaining < kLinesPerRequest ? remaining : kLinesPerRequest;
    Vertex* vertex =
        static_cast<Vertex*>(context->allocateVertices(DrawContext::ePrimitiveLines, 2 * batch));
    for (unsigned int i = 0; i < batch; ++i, ++line, vertex += 2) {
      if (line < columns.count) {
        const sFixed x = placeable(columns.first + static_cast<s64>(line) * kGridSpacing);
        setVertex(&vertex[0], x, top);
        setVertex(&vertex[1], x, bottom);
      } else {
        const s64 index = line - columns.count;
        const sFixed y = placeable(rows.first + index * kGridSpacing);
        setVertex(&vertex[0], left, y);
        setVertex(&vertex[1], right, y);
      }
    }
  }
}
