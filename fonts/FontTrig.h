// Whole-degree cosine and sine of the text stroker. They come from tables of
// six-decimal values computed with pi cut to 3.141592, so they differ from
// the geometry's own whole-degree functions in the last digit (sin 180 is
// 0.000001 here); placed texts depend on these exact values.
#pragma once

namespace qeLibrary {

extern const double kFontCosTable[361];
extern const double kFontSinTable[361];

// Folds an angle for the tables: a negative angle gets the smallest multiple
// of 360 added that makes it 0..359; an angle above 360 becomes
// ((angle - 361) mod 360) + 1, so 361..720 map to 1..360; 0..360 stay.
int qeFontFoldTableAngle(int angle);

double qeFontCosWholeDeg(int angle);
double qeFontSinWholeDeg(int angle);

}  // namespace qeLibrary
