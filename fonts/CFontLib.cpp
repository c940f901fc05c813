/*
 * Each stroke gets a fresh manager, so pointers into the previous result die with the next call.
 */
#include "fonts/CFontLib.h"

namespace qeLibrary {

CFontLib::~CFontLib() { delete manager; }

int CFontLib::StrokeText(const qeString& text, const qeString& fontName, int angle, int mirror,
                         int angleMode, int hJustify, int vJustify, double x, double y,
                         double charWidth, double charHeight, double spacing) {
  delete manager;
  // Nulled first: if new throws, the destructor must not delete the old manager again.
  manager = nullptr;
  manager = new CVectorFontMgr();
  return manager->StrokeText(text, fontName, angle, mirror, angleMode, hJustify, vJustify, x, y,
                             charWidth, charHeight, spacing);
}

}  // namespace qeLibrary
