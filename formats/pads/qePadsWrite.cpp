// The Write operations of the intermediate PADS objects: each prints one
// object as the lines of a PADS ASCII file. Lengths are basic units; "%d"
// truncates (and clamps, see qePadsAsciiOut).
#include <cmath>
#include <cstdlib>

#include "formats/pads/qePadsAsciiOut.h"
#include "formats/pads/qePadsObjects.h"
#include "formats/pads/qePcbTransUtilPAD.h"
#include "foundation/qeMsg.h"

namespace qeLibrary {

namespace {

bool IsOneOf(const qeString& type, std::initializer_list<const char*> kinds) {
  for (const char* kind : kinds)
    if (type == kind) return true;
  return false;
}

// For these kinds qePadsPiece::Write prints the corners as two bare points, and only when there
// are exactly two.
bool IsCircleKind(const qeString& t) {
  return IsOneOf(t, {"CIRCLE", "BRDCIR", "COPCIR", "CIRCUT", "COPCCO", "KPTCIR", "BASPNT"});
}
bool IsCopperKind(const qeString& t) {
  return IsOneOf(t, {"COPOPN", "COPCLS", "COPCIR", "COPCCO", "CIRCUT", "COPCUT"});
}
bool IsKeepoutKind(const qeString& t) { return IsOneOf(t, {"KPTCLS", "KPTCIR"}); }

// Counts the entries that are not null. The write loops skip null entries, so a count announced in
// a header has to leave them out too.
template <class T>
int32_t CountOf(const qeContainerVector<T*>& vec) {
  int32_t n = 0;
  for (int32_t i = 0; i < vec.GetCount(); ++i) n += vec.GetAt(i) != nullptr;
  return n;
}

// The three limits share one scale, 38100 basic units to the mil: 50 * 38100 = 1905000, and 381 is
// a hundredth of a mil.
constexpr double kMaxLabelWidth = 1905000;    // 50 mil
constexpr double kMaxSegmentWidth = 9525000;  // 250 mil
constexpr double kSnap = 381;                 // 0.01 mil

}  // namespace

// ------------------------------------------------------------ labels

void qePadsLabel::Write(qePadsAsciiOut& f, int32_t nVersion) {
  // The clamp is stored in the label, not just printed, which is why this method and those that
  // write labels are not const.
  if (dWidth < 0) dWidth = 0;
  if (dWidth > kMaxLabelWidth) dWidth = kMaxLabelWidth;
  const double x = dX, y = dY, h = dHeight, w = dWidth;
  const double rot = dRotation;
  const int32_t lev = nLevel;
  // The optional fields are tried in a fixed order, and a match hides the later ones: with
  // strOrient set, strNDim and strReuse are not printed. When none is set, a literal 0 closes the
  // line.
  if (!strVisible.IsEmpty() && !strOrient.IsEmpty())
    f.Print("%s %d %d %.5f %d %d %d %s %s %s %s\n",
            {strVisible, x, y, rot, lev, h, w, strMirror, strHJust, strVJust, strOrient});
  else if (!strVisible.IsEmpty())
    f.Print("%s %d %d %.5f %d %d %d %s %s %s\n", {strVisible, x, y, rot, lev, h, w, strMirror, strHJust, strVJust});
  else if (!strOrient.IsEmpty())
    f.Print(" %d %d %.5f %d %d %d %s %s %s %s\n", {x, y, rot, lev, h, w, strMirror, strHJust, strVJust, strOrient});
  else if (!strNDim.IsEmpty() && !strReuse.IsEmpty())
    f.Print("%d %d %.5f %d %d %d %s %s %s %s .REUSE. %s\n",
            {x, y, rot, lev, h, w, strMirror, strHJust, strVJust, strNDim, strReuse});
  else if (!strNDim.IsEmpty())
    f.Print(" %d %d %.5f %d %d %d %s %s %s %s\n", {x, y, rot, lev, h, w, strMirror, strHJust, strVJust, strNDim});
  else if (!strReuse.IsEmpty())
    f.Print(" %d %d %.5f %d %d %d %s %s %s .REUSE. %s\n",
            {x, y, rot, lev, h, w, strMirror, strHJust, strVJust, strReuse});
  else
    f.Print(" %d %d %.5f %d %d %d %s %s %s 0\n", {x, y, rot, lev, h, w, strMirror, strHJust, strVJust});
  // The font line exists only in versions after QE_PADS_V5_0. The text always takes the last line
  // of the label.
  if (nVersion > QE_PADS_V5_0) f.Print("%s %s\n", {strFontStyle, strFontFace});
  f.Print("%s\n", {strText});
}

// ------------------------------------------------------------ pieces

void qePadsPiece::Write(qePadsAsciiOut& f, int32_t nVersion, bool bPour) const {
  // Arcs and plain corners are counted apart because a pour header announces both, while the other
  // headers announce only the plain corners.
  int32_t arcs = 0, others = 0;
  for (int32_t i = 0; i < vecCorner.GetCount(); ++i) {
    const qePadsCorner* c = vecCorner.GetAt(i);
    if (c == nullptr) continue;
    (c->bArc ? arcs : others) += 1;
  }
  const bool circle = IsCircleKind(strType);
  const int32_t corners = CountOf(vecCorner);
  // Prints the first two corners that are not null. It is called only when there are exactly two,
  // so a circle with another number of corners gets its header line alone.
  auto two = [&]() {
    int32_t k = 0;
    for (int32_t i = 0; i < vecCorner.GetCount(); ++i) {
      const qePadsCorner* c = vecCorner.GetAt(i);
      if (c == nullptr) continue;
      f.Print("%d %d\n", {c->dX, c->dY});
      if (++k == 2) break;
    }
  };
  // In a pour every corner has its own line, and an arc adds its start and sweep angle times ten,
  // so 90 degrees prints as 900. A pour header has no line style, whatever the version.
  if (bPour) {
    f.Print("%s %d %d %d %d\n", {strType, others, arcs, dWidth, nLevel});
    if (circle) {
      if (corners == 2) two();
      return;
    }
    for (int32_t i = 0; i < vecCorner.GetCount(); ++i) {
      const qePadsCorner* c = vecCorner.GetAt(i);
      if (c == nullptr) continue;
      if (c->bArc)
        f.Print("%d %d %.0f %.0f\n", {c->dX, c->dY, c->dStartAngle * 10, c->dSweepAngle * 10});
      else
        f.Print("%d %d\n", {c->dX, c->dY});
    }
    return;
  }

  const bool styled = nVersion >= QE_PADS_V9_4;
  // The pin is held counting from one and printed counting from zero, so "1" prints as 0. An empty
  // text gives -1, which can reach the file only through the TAG line, as the copper branch asks
  // for a pin.
  const int32_t p = std::atoi(strPin) - 1;
  const int32_t s = nLineStyle;
  // The order of the tests matters: copper with a pin has to be tried before copper in general, or
  // the pin index would be lost. From QE_PADS_V9_4 on each layout gains the line style just before
  // the level.
  if (IsKeepoutKind(strType)) {
    if (styled)
      f.Print("%s %d %d %d %d %s\n", {strType, others, dWidth, s, nLevel, strRestrict});
    else
      f.Print("%s %d %d %d %s\n", {strType, others, dWidth, nLevel, strRestrict});
  } else if (IsCopperKind(strType) && !strPin.IsEmpty()) {
    // Copper tied to a pin prints a fixed width of 381000, which is 10 mil at 38100 units to the
    // mil. Only the open kind keeps its own width.
    const double w = strType == "COPOPN" ? dWidth : 381000.0;
    if (styled)
      f.Print("%s %d %d %d %d %d\n", {strType, others, w, s, nLevel, p});
    else
      f.Print("%s %d %d %d %d\n", {strType, others, w, nLevel, p});
  } else if (IsCopperKind(strType)) {
    if (styled)
      f.Print("%s %d %d %d %d\n", {strType, others, dWidth, s, nLevel});
    else
      f.Print("%s %d %d %d\n", {strType, others, dWidth, nLevel});
  } else if (strType == "TAG") {
    if (styled)
      f.Print("TAG 0 0 0 %d %d\n", {nLevel, p});
    else
      f.Print("TAG 0 0 %d %d\n", {nLevel, p});
  } else if (strDimText.IsEmpty()) {
    if (styled)
      f.Print("%s %d %d %d %d\n", {strType, others, dWidth, s, nLevel});
    else
      f.Print("%s %d %d %d\n", {strType, others, dWidth, nLevel});
  } else {
    if (styled)
      f.Print("%s %d %d %d %d %s\n", {strType, others, dWidth, s, nLevel, strDimText});
    else
      f.Print("%s %d %d %d %s\n", {strType, others, dWidth, nLevel, strDimText});
  }

  if (circle) {
    if (corners == 2) two();
    return;
  }
  // Outside pours an arc has no line of its own: it is folded into the line of the plain corner
  // before it. That matches the header, which counts plain corners only, and it means the list
  // must hold a plain corner ahead of each arc.
  const int32_t n = vecCorner.GetCount();
  for (int32_t i = 0; i < n; ++i) {
    const qePadsCorner* c = vecCorner.GetAt(i);
    if (c == nullptr || c->bArc) continue;
    const qePadsCorner* next = nullptr;
    // Null entries are stepped over, so a gap in the list does not part a corner from its arc.
    for (int32_t k = i + 1; k < n && next == nullptr; ++k) next = vecCorner.GetAt(k);
    if (next != nullptr && next->bArc) {
      // An arc corner holds the centre, and the line ends with the box around the full circle:
      // centre (100, 200) and radius 50 print as 50 150 150 250.
      const double r = next->dRadius;
      f.Print("%d %d %.0f %.0f %d %d %d %d\n", {c->dX, c->dY, next->dStartAngle * 10, next->dSweepAngle * 10,
                                                next->dX - r, next->dY - r, next->dX + r, next->dY + r});
    } else {
      f.Print("%d %d\n", {c->dX, c->dY});
    }
  }
}

// ------------------------------------------------------------ pads

void qePadsPad::Write(qePadsAsciiOut& f, const qePadsStack* stack, int32_t nVersion) const {
  const int32_t lev = nLevel;
  const double S = dSize, C = dCorner;
  // Without a stack the pad prints as undrilled and unplated, with zeros for the drill and slot
  // values.
  const double D = stack != nullptr ? stack->dDrill : 0;
  const char* PN = stack != nullptr && stack->bPlated ? "P" : "N";
  const double L = stack != nullptr ? stack->dSlotLength : 0;
  const double A = stack != nullptr ? stack->dSlotAngle : 0;
  const double O = stack != nullptr ? stack->dSlotOffset : 0;
  const double F = dFingerAngle, FL = dFingerLength, FO = dFingerOffset;
  // Drill, plating and slot belong to level -2 alone; on other levels the line stops after the
  // shape's own fields.
  const bool drill = lev == -2;
  // The length is printed with "%d", so one that truncates to zero counts as no slot: 0.4 gives
  // the plain drill layout instead of slot fields with length 0.
  const bool slotted = drill && std::trunc(L) != 0;
  const bool fresh = nVersion >= QE_PADS_V9_0;
  const qeString shape = strShape.IsEmpty() ? qeString("R") : strShape;

  // Below QE_PADS_V9_0 a square pad has no corner field. This case must come before the general
  // "S" case, which prints the corner ahead of the drill.
  if (shape == "S" && !fresh) {
    if (slotted)
      f.Print("%d %d %s %d %s %.5f %d %d\n", {lev, S, shape, D, PN, A, L, O});
    else if (drill)
      f.Print("%d %d %s %d %s\n", {lev, S, shape, D, PN});
    else
      f.Print("%d %d %s\n", {lev, S, shape});
  } else if (shape == "S") {
    if (slotted)
      f.Print("%d %d %s %d %d %s %.5f %d %d\n", {lev, S, shape, C, D, PN, A, L, O});
    else if (drill)
      f.Print("%d %d %s %d %d %s\n", {lev, S, shape, C, D, PN});
    else
      f.Print("%d %d %s %d\n", {lev, S, shape, C});
  } else if (shape == "A") {
    // The inner size stands where the newer square layout has its corner.
    if (slotted)
      f.Print("%d %d %s %d %d %s %.5f %d %d\n", {lev, S, shape, dInner, D, PN, A, L, O});
    else if (drill)
      f.Print("%d %d %s %d %d %s\n", {lev, S, shape, dInner, D, PN});
    else
      f.Print("%d %d %s %d\n", {lev, S, shape, dInner});
  } else if (shape == "OF" || (shape == "RF" && !fresh)) {
    if (slotted)
      f.Print("%d %d %s %.5f %d %d %d %s %.5f %d %d\n", {lev, S, shape, F, FL, FO, D, PN, A, L, O});
    else if (drill)
      f.Print("%d %d %s %.5f %d %d %d %s\n", {lev, S, shape, F, FL, FO, D, PN});
    else
      f.Print("%d %d %s %.5f %d %d\n", {lev, S, shape, F, FL, FO});
  } else if (shape == "RF") {
    if (slotted)
      f.Print("%d %d %s %.5f %d %d %d %d %s %.5f %d %d\n", {lev, S, shape, F, FL, FO, C, D, PN, A, L, O});
    else if (drill)
      f.Print("%d %d %s %.5f %d %d %d %d %s\n", {lev, S, shape, F, FL, FO, C, D, PN});
    else
      f.Print("%d %d %s %.5f %d %d %d\n", {lev, S, shape, F, FL, FO, C});
  } else if (shape == "RT" || shape == "ST") {
    // These shapes print the same fields on every level and take no drill values, even on level
    // -2.
    f.Print("%d %d %s %.5f %d %d %d\n", {lev, S, shape, dThermAngle, dThermInner, dSpokeWidth, nSpokeCount});
  } else if (shape == "RA") {
    f.Print("%d %d %s\n", {lev, S, shape});
  } else {
    // Takes the round pad, also the one made from an empty shape, and any shape not named above.
    // Such a shape keeps its name but prints no extra fields.
    if (slotted)
      f.Print("%d %d %s %d %s %.5f %d %d\n", {lev, S, shape, D, PN, A, L, O});
    else if (drill)
      f.Print("%d %d %s %d %s\n", {lev, S, shape, D, PN});
    else
      f.Print("%d %d %s\n", {lev, S, shape});
  }
}

// Used both for the level count in qePadsVia::Write and as the guard in WriteViaLevel. The two
// must agree, so a new shape in WriteViaLevel has to be admitted here as well.
bool qePadsPad::WritesViaLevel() const {
  return strShape.IsEmpty() || strShape == "R" || strShape == "S" || strShape == "A";
}

void qePadsPad::WriteViaLevel(qePadsAsciiOut& f, int32_t nVersion) const {
  if (!WritesViaLevel()) return;
  // In versions up to QE_PADS_V2007_0 a square level drops to the last branch and prints "S"
  // without its corner.
  if (strShape == "S" && nVersion > QE_PADS_V2007_0)
    f.Print("%d %d S %d\n", {nLevel, dSize, dCorner});
  else if (strShape == "A")
    f.Print("%d %d A %d\n", {nLevel, dSize, dInner});
  // A level without a shape is a plain round pad of its size (0: none),
  // as in a decal stack, so the announced level count stays true.
  else
    f.Print("%d %d %s\n", {nLevel, dSize, strShape.IsEmpty() ? "R" : static_cast<const char*>(strShape)});
}

void qePadsStack::Write(qePadsAsciiOut& f, int32_t nVersion) const {
  // The stack is handed to each pad because the drill, plating and slot values live there and not
  // in the pad.
  f.Print("PAD %s %d\n", {strName, CountOf(vecPad)});
  for (int32_t i = 0; i < vecPad.GetCount(); ++i)
    if (const qePadsPad* pad = vecPad.GetAt(i)) pad->Write(f, this, nVersion);
}

void qePadsVia::Write(qePadsAsciiOut& f, int32_t nVersion) const {
  // Only the levels that print a line are announced, so that a reader
  // never takes the next via's line for one of this via's levels.
  int32_t levels = 0;
  for (int32_t i = 0; i < vecPad.GetCount(); ++i) {
    const qePadsPad* pad = vecPad.GetAt(i);
    levels += pad != nullptr && pad->WritesViaLevel();
  }
  // The level span is printed when either end is set; a via with both at 0 gets the short header.
  if (nStartLevel == 0 && nEndLevel == 0)
    f.Print("%s %d %d\n", {strName, dDrill, levels});
  else
    f.Print("%s %d %d %d %d\n", {strName, dDrill, levels, nStartLevel, nEndLevel});
  for (int32_t i = 0; i < vecPad.GetCount(); ++i)
    if (const qePadsPad* pad = vecPad.GetAt(i)) pad->WriteViaLevel(f, nVersion);
  f.Print("\n");
}

// ------------------------------------------------------------ decals

void qePadsTerminal::Write(qePadsAsciiOut& f) const {
  // A name takes precedence over the number; only an unnamed terminal prints nNumber in the last
  // field.
  if (!strName.IsEmpty())
    f.Print("T%d %d %d %d %s\n", {ptPos.x, ptPos.y, ptName.x, ptName.y, strName});
  else
    f.Print("T%d %d %d %d %d\n", {ptPos.x, ptPos.y, ptName.x, ptName.y, nNumber});
}

void qePadsDecal::Write(qePadsAsciiOut& f, int32_t nVersion) {
  int32_t terminals = 0;
  // The map can hold null values, which the loop that writes the terminals skips, so they are not
  // counted here either.
  for (auto it = mapTerminal.GetIterator(); it.GetNode() != nullptr; it++) terminals += it.GetNode()->value != nullptr;
  // The counts do not follow the order of the sections. The header gives pieces, terminals,
  // stacks, texts and labels, while the body below writes pieces, texts, labels, terminals and
  // stacks.
  f.Print("%s %s %d %d %d %d %d %d %d\n", {strName, strUnits, ptOrigin.x, ptOrigin.y, CountOf(vecPiece), terminals,
                                           CountOf(vecStack), CountOf(vecText), CountOf(vecLabel)});
  for (int32_t i = 0; i < vecPiece.GetCount(); ++i)
    if (const qePadsPiece* piece = vecPiece.GetAt(i)) piece->Write(f, nVersion, false);
  for (int32_t i = 0; i < vecText.GetCount(); ++i)
    if (qePadsLabel* text = vecText.GetAt(i)) text->Write(f, nVersion);
  for (int32_t i = 0; i < vecLabel.GetCount(); ++i)
    if (qePadsLabel* label = vecLabel.GetAt(i)) label->Write(f, nVersion);
  for (auto it = mapTerminal.GetIterator(); it.GetNode() != nullptr; it++)
    if (const qePadsTerminal* t = it.GetNode()->value) t->Write(f);
  for (int32_t i = 0; i < vecStack.GetCount(); ++i)
    if (const qePadsStack* stack = vecStack.GetAt(i)) stack->Write(f, nVersion);
  f.Print("\n");
}

// ------------------------------------------------------------ part types and parts

void qePadsGate::Write(qePadsAsciiOut& f) const {
  f.Print("G %s %d\n", {strSwap, CountOf(vecPin)});
  for (int32_t i = 0; i < vecPin.GetCount(); ++i) {
    const qePadsGatePin* pin = vecPin.GetAt(i);
    if (pin == nullptr) continue;
    // The name is the last dotted field, so without one its dot is left out as well.
    if (!pin->strName.IsEmpty())
      f.Print("%s.%s.%s.%s\n", {pin->strPin, pin->strSwap, pin->strType, pin->strName});
    else
      f.Print("%s.%s.%s\n", {pin->strPin, pin->strSwap, pin->strType});
  }
}

void qePadsPartType::Write(qePadsAsciiOut& f, int32_t nVersion) const {
  // Alternative decals share one field, joined by colons: "A" and "B" become "A:B".
  qeString decals;
  for (int32_t i = 0; i < vecDecal.GetCount(); ++i) {
    if (i > 0) decals += ":";
    decals += vecDecal.GetAt(i);
  }
  // Pin names are held by value, so the plain count is right for them; gates and signal pins are
  // pointers and may be null.
  const int32_t gates = CountOf(vecGate), sigpins = CountOf(vecSigPin), names = vecPinName.GetCount();
  // The older header has a literal M before the family and prints strTail even when it is empty.
  // The newer one drops the M and adds the tail only when there is one.
  if (nVersion > QE_PADS_V2005_2) {
    if (!strTail.IsEmpty())
      f.Print("%s %s %s %d %d %d %d %s\n", {strName, decals, strFamily, gates, sigpins, names, nFlags, strTail});
    else
      f.Print("%s %s %s %d %d %d %d\n", {strName, decals, strFamily, gates, sigpins, names, nFlags});
  } else {
    f.Print("%s %s M %s %d %d %d %d %s\n", {strName, decals, strFamily, gates, sigpins, names, nFlags, strTail});
  }
  for (int32_t i = 0; i < vecGate.GetCount(); ++i)
    if (const qePadsGate* gate = vecGate.GetAt(i)) gate->Write(f);
  for (int32_t i = 0; i < vecSigPin.GetCount(); ++i) {
    const qePadsSignalPin* pin = vecSigPin.GetAt(i);
    if (pin == nullptr) continue;
    // Only the older layout has a width between pin and signal.
    if (nVersion > QE_PADS_V2005_2)
      f.Print("SIGPIN %s %s\n", {pin->strPin, pin->strSignal});
    else
      f.Print("SIGPIN %s %d %s\n", {pin->strPin, pin->dWidth, pin->strSignal});
  }
  for (int32_t i = 0; i < names; ++i) {
    // The separator goes before a name, so no line ends in a space. Twelve names share a line:
    // index 12 is the first to start a new one.
    if (i > 0) f.Print(i % 12 == 0 ? "\n" : " ");
    f.Print("%s", {vecPinName.GetAt(i)});
  }
  // The first newline ends the last line of names, the second leaves the blank line after the part
  // type.
  f.Print("\n\n");
}

void qePadsPart::Write(qePadsAsciiOut& f, int32_t nVersion) {
  // A part with a short line prints only that: placement, decal and labels are all left out.
  if (!strShortLine.IsEmpty()) {
    f.Print("%s %s\n", {strName, strShortLine});
    return;
  }
  qeString type = strPartType;
  // A decal set on the part is appended to the type, as in "TYPE@DECAL".
  if (!strDecal.IsEmpty()) type += "@" + strDecal;
  const char* G = bGlued ? "G" : "U";
  const char* M = bMirror ? "M" : "N";
  const int32_t labels = CountOf(vecLabel);
  // The cluster and brother fields are printed only together with a label count. Without labels
  // the line ends at the alternate decal number, even if those fields are set.
  if (labels > 0)
    f.Print("%s %s %d %d %.5f %s %s %d %s %s %s %d\n", {strName, type, ptPos.x, ptPos.y, dRotation, G, M, nAltDecal,
                                                        strClusterId, strClusterAttr, strBrotherId, labels});
  else
    f.Print("%s %s %d %d %.5f %s %s %d\n", {strName, type, ptPos.x, ptPos.y, dRotation, G, M, nAltDecal});
  for (int32_t i = 0; i < vecLabel.GetCount(); ++i)
    if (qePadsLabel* label = vecLabel.GetAt(i)) label->Write(f, nVersion);
}

// ------------------------------------------------------------ routes

void qePadsSignal::Write(qePadsAsciiOut& f) {
  f.Print("*SIGNAL* %s %d %d ; (ALL)\n", {strName, 0, -2});
  for (int32_t i = 0; i < vecPinPair.GetCount(); ++i)
    if (qePadsPinPair* pair = vecPinPair.GetAt(i)) pair->Write(f);
  f.Print("\n");
}

void qePadsPinPair::Write(qePadsAsciiOut& f) {
  f.Print("%s %s\n", {strFrom, strTo});
  // Finds the outermost segments that are not null, so that null entries at either end do not hide
  // them. Those two may print THERMAL without a via; with a single segment, first and last are the
  // same one.
  int32_t first = -1, last = -1;
  for (int32_t i = 0; i < vecSegment.GetCount(); ++i) {
    if (vecSegment.GetAt(i) == nullptr) continue;
    if (first < 0) first = i;
    last = i;
  }
  for (int32_t i = 0; i < vecSegment.GetCount(); ++i)
    if (qePadsSegment* seg = vecSegment.GetAt(i)) seg->Write(f, i == first || i == last);
}

void qePadsSegment::Write(qePadsAsciiOut& f, bool bThermalAllowed) {
  // The unit comes from the current translation state; without one it is -1 and the coordinates
  // stay as they are.
  const qePcbTransUtilPAD* util = qePcbTransUtilPAD::Current();
  const int32_t unit = util != nullptr ? util->nUnit : -1;
  if (unit == 0 || unit == 2) {
    // Snaps to the 0.01 mil grid and stores the result in the segment. For a positive value halves
    // go up: 1000 / 381 is about 2.62, so n becomes 3 and the coordinate 1143.
    for (double* v : {&dX, &dY}) {
      const double q = *v / kSnap;
      double n = std::trunc(q);
      if (q - n >= 0.5) n += 1;
      *v = n * kSnap;
    }
  }
  // The message is built before the clamp so that it shows the width asked for. The clamped width
  // is stored, so writing the same segment again does not report it twice.
  if (dWidth > kMaxSegmentWidth) {
    qeString text;
    text.Format("(%d) (%d,%d,%d)", f.Trunc(dWidth), f.Trunc(dX), f.Trunc(dY), nLevel);
    qeMsgReport(QE_LEVEL_MESSAGE, "QEMSG_PCBWRITER_OVERRANGE_SEGWIDTH_S", static_cast<const char*>(text));
    dWidth = kMaxSegmentWidth;
  }
  // An arc line ends with its direction; via, thermal and teardrop fields are not printed for it.
  if (bArc) {
    if (bClockwise)
      f.Print("%d %d %d %d %d CW\n", {dX, dY, nLevel, dWidth, nFlags});
    else
      f.Print("%d %d %d %d %d CCW\n", {dX, dY, nLevel, dWidth, nFlags});
    return;
  }
  qeString tear;
  // A value of -1 in either width or length means that this side has no teardrop.
  if (nTearPWidth != -1 && nTearPLength != -1) {
    if (!strTearP.IsEmpty())
      tear.Format("TEARDROP P %d %d %s", nTearPWidth, nTearPLength, static_cast<const char*>(strTearP));
    else
      tear.Format("TEARDROP P %d %d", nTearPWidth, nTearPLength);
  }
  if (nTearNWidth != -1 && nTearNLength != -1) {
    // The keyword appears once for both sides. With P and N set the text is like "TEARDROP P 90 90
    // N 80 80"; with N alone it is "TEARDROP N 80 80".
    if (tear.IsEmpty()) tear = "TEARDROP";
    if (!strTearN.IsEmpty())
      tear.AppendFormat(" N %d %d %s", nTearNWidth, nTearNLength, static_cast<const char*>(strTearN));
    else
      tear.AppendFormat(" N %d %d", nTearNWidth, nTearNLength);
  }
  const bool e = !tear.IsEmpty();
  // A via brings THERMAL with it wherever it sits in the route; without a via, only the end
  // segments that qePadsPinPair::Write marks get the word.
  if (!strVia.IsEmpty()) {
    if (e)
      f.Print("%d %d %d %d %d %s THERMAL %s\n", {dX, dY, nLevel, dWidth, nFlags, strVia, tear});
    else
      f.Print("%d %d %d %d %d %s THERMAL\n", {dX, dY, nLevel, dWidth, nFlags, strVia});
  } else if (bThermalAllowed) {
    if (e)
      f.Print("%d %d %d %d %d THERMAL %s\n", {dX, dY, nLevel, dWidth, nFlags, tear});
    else
      f.Print("%d %d %d %d %d THERMAL\n", {dX, dY, nLevel, dWidth, nFlags});
  } else {
    if (e)
      f.Print("%d %d %d %d %d %s\n", {dX, dY, nLevel, dWidth, nFlags, tear});
    else
      f.Print("%d %d %d %d %d\n", {dX, dY, nLevel, dWidth, nFlags});
  }
}

// ------------------------------------------------------------ drawing items and pours

void qePadsLines::Write(qePadsAsciiOut& f, int32_t nVersion) {
  const int32_t pieces = CountOf(vecPiece), n = CountOf(vecText);
  const double x = ptOrigin.x, y = ptOrigin.y;
  // The flags field follows the piece count from QE_PADS_V2007_0 on. In both layouts the text
  // count is left out when it is zero and the signal name, if there is one, comes last.
  if (nVersion < QE_PADS_V2007_0) {
    if (!strSignal.IsEmpty()) {
      if (n > 0)
        f.Print("%s %s %d %d %d %d %s\n", {strName, strType, x, y, pieces, n, strSignal});
      else
        f.Print("%s %s %d %d %d %s\n", {strName, strType, x, y, pieces, strSignal});
    } else {
      if (n > 0)
        f.Print("%s %s %d %d %d %d\n", {strName, strType, x, y, pieces, n});
      else
        f.Print("%s %s %d %d %d\n", {strName, strType, x, y, pieces});
    }
  } else {
    if (!strSignal.IsEmpty()) {
      if (n > 0)
        f.Print("%s %s %d %d %d %d %d %s\n", {strName, strType, x, y, pieces, nFlags, n, strSignal});
      else
        f.Print("%s %s %d %d %d %d %s\n", {strName, strType, x, y, pieces, nFlags, strSignal});
    } else {
      if (n > 0)
        f.Print("%s %s %d %d %d %d %d\n", {strName, strType, x, y, pieces, nFlags, n});
      else
        f.Print("%s %s %d %d %d %d\n", {strName, strType, x, y, pieces, nFlags});
    }
  }
  // Pieces come before texts, in the order of their counts in the header.
  for (int32_t i = 0; i < vecPiece.GetCount(); ++i)
    if (const qePadsPiece* piece = vecPiece.GetAt(i)) piece->Write(f, nVersion, false);
  for (int32_t i = 0; i < vecText.GetCount(); ++i)
    if (qePadsLabel* text = vecText.GetAt(i)) text->Write(f, nVersion);
  f.Print("\n");
}

void qePadsPour::Write(qePadsAsciiOut& f, int32_t nVersion) const {
  const int32_t pieces = CountOf(vecPiece);
  // Only an outline of type POUROUT carries the signal, hatch and priority fields; for other types
  // the line ends with the owner.
  if (strType == "POUROUT")
    f.Print("%s %s %d %d %d %d %s %s %d %.6f %d\n", {strName, strType, ptPos.x, ptPos.y, pieces, nFlags, strOwner,
                                                     strSignal, dHatchGrid, dHatchRad, nPriority});
  else
    f.Print("%s %s %d %d %d %d %s\n", {strName, strType, ptPos.x, ptPos.y, pieces, nFlags, strOwner});
  // Passing true selects the pour layout of qePadsPiece::Write, in which arcs have lines of their
  // own and are counted in the piece header.
  for (int32_t i = 0; i < vecPiece.GetCount(); ++i)
    if (const qePadsPiece* piece = vecPiece.GetAt(i)) piece->Write(f, nVersion, true);
  f.Print("\n");
}

}  // namespace qeLibrary
