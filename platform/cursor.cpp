/*
 * Maps theme numbers to SDL system cursors and sets them, making each cursor on first use and
 * keeping it in a table indexed by shape. A test hook, when set, takes the call before SDL is
 * touched.
 */
#include "platform/cursor.h"

#include <SDL.h>

namespace platform {
namespace {

ThemeCursorFunction gThemeCursor = nullptr;

enum eShape { eShapeArrow, eShapeResizeUpDown, eShapeResizeLeftRight, eShapeHand, eShapeNum };

SDL_Cursor* gCursors[eShapeNum];

eShape shapeOf(std::uint32_t themeCursor) {
  switch (themeCursor) {
    case 21:
      return eShapeResizeUpDown;
    case 17:
      return eShapeResizeLeftRight;
    case 10:
    case 9:
    case 8:
      return eShapeHand;
    default:
      return eShapeArrow;
  }
}

SDL_SystemCursor systemCursorOf(eShape shape) {
  switch (shape) {
    case eShapeResizeUpDown:
      return SDL_SYSTEM_CURSOR_SIZENS;
    case eShapeResizeLeftRight:
      return SDL_SYSTEM_CURSOR_SIZEWE;
    case eShapeHand:
      return SDL_SYSTEM_CURSOR_HAND;
    default:
      return SDL_SYSTEM_CURSOR_ARROW;
  }
}

}  // namespace

void SetThemeCursor(std::uint32_t themeCursor) {
  if (gThemeCursor) {
    gThemeCursor(themeCursor);
    return;
  }
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  const eShape shape = shapeOf(themeCursor);
  // A failed creation leaves the entry null, so the cursor shown stays and the next call for this
  // shape tries again.
  if (!gCursors[shape]) gCursors[shape] = SDL_CreateSystemCursor(systemCursorOf(shape));
  if (gCursors[shape]) SDL_SetCursor(gCursors[shape]);
}

void setThemeCursorForTesting(ThemeCursorFunction function) { gThemeCursor = function; }

}  // namespace platform
