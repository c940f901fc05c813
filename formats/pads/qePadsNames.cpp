// The writer's naming rules, label conversion and restriction letters.
#include <cmath>

#include "formats/pads/qePadsObjects.h"
#include "formats/pads/qePcbTransUtilPAD.h"
#include "foundation/qeMsg.h"
#include "geometry/qeGfxLabel.h"
#include "geometry/qeMath.h"
#include "model/qePcbGraphicLabel.h"

namespace qeLibrary {

namespace {

// Only bits 16 to 23 decide, so 0x40002 passes and 0x50000 does not; the low 16 bits and the top
// byte are ignored.
bool IsPadsSource(int32_t kind) { return (kind & 0xFF0000) == 0x40000; }

qeString Upper(qeString text) {
  text.MakeUpper();
  return text;
}

int32_t ReplaceAll(qeString& text, const char* what, const char* with) { return text.Replace(what, with, 0, 0); }

void ReportRename(const qeString& from, const qeString& to) {
  qeMsgReport(QE_LEVEL_MESSAGE, "QEMSG_PCBWRITER_PADS_STANDARDNAME_SS", static_cast<const char*>(from),
              static_cast<const char*>(to));
}

}  // namespace

// Names from a PADS source pass through untouched and unrecorded. For others, mapName caches the
// result under the upper-cased name, so a repeated name gets its earlier result, and "Abc" and
// "ABC" share the spelling made first.
qeString qePcbTransUtilPAD::StandardName(qeString name) {
  if (IsPadsSource(nKind)) return name;
  const qeString key = Upper(name);
  const qeString known = mapName.Lookup(key);
  if (!known.IsEmpty()) return known;
  qeString made = name;
  int32_t replaced = 0;
  for (const char* bad : {" ", "*", ":", "?", ","}) replaced += ReplaceAll(made, bad, "_");
  qeString base = made;
  bool changed = replaced > 0;
  // A name over 40 characters keeps its first 34, which leaves room for "_" and a counter of up to
  // five digits within 40.
  if (made.GetLength() > 40) {
    base = made.GetSubstLeft(34);
    made.Format("%s_%d", static_cast<const char*>(base), nCount++);
    changed = true;
  }
  // Different sources can collapse to one name, as "A B" and "A*B" both become "A_B". Each retry
  // formats from base, so suffixes do not pile up, and nCount runs on across names.
  while (mapNameUsed2.Contains(Upper(made))) {
    made.Format("%s_%d", static_cast<const char*>(base), nCount++);
    changed = true;
  }
  if (changed) ReportRename(name, made);
  mapName[key] = made;
  mapNameUsed2[Upper(made)] = true;
  return made;
}

// Unlike StandardName, this hands out a fresh designator on each call: "r1" gives "R1" first, then
// "R1_1", then "R1_2".
qeString qePcbTransUtilPAD::StandardRefDes(qeString refdes) {
  const qeString up = Upper(refdes);
  qeString made = up;
  int32_t replaced = ReplaceAll(made, ".", "_");
  replaced += ReplaceAll(made, "*", "_");
  bool changed = replaced > 0;
  if (made.GetLength() > 15) {
    made = made.GetSubstLeft(10);
    changed = true;
  }
  const bool taken = !mapStdName.Lookup(made).IsEmpty();
  if (!taken && !changed) {
    mapStdName[up] = up;
    return up;
  }
  // An altered designator gets a suffix even when its base is free: "U.1" becomes "U_1" and then
  // "U_1_1".
  const qeString base = made;
  for (int32_t n = 1;; ++n) {
    made.Format("%s_%d", static_cast<const char*>(base), n);
    if (!mapStdName.Contains(made)) break;
  }
  mapStdName[made] = made;
  // Recording the source spelling too reserves it, so a later part with that designator counts as
  // taken.
  mapStdName[up] = made;
  ReportRename(up, made);
  return made;
}

// ------------------------------------------------------------ labels

void qePadsLabel::FromPcbLabel(double scale, const qePcbLabel* label) {
  if (label == nullptr) return;
  const int32_t kind = label->GetLabelKind();
  // Kinds 1, 6 and 7 carry their own text; the rest are treated as attribute labels.
  FromGfxLabel(label, label->GetLayer(), kind == 1 || kind == 6 || kind == 7, kind, scale);
}

void qePadsLabel::FromGfxLabel(const qeGfxLabel* label, int32_t layer, bool freeText, int32_t kind, double scale) {
  if (label == nullptr) return;
  qePcbTransUtilPAD* u = qePcbTransUtilPAD::Current();
  const qeGfxLabel* src = label;
  if (u != nullptr && !IsPadsSource(u->nKind)) {
    // The scratch label is created once and overwritten by each conversion, so src must not be
    // kept beyond this call.
    if (u->pLblScratch == nullptr) u->pLblScratch = new qePcbLabel();
    label->ConvertToFont(qeString("<PADS Stroke Font>"), *u->pLblScratch, layer, freeText);
    src = u->pLblScratch;
  }
  bFreeText = freeText ? 1 : 0;
  dX = qeRoundValue(1, src->position.x * scale);
  dY = qeRoundValue(1, src->position.y * scale);
  dRotation = src->angle;
  dHeight = qeRoundValue(1, src->charHeight * scale);
  dWidth = qeRoundValue(1, src->strokeWidth * scale);
  nLevel = u != nullptr ? u->MapLevel(static_cast<uint32_t>(layer), 0) : qePcbTransUtilPAD::kNoLevel;
  constexpr double kInch = 38100000;
  // Negative sizes become 0, as does NaN, because fmax returns its other operand.
  dHeight = std::fmin(std::fmax(dHeight, 0.0), kInch);
  dWidth = std::fmin(std::fmax(dWidth, 0.0), kInch);
  strMirror = src->mirror ? "M" : "N";
  if (!freeText) {
    static const char* const kVisible[] = {"NONE", "VALUE", "NAME", "BOTH", "FULL_NAME", "FULL_BOTH"};
    strVisible = src->visible >= 1 && src->visible <= 5 ? kVisible[src->visible] : kVisible[0];
  }
  strHJust = src->hJustify == QE_JUSTIFY_LEFT ? "LEFT" : (src->hJustify == QE_JUSTIFY_RIGHT ? "RIGHT" : "CENTER");
  strVJust = src->vJustify == QE_JUSTIFY_TOP ? "UP" : (src->vJustify == QE_JUSTIFY_BOTTOM ? "DOWN" : "CENTER");
  // Other angle modes leave strOrient as it was, and so does free text.
  if (!freeText) {
    if (src->angleMode == 1)
      strOrient = "ORTHO";
    else if (src->angleMode == 2)
      strOrient = "ANGLED";
  }
  strFontStyle = "Regular";
  strFontFace = "<Romansim Stroke Font>";
  if (freeText)
    strText = static_cast<const qeString&>(*src);
  else if (kind == 2)
    strText = "Ref.Des.";
  else if (kind == 3)
    strText = "Part Type";
  else if (kind == 4)
    strText = "Part Number";
  else
    strText = src->name;
  // This must follow MapLevel, since it overrides the mapped level for a label with nothing to
  // show.
  if (strText.IsEmpty()) nLevel = qePcbTransUtilPAD::kNoLevel;
}

// ------------------------------------------------------------ letters and distances

qeString qePadsPiece::RestrictionLetters(uint32_t flags) {
  qeString letters;
  if ((flags & 0x40000u) == 0) return letters;
  // A letter needs its whole mask, including the 0x40000 gate: 0x40006 gives "CA", while 0x4000F
  // gives "RCVA".
  auto all = [flags](uint32_t bits) { return (flags & bits) == bits; };
  if (all(0x40010)) letters += "P";
  if (all(0x4000F)) letters += "R";
  if (all(0x40004)) letters += "C";
  if (all(0x40008) || all(0x40020)) letters += "V";
  if (all(0x40040)) letters += "T";
  if (all(0x40002)) letters += "A";
  return letters;
}

// Straight-line distance from the corner's dX and dY; x and y must be in the same units.
double qePadsCorner::Distance(const qePadsCorner& corner, double x, double y) {
  return std::sqrt((corner.dX - x) * (corner.dX - x) + (corner.dY - y) * (corner.dY - y));
}

}  // namespace qeLibrary
