#include "fonts/FontTrig.h"

namespace qeLibrary {

int qeFontFoldTableAngle(int angle) {
  // Work in 64 bits so that the extreme ints fold without overflow.
  long long a = angle;
  if (a < 0) {
    a %= 360;
    if (a < 0) a += 360;
  } else if (a > 360) {
    a = (a - 361) % 360 + 1;
  }
  return static_cast<int>(a);
}

double qeFontCosWholeDeg(int angle) { return kFontCosTable[qeFontFoldTableAngle(angle)]; }

double qeFontSinWholeDeg(int angle) { return kFontSinTable[qeFontFoldTableAngle(angle)]; }

}  // namespace qeLibrary
