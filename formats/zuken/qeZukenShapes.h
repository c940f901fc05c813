// Pad, hole and thermal primitives of the Zuken keyword files.
//
// One primitive node ("circle", "donut", "oblong", "oval", "line",
// "surface", "rectangle", "roundThermal", "squareThermal", "squareHole",
// "meshplane") becomes the outline, voids, size, kind, fill flag and pen
// width of a qeGfxShape. Outlines are built in absolute design coordinates
// (the shape's position offsets are 0 where the primitive sets them).
#pragma once

#include <string>

#include "geometry/qePoint.h"

namespace qeLibrary {

class qeGfxShape;
class qeZukenNode;
struct stZukenPlacement;
struct stZukenPoint;

// Text left in `error` for an oblong whose ends give no angle.
constexpr const char* QE_ZUKEN_OBLONG_ANGLE_ERROR = "Error - Geom Oblong making, impossible angle";
// Most bridges a thermal may have (one per degree).
constexpr int32_t QE_ZUKEN_MAX_BRIDGES = 360;

// Fills `shape` from the primitive node. False for a missing node, a node
// without children and the failures of the primitive (a circle or oval
// without a point, an oblong without exactly two points of two values, a
// line or surface without outline); true for names it does not handle.
// `error` receives the oblong's angle error.
bool qeZukenReadShape(qeZukenNode* node, qeGfxShape& shape, const stZukenPlacement* placement, std::string* error);

void qeZukenDonutShape(qeGfxShape& shape, const qePoint& centre, double inner, double outer);
void qeZukenOblongShape(qeGfxShape& shape, const qePoint& centre, double length, double angle, double width);
void qeZukenThermalShape(qeZukenNode* node, qeGfxShape& shape, bool square);
// The angle of an oblong from its centre and end points (P1 first).
double qeZukenOblongAngle(const qePoint& centre, const qePoint& second, const qePoint& first, std::string* error);

// The teardrop at a filleted vertex `d` running towards its neighbour `g`:
// a new shape the caller owns, curved for the fillet type "CURVED", else
// straight. Null when the two points coincide, when `d` has no fillet, or
// when the fillet has no outline (a straight one shorter than its half
// width, a curved one of no width).
qeGfxShape* qeZukenFilletShape(const stZukenPoint& d, const stZukenPoint& g);

}  // namespace qeLibrary
