// The record lines of every kind of object across the versions written,
// read back by the reader's record readers to equal objects.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "pads_support.h"
#include "writer_support.h"

using namespace qeLibrary;

namespace qeTest {
namespace {

constexpr double M = 38100;  // one mil in basic units

// Takes mils and stores basic units, so Corner(100, 0) has a dX of 3810000.
qePadsCorner* Corner(double x, double y) {
  auto* c = new qePadsCorner();
  c->dX = x * M;
  c->dY = y * M;
  return c;
}

// For an arc the corner's position is the centre, not a point on the outline. Angles are in
// degrees, and a negative sweep runs clockwise. The end points are not stored, so the corners
// before and after must lie where the arc starts and ends.
qePadsCorner* Arc(double cx, double cy, double r, double start, double sweep) {
  qePadsCorner* c = Corner(cx, cy);
  c->bArc = 1;
  c->dRadius = r * M;
  c->dStartAngle = start;
  c->dSweepAngle = sweep;
  return c;
}

// Only the width is scaled; the level goes in as given. The corners are kept in the order of the
// list, which is the order of the outline.
qePadsPiece* Piece(const char* type, double width, int32_t level, std::initializer_list<qePadsCorner*> corners) {
  auto* p = new qePadsPiece();
  p->strType = type;
  p->dWidth = width * M;
  p->nLevel = level;
  for (qePadsCorner* c : corners) p->vecCorner.Add(c);
  return p;
}

// Rotation, height, width and justification are the same for all labels built here. Only labels
// that are not free text get a visibility word.
qePadsLabel* Label(bool free, const char* text, double x, double y, int32_t level) {
  auto* l = new qePadsLabel();
  l->bFreeText = free;
  l->dX = x * M;
  l->dY = y * M;
  l->dRotation = 90;
  l->dHeight = 60 * M;
  l->dWidth = 8 * M;
  l->nLevel = level;
  l->strMirror = "N";
  l->strHJust = "LEFT";
  l->strVJust = "DOWN";
  l->strFontStyle = "Regular";
  l->strFontFace = "<Romansim Stroke Font>";
  l->strText = text;
  if (!free) l->strVisible = "VALUE";
  return l;
}

// Sets just what the shapes have in common. Corner radius, inner diameter, finger and thermal
// values keep their constructor values until the caller fills them in, and they are lengths in
// basic units there, so the caller must multiply by M.
qePadsPad* Pad(int32_t level, const char* shape, double size) {
  auto* p = new qePadsPad();
  p->nLevel = level;
  p->strShape = shape;
  p->dSize = size * M;
  return p;
}

// One of each kind of object, every pad shape among them.
void FillObjects(qePcbTransUtilPAD& u) {
  u.vecText.Add(Label(true, "Hello", 100, 200, 26));

  auto* drawing = new qePadsLines();
  drawing->strName = "DRW1";
  drawing->strType = "LINES";
  // The arc has its centre at (50, 0) and radius 50. It starts at 180 degrees, which is (0, 0),
  // and sweeps -180 degrees to (100, 0), so it joins the corners on both sides of it.
  drawing->vecPiece.Add(Piece("OPEN", 10, 26, {Corner(0, 0), Arc(50, 0, 50, 180, -180), Corner(100, 0)}));
  drawing->vecPiece.Add(Piece("CIRCLE", 5, 26, {Corner(200, 0), Corner(300, 0)}));
  drawing->vecText.Add(Label(true, "Note", 10, 10, 26));
  u.vecLines.Add(drawing);
  auto* keepout = new qePadsLines();
  keepout->strName = "KO1";
  keepout->strType = "KEEPOUT";
  // The closed outline repeats its first corner at the end, as do the other closed pieces below.
  qePadsPiece* ko = Piece("KPTCLS", 0, 1, {Corner(0, 0), Corner(100, 0), Corner(100, 100), Corner(0, 0)});
  ko->strRestrict = "RC";
  keepout->vecPiece.Add(ko);
  u.vecLines.Add(keepout);
  auto* board = new qePadsLines();
  board->strName = "BRD";
  board->strType = "BOARD";
  board->vecPiece.Add(Piece(
      "CLOSED", 0, 0,
      {Corner(-1000, -1000), Corner(3000, -1000), Corner(3000, 3000), Corner(-1000, 3000), Corner(-1000, -1000)}));
  u.vecLines.Add(board);
  auto* copper = new qePadsLines();
  copper->strName = "CU1";
  copper->strType = "COPPER";
  // Names the signal added further down; the two strings have to stay the same for the copper to
  // belong to it.
  copper->strSignal = "N1";
  copper->vecPiece.Add(Piece("COPCLS", 0, 1, {Corner(500, 500), Corner(600, 500), Corner(600, 600), Corner(500, 500)}));
  u.vecLines.Add(copper);

  auto* via = new qePadsVia();
  via->strName = "STDVIA";
  via->dDrill = 15 * M;
  via->vecPad.Add(Pad(-2, "R", 30));
  qePadsPad* square = Pad(-1, "S", 30);
  // This radius is expected back only from V9.0 on; for older versions ForgetWhatIsNotRead clears
  // it before the comparison.
  square->dCorner = 2 * M;
  via->vecPad.Add(square);
  qePadsPad* ring = Pad(0, "A", 30);
  ring->dInner = 16 * M;
  via->vecPad.Add(ring);
  u.vecVia.Add(via);
  auto* blind = new qePadsVia();
  blind->strName = "BLIND";
  blind->dDrill = 10 * M;
  blind->nStartLevel = 1;
  blind->nEndLevel = 2;
  blind->vecPad.Add(Pad(-2, "R", 24));
  blind->vecPad.Add(Pad(-1, "R", 24));
  blind->vecPad.Add(Pad(0, "R", 24));
  u.vecVia.Add(blind);

  auto* decal = new qePadsDecal();
  decal->strName = "DEC1";
  decal->strUnits = "I";
  decal->vecPiece.Add(
      Piece("CLOSED", 10, 26, {Corner(-100, -50), Corner(100, -50), Corner(100, 50), Corner(-100, -50)}));
  // Pin copper is written 10 mil wide whatever its width.
  qePadsPiece* cu = Piece("COPCLS", 10, 1, {Corner(-60, -10), Corner(-40, -10), Corner(-40, 10), Corner(-60, -10)});
  // Ties the copper to terminal 1, whose position (-50, 0) lies on the edge of this triangle.
  cu->strPin = "1";
  decal->vecPiece.Add(cu);
  decal->vecText.Add(Label(true, "D", 0, 60, 26));
  decal->vecLabel.Add(Label(false, "Ref.Des.", 0, 80, 26));
  // Terminal 1 lies at x -50 and terminal 2 at x 50, each with its name point 20 mils above. The
  // map key and nNumber must agree.
  for (int32_t n : {1, 2}) {
    auto* t = new qePadsTerminal();
    t->ptPos = qePoint((n == 1 ? -50 : 50) * M, 0);
    t->ptName = qePoint((n == 1 ? -50 : 50) * M, 20 * M);
    t->nNumber = n;
    decal->mapTerminal[n] = t;
  }
  auto* all = new qePadsStack();
  all->strName = "0";
  all->dDrill = 35 * M;
  all->bPlated = 1;
  all->vecPad.Add(Pad(-2, "R", 60));
  all->vecPad.Add(Pad(-1, "R", 60));
  all->vecPad.Add(Pad(0, "R", 60));
  decal->vecStack.Add(all);
  auto* one = new qePadsStack();
  one->strName = "1";
  one->dDrill = 20 * M;
  // The slot is longer than the 20 mil drill on purpose of the comparison: Summary prints a slot
  // length equal to the drill as 0.
  one->dSlotLength = 60 * M;
  one->dSlotAngle = 45;
  one->bPlated = 1;
  qePadsPad* s = Pad(-2, "S", 70);
  s->dCorner = 5 * M;
  one->vecPad.Add(s);
  qePadsPad* a = Pad(-1, "A", 70);
  a->dInner = 30 * M;
  one->vecPad.Add(a);
  qePadsPad* rt = Pad(3, "RT", 80);
  rt->dThermAngle = 45;
  rt->dThermInner = 60 * M;
  rt->dSpokeWidth = 15 * M;
  rt->nSpokeCount = 4;
  one->vecPad.Add(rt);
  qePadsPad* st = Pad(2, "ST", 80);
  st->dThermAngle = 0;
  st->dThermInner = 60 * M;
  st->dSpokeWidth = 10 * M;
  st->nSpokeCount = 4;
  one->vecPad.Add(st);
  one->vecPad.Add(Pad(27, "RA", 90));
  one->vecPad.Add(Pad(0, "R", 70));
  decal->vecStack.Add(one);
  auto* two = new qePadsStack();
  two->strName = "2";
  qePadsPad* of = Pad(-2, "OF", 40);
  of->dFingerAngle = 90;
  of->dFingerLength = 100 * M;
  two->vecPad.Add(of);
  qePadsPad* rf = Pad(-1, "RF", 40);
  rf->dFingerLength = 80 * M;
  rf->dCorner = 3 * M;
  two->vecPad.Add(rf);
  two->vecPad.Add(Pad(0, "O", 50));
  decal->vecStack.Add(two);
  u.vecDecal.Add(decal);

  auto* type = new qePadsPartType();
  type->strName = "PT1";
  type->vecDecal.Add("DEC1");
  type->strFamily = "UND";
  type->strTail = "N";
  auto* gate = new qePadsGate();
  gate->strSwap = "0";
  // Pins and names pair up by position: pin "1" is the first and gets "A1", pin "2" gets "B1". The
  // pin pair of the signal below relies on this.
  for (const char* pin : {"1", "2"}) {
    auto* p = new qePadsGatePin();
    p->strPin = pin;
    p->strSwap = "0";
    p->strType = "U";
    gate->vecPin.Add(p);
  }
  type->vecGate.Add(gate);
  type->vecPinName.Add("A1");
  type->vecPinName.Add("B1");
  u.vecPartType.Add(type);

  // No decal is set here, whereas U2 names one. Summary prints the decal, so both the empty and
  // the filled form must survive the round trip.
  auto* u1 = new qePadsPart();
  u1->strName = "U1";
  u1->strPartType = "PT1";
  u1->ptPos = qePoint(1000 * M, 1000 * M);
  u1->dRotation = 90;
  u1->bGlued = 1;
  u1->strClusterId = "0";
  u1->strClusterAttr = "0";
  u1->strBrotherId = "0";
  u1->vecLabel.Add(Label(false, "Ref.Des.", 0, 80, 26));
  // Summary prints no attributes, so a change in how they are written can show up only in the
  // golden text.
  u1->mapAttr[qeString("Value")] = qeString("10k");
  u.vecPart.Add(u1);
  auto* u2 = new qePadsPart();
  u2->strName = "U2";
  u2->strPartType = "PT1";
  u2->strDecal = "DEC1";
  u2->ptPos = qePoint(2000 * M, 1000 * M);
  u2->bMirror = 1;
  u.vecPart.Add(u2);

  auto* signal = new qePadsSignal();
  signal->strName = "N1";
  auto* pair = new qePadsPinPair();
  pair->strFrom = "U1.A1";  // by pin name: the part type names its pins
  pair->strTo = "U2.A1";
  // Appends to the pair at once, so the order of the calls is the order of the route. The returned
  // pointer lets the caller add a via, an arc or a teardrop afterwards.
  auto seg = [&](double x, double y, int32_t level, double width) {
    auto* g = new qePadsSegment();
    g->dX = x * M;
    g->dY = y * M;
    g->nLevel = level;
    g->dWidth = width * M;
    pair->vecSegment.Add(g);
    return g;
  };
  qePadsSegment* first = seg(1000, 950, 1, 10);
  // Teardrop sizes are plain numbers, not scaled by M: they appear as "20 30" in the line the test
  // looks for.
  first->nTearPWidth = 20;
  first->nTearPLength = 30;
  // The route changes from level 1 to level 2 here, so the via sits on the last point of level 1
  // and the points after it carry level 2.
  seg(1500, 950, 1, 10)->strVia = "STDVIA";
  // This point is 100 mils from both (1500, 950) and (1700, 950), so it can serve as the centre of
  // an arc between them.
  qePadsSegment* arc = seg(1600, 950, 2, 10);
  arc->bArc = 1;
  arc->bClockwise = 1;
  seg(1700, 950, 2, 10);
  seg(2000, 950, 2, 10);
  signal->vecPinPair.Add(pair);
  u.vecSignal.Add(signal);

  auto* pour = new qePadsPour();
  pour->strName = "P1";
  pour->strType = "POUROUT";
  pour->strOwner = "P1";
  pour->strSignal = "N1";
  // Already in basic units, unlike the lengths scaled by M around it.
  pour->dHatchGrid = 75000;
  pour->dHatchRad = 0.5;
  pour->nPriority = 1;
  // The arc around (400, 100) with radius 100 starts at 270 degrees, which is (400, 0), and sweeps
  // 180 degrees to (400, 200). Both ends are corners of the outline.
  pour->vecPiece.Add(Piece(
      "POLY", 10, 1, {Corner(0, 0), Corner(400, 0), Arc(400, 100, 100, 270, 180), Corner(400, 200), Corner(0, 200)}));
  u.vecPour.Add(pour);
  auto* hatch = new qePadsPour();
  hatch->strName = "P1H";
  hatch->strType = "HATOUT";
  // The hatch names the pour "P1" as its owner, while the pour names itself; these strings are
  // what links the two records.
  hatch->strOwner = "P1";
  hatch->vecPiece.Add(Piece("SEG", 10, 1, {Corner(0, 0), Corner(400, 0)}));
  u.vecPour.Add(hatch);
}

// The fields the file carries, lengths in mils (scale: to mils).
std::string Summary(const qePcbTransUtilPAD& u, double scale) {
  std::string s;
  // snprintf cuts a longer line at 255 characters instead of running over the buffer. Differences
  // beyond that point would go unnoticed.
  char b[256];
  // Brings both sides to thousandths of a mil. Basic units times 1/M may miss a whole number by a
  // rounding error, for example for 381000, and would then differ from the 10 that was read.
  auto L = [&](double v) { return std::round(v * scale * 1000) / 1000; };
  auto label = [&](const qePadsLabel* l) {
    // The font face and style are not printed, so the comparison does not cover them.
    std::snprintf(b, sizeof b, " label %d %g %g %g %d %g %g %s %s %s %s %s\n", l->bFreeText, L(l->dX), L(l->dY),
                  l->dRotation, l->nLevel, L(l->dHeight), L(l->dWidth), static_cast<const char*>(l->strVisible),
                  static_cast<const char*>(l->strMirror), static_cast<const char*>(l->strHJust),
                  static_cast<const char*>(l->strVJust), static_cast<const char*>(l->strText));
    s += b;
  };
  auto piece = [&](const qePadsPiece* p) {
    std::snprintf(b, sizeof b, " piece %s %g %d %s %s\n", static_cast<const char*>(p->strType), L(p->dWidth), p->nLevel,
                  static_cast<const char*>(p->strPin), static_cast<const char*>(p->strRestrict));
    s += b;
    for (int32_t i = 0; i < p->vecCorner.GetCount(); ++i) {
      const qePadsCorner* c = p->vecCorner.GetAt(i);
      // The radius is left out: arcs are compared by centre, start and sweep alone.
      std::snprintf(b, sizeof b, "  c %d %g %g %g %g\n", c->bArc, L(c->dX), L(c->dY), c->dStartAngle, c->dSweepAngle);
      s += b;
    }
  };
  auto pad = [&](const qePadsPad* p) {
    // All fields are printed whatever the shape, so a value that a shape does not use must also
    // match after reading.
    std::snprintf(b, sizeof b, "  pad %d %s %g %g %g %g %g %g %g %g %d\n", p->nLevel,
                  static_cast<const char*>(p->strShape), L(p->dSize), L(p->dCorner), L(p->dInner), p->dFingerAngle,
                  L(p->dFingerLength), p->dThermAngle, L(p->dThermInner), L(p->dSpokeWidth), p->nSpokeCount);
    s += b;
  };
  for (int32_t i = 0; i < u.vecText.GetCount(); ++i) label(u.vecText.GetAt(i));
  for (int32_t i = 0; i < u.vecLines.GetCount(); ++i) {
    const qePadsLines* l = u.vecLines.GetAt(i);
    s += "lines " + std::string(l->strName) + " " + std::string(l->strType) + " " + std::string(l->strSignal) + "\n";
    for (int32_t j = 0; j < l->vecPiece.GetCount(); ++j) piece(l->vecPiece.GetAt(j));
    for (int32_t j = 0; j < l->vecText.GetCount(); ++j) label(l->vecText.GetAt(j));
  }
  for (int32_t i = 0; i < u.vecVia.GetCount(); ++i) {
    const qePadsVia* v = u.vecVia.GetAt(i);
    std::snprintf(b, sizeof b, "via %s %g %d %d\n", static_cast<const char*>(v->strName), L(v->dDrill), v->nStartLevel,
                  v->nEndLevel);
    s += b;
    for (int32_t j = 0; j < v->vecPad.GetCount(); ++j) pad(v->vecPad.GetAt(j));
  }
  for (int32_t i = 0; i < u.vecDecal.GetCount(); ++i) {
    const qePadsDecal* d = u.vecDecal.GetAt(i);
    s += "decal " + std::string(d->strName) + " " + std::string(d->strUnits) + "\n";
    for (int32_t j = 0; j < d->vecPiece.GetCount(); ++j) piece(d->vecPiece.GetAt(j));
    for (int32_t j = 0; j < d->vecText.GetCount(); ++j) label(d->vecText.GetAt(j));
    for (int32_t j = 0; j < d->vecLabel.GetCount(); ++j) label(d->vecLabel.GetAt(j));
    // The map iterator is at its end when its node is null; there is no separate end value to
    // compare with.
    for (auto it = d->mapTerminal.GetIterator(); it.GetNode() != nullptr; it++) {
      const qePadsTerminal* t = it.GetNode()->value;
      std::snprintf(b, sizeof b, " terminal %d %g %g %g %g\n", t->nNumber, L(t->ptPos.x), L(t->ptPos.y), L(t->ptName.x),
                    L(t->ptName.y));
      s += b;
    }
    for (int32_t j = 0; j < d->vecStack.GetCount(); ++j) {
      const qePadsStack* st = d->vecStack.GetAt(j);
      // A slot as long as the drill is a round hole. Printing it as 0 makes a stack that stores
      // the drill size there equal to one that stores 0.
      std::snprintf(b, sizeof b, " stack %s %g %d %g %g\n", static_cast<const char*>(st->strName), L(st->dDrill),
                    st->bPlated, st->dSlotAngle, st->dSlotLength == st->dDrill ? 0 : L(st->dSlotLength));
      s += b;
      for (int32_t k = 0; k < st->vecPad.GetCount(); ++k) pad(st->vecPad.GetAt(k));
    }
  }
  for (int32_t i = 0; i < u.vecPartType.GetCount(); ++i) {
    const qePadsPartType* t = u.vecPartType.GetAt(i);
    // Gates and pin names are compared by number only; their contents are left to the golden text.
    s += "parttype " + std::string(t->strName) + " " + std::string(t->strFamily) + " gates " +
         std::to_string(t->vecGate.GetCount()) + " names " + std::to_string(t->vecPinName.GetCount()) + "\n";
  }
  for (int32_t i = 0; i < u.vecPart.GetCount(); ++i) {
    const qePadsPart* p = u.vecPart.GetAt(i);
    std::snprintf(b, sizeof b, "part %s %s %s %g %g %g %d %d\n", static_cast<const char*>(p->strName),
                  static_cast<const char*>(p->strPartType), static_cast<const char*>(p->strDecal), L(p->ptPos.x),
                  L(p->ptPos.y), p->dRotation, p->bGlued, p->bMirror);
    s += b;
    for (int32_t j = 0; j < p->vecLabel.GetCount(); ++j) label(p->vecLabel.GetAt(j));
  }
  for (int32_t i = 0; i < u.vecSignal.GetCount(); ++i) {
    const qePadsSignal* sg = u.vecSignal.GetAt(i);
    s += "signal " + std::string(sg->strName) + "\n";
    for (int32_t j = 0; j < sg->vecPinPair.GetCount(); ++j) {
      const qePadsPinPair* p = sg->vecPinPair.GetAt(j);
      s += " pair " + std::string(p->strFrom) + " " + std::string(p->strTo) + "\n";
      for (int32_t k = 0; k < p->vecSegment.GetCount(); ++k) {
        const qePadsSegment* g = p->vecSegment.GetAt(k);
        std::snprintf(b, sizeof b, "  seg %g %g %d %d %g %s %d %d %d\n", L(g->dX), L(g->dY), g->nLevel, g->bArc,
                      L(g->dWidth), static_cast<const char*>(g->strVia), g->bClockwise, g->nTearPWidth,
                      g->nTearPLength);
        s += b;
      }
    }
  }
  for (int32_t i = 0; i < u.vecPour.GetCount(); ++i) {
    const qePadsPour* p = u.vecPour.GetAt(i);
    // Signal, hatch grid and priority are not part of this line, so the round trip does not
    // compare them.
    s += "pour " + std::string(p->strName) + " " + std::string(p->strType) + " " + std::string(p->strOwner) + "\n";
    for (int32_t j = 0; j < p->vecPiece.GetCount(); ++j) piece(p->vecPiece.GetAt(j));
  }
  return s;
}

// Brings the written objects to the state a reader can return. It changes them in place, so it
// must run after WriteSections; before it, the radii and teardrops would be missing from the text
// too.
void ForgetWhatIsNotRead(qePcbTransUtilPAD& u, int32_t version) {
  auto pads = [version](qeContainerVector<qePadsPad*>& v) {
    for (int32_t i = 0; i < v.GetCount(); ++i)
      if (version < QE_PADS_V9_0) v.GetAt(i)->dCorner = 0;
  };
  for (int32_t i = 0; i < u.vecVia.GetCount(); ++i) pads(u.vecVia.GetAt(i)->vecPad);
  for (int32_t i = 0; i < u.vecDecal.GetCount(); ++i)
    for (int32_t j = 0; j < u.vecDecal.GetAt(i)->vecStack.GetCount(); ++j)
      pads(u.vecDecal.GetAt(i)->vecStack.GetAt(j)->vecPad);
  // Relies on FillObjects putting the segment with the teardrop first in the first pair of the
  // first signal. The -1 has to match what a segment holds when no teardrop was read.
  qePadsSegment* first = u.vecSignal.GetAt(0)->vecPinPair.GetAt(0)->vecSegment.GetAt(0);
  first->nTearPWidth = first->nTearPLength = -1;
}

TEST(PadsWriterLines, HandFilledObjectsReadBackAcrossVersions) {
  struct Case {
    int32_t version;
    const char* file;
  } cases[] = {
      {QE_PADS_V2005_2, "objects_v20052.asc"}, {QE_PADS_V2007_0, "objects_v2007.asc"},
      {QE_PADS_V9_0, "objects_v90.asc"},       {QE_PADS_V9_4, "objects_v94.asc"},
      {QE_PADS_V10_0, "objects_v100.asc"},     {QE_PADS_V5_0, "objects_v50.asc"},
      {QE_PADS_V9_5, "objects_v95_250l.asc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // The V9.5 file has 22 layers, so it is a "-250L" file.
    PadsBoard b(c.version == QE_PADS_V9_5 ? 22 : 4);
    qePcbWriterPAD writer(&b.board);
    // Objects such as labels and pads reach the converter without being given it, so the writer's
    // own one is made current before any conversion or writing.
    writer.tuPad.MakeCurrent();
    ASSERT_TRUE(writer.tuPad.ConvertInfo(writer.pBoard));
    EXPECT_EQ(writer.tuPad.b250L != 0, c.version == QE_PADS_V9_5);
    // Set after ConvertInfo and before WriteSections, so that the version of the row is the one
    // written and later found by the reader.
    writer.tuPad.nVersion = c.version;
    FillObjects(writer.tuPad);
    qePadsAsciiOut out(nullptr);
    // 63 sets the six lowest bits, among them the 0x10 with which the via test below asks for its
    // section.
    writer.tuPad.WriteSections(out, 63);
    const std::string text = out.GetText();
    ExpectGolden(text, c.file);
    // What the file cannot carry: corner radii before V9.0; teardrops,
    // which the fixed TEARDROP parameter tells a reader to pass over.
    EXPECT_NE(text.find("38100000 36195000 1 381000 0 THERMAL TEARDROP P 20 30\r\n"), std::string::npos);
    ForgetWhatIsNotRead(writer.tuPad, c.version);
    // Taken before the text is read back. The written objects hold basic units and are scaled by
    // 1/M, while the reader's hold mils and are scaled by 1.
    const std::string written = Summary(writer.tuPad, 1 / M);

    PadsRead r(text);
    ASSERT_FALSE(r.threw);
    EXPECT_EQ(r.util().nVersion, c.version);
    EXPECT_EQ(Summary(r.util(), 1), written);
    EXPECT_FALSE(r.Reported("skip this line"));
    EXPECT_FALSE(r.Reported("Unknown"));
  }
}

// With a null argument the output is collected in memory, and GetText returns what the callback
// wrote.
std::string Lines(const std::function<void(qePadsAsciiOut&)>& write) {
  qePadsAsciiOut out(nullptr);
  write(out);
  return out.GetText();
}

TEST(PadsWriterLines, LineForms) {
  qePcbTransUtilPAD u;
  // With this unit the lengths come out as unscaled basic units: a 60 mil pad prints as 2286000.
  u.nUnit = 1;
  auto* stack = new qePadsStack();
  stack->strName = "1";
  stack->dDrill = 35 * M;
  stack->bPlated = 1;
  // This stack is not added to any container, so the unique_ptr frees it; the table keeps using
  // the raw pointer.
  std::unique_ptr<qePadsStack> owned(stack);
  qePadsPad square;
  square.nLevel = -2;
  square.strShape = "S";
  square.dSize = 60 * M;
  square.dCorner = 5 * M;
  // The copy takes over the 5 mil corner radius. The expected finger line has no 190500, which
  // shows that the radius is left out for this shape even in V10.0.
  qePadsPad finger = square;
  finger.strShape = "OF";
  finger.dFingerLength = 90 * M;
  qePadsPartType type;
  type.strName = "T";
  type.vecDecal.Add("DIP14");
  type.vecDecal.Add("SO14");
  type.strFamily = "UND";
  // 25 names fill two lines of 12 and leave one for a third, so the break is tested twice.
  for (int i = 1; i <= 25; ++i) type.vecPinName.Add(qeString(std::to_string(i).c_str()));
  qePadsLabel wide;
  wide.dWidth = 2000000;
  wide.strText = "W";
  struct Case {
    const char* name;
    // The callbacks hold references to the objects above, which must therefore outlive the table.
    std::function<void(qePadsAsciiOut&)> write;
    std::string expected;
  } cases[] = {
      {"square with corner before the drill", [&](qePadsAsciiOut& o) { square.Write(o, stack, QE_PADS_V9_0); },
       "-2 2286000 S 190500 1333500 P\r\n"},
      {"square before V9.0", [&](qePadsAsciiOut& o) { square.Write(o, stack, QE_PADS_V2007_0); },
       "-2 2286000 S 1333500 P\r\n"},
      {"finger never has a corner", [&](qePadsAsciiOut& o) { finger.Write(o, stack, QE_PADS_V10_0); },
       "-2 2286000 OF 0.00000 3429000 0 1333500 P\r\n"},
      {"finger via level writes nothing", [&](qePadsAsciiOut& o) { finger.WriteViaLevel(o, QE_PADS_V10_0); }, ""},
      {"decals joined, pin names broken before the 13th and 25th",
       [&](qePadsAsciiOut& o) { type.Write(o, QE_PADS_V9_5); },
       "T DIP14:SO14 UND 0 0 25 0\r\n1 2 3 4 5 6 7 8 9 10 11 12\r\n13 14 15 16 17 18 19 20 21 22 23 24\r\n25\r\n\r\n"},
      {"label width clamped", [&](qePadsAsciiOut& o) { wide.Write(o, QE_PADS_V2007_0); },
       " 0 0 0.00000 0 0 1905000    0\r\n \r\nW\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Lines(c.write), c.expected) << c.name;
  // Writing clamps the label itself and not just the printed number: 2000000 has become 1905000,
  // which is 50 mils. The check has to follow the loop that writes it.
  EXPECT_DOUBLE_EQ(wide.dWidth, 1905000);
}

TEST(PadsWriterLines, ViaAnnouncesTheLevelsItWrites) {
  // A finger level prints no line in a via: the count must not announce it,
  // or the next via's first line would be read as one of its levels.
  qePcbTransUtilPAD u;
  u.nUnit = 1;
  auto* via = new qePadsVia();
  via->strName = "V1";
  via->dDrill = 10 * M;
  via->vecPad.Add(Pad(-2, "R", 20));
  via->vecPad.Add(Pad(-1, "OF", 20));
  // A level without a shape is still printed, as "0 0 R", so it counts. Of the three pads only the
  // finger drops out, and the via announces 2.
  via->vecPad.Add(Pad(0, "", 0));
  u.vecVia.Add(via);
  auto* next = new qePadsVia();
  next->strName = "V2";
  next->dDrill = 10 * M;
  next->vecPad.Add(Pad(-2, "R", 30));
  u.vecVia.Add(next);
  qePadsAsciiOut out(nullptr);
  u.WriteSections(out, 0x10);
  EXPECT_NE(out.GetText().find("V1 381000 2\r\n-2 762000 R\r\n0 0 R\r\n\r\nV2 381000 1\r\n"), std::string::npos);
  PadsRead r(out.GetText());
  // Stops the test if a via is missing, since the lines below index both of them.
  ASSERT_EQ(r.util().vecVia.GetCount(), 2);
  EXPECT_EQ(std::string(r.util().vecVia.GetAt(1)->strName), "V2");
  EXPECT_EQ(r.util().vecVia.GetAt(0)->vecPad.GetCount(), 2);
}

}  // namespace
}  // namespace qeTest
