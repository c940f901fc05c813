// The handle a caller keeps for one stroke: it owns the manager that holds
// the stroked text until the next stroke or its own end.
#pragma once

#include "fonts/CVectorFontMgr.h"

namespace qeLibrary {

class CFontLib {
 public:
  CFontLib() = default;
  virtual ~CFontLib();
  CFontLib(const CFontLib&) = delete;
  CFontLib& operator=(const CFontLib&) = delete;

  // Deletes the manager it holds, makes a fresh one and strokes the text
  // into it (arguments as CVectorFontMgr::StrokeText). Returns the number of
  // segments; read them from `manager`.
  int StrokeText(const qeString& text, const qeString& fontName, int angle, int mirror,
                 int angleMode, int hJustify, int vJustify, double x, double y, double charWidth,
                 double charHeight, double spacing);

  // Owned; null until the first stroke. A caller that has copied the
  // segments may delete it and set this to null.
  CVectorFontMgr* manager = nullptr;
};

}  // namespace qeLibrary
