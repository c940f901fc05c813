// Texts of Zuken designs: reference designators, component and board texts
// and the texts of dimensions, read from their keyword node into a stroke
// label, with the three word translations they use.
#pragma once

#include <cstdint>
#include <string_view>

namespace qeLibrary {

class qeGfxLabel;
class qePcbLabel;
class qeZukenNode;
struct stZukenPlacement;

// The flip word: "X" mirrors; "Y" mirrors and turns the angle by 180
// degrees (whole degrees, whole turns dropped); "XY" only turns. Answers the
// mirror flag.
bool qeZukenFlipWord(std::string_view word, double& angle);
// The justification word ("LO_L" .. "UP_R") in the stroke renderer's codes;
// anything else is bottom left.
void qeZukenJustifyWord(std::string_view word, int32_t& horizontal, int32_t& vertical);
// The stroke font of a font number; unknown numbers give "zafont".
const char* qeZukenFontName(std::string_view number);

// Fills a dimension's label; false (label untouched) for a missing node or
// one without children.
bool qeZukenReadText(qeZukenNode* node, qeGfxLabel& label);
// Fills a board or component text, brought into footprint coordinates by an
// active placement (null: as read); its strokes and bounding box are built.
bool qeZukenReadPcbText(qeZukenNode* node, qePcbLabel& text, const stZukenPlacement* placement);

}  // namespace qeLibrary
