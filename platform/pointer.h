// The window system's side of the kit's cursor (platform/input.h): where
// the user's pointer went by itself. Kept as the cursor position, but not a
// move the program made, so CursorMoves leaves it out.
#pragma once

#include "platform/input.h"

namespace qeLibrary::plat {

void NoteCursorPosition(CursorPoint p);

}  // namespace qeLibrary::plat
