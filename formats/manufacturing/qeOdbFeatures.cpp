// ODB++ layer features: each layer's features file turned into segments,
// slots, pads, arcs and surface fills, parked in the layer record under the
// feature index that the EDA data refers to.
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "formats/manufacturing/qeOdbVocabulary.h"
#include "formats/manufacturing/qePcbParserODBView.h"
#include "geometry/qePolygon.h"
#include "geometry/qeTransform.h"
#include "geometry/qeUnits.h"
#include "model/qeNetFill.h"
#include "model/qeNetSeg.h"
#include "model/qeObjCad.h"
#include "model/qePcbGraphicShape.h"

namespace qeLibrary {

namespace {

// Turns the lines of a features file into board objects and parks them in the layer's record until
// a net claims them. Every feature line takes one index, even if nothing can be built from it,
// because the EDA data refers to features by their count. Unit, symbol and attribute lines fill
// tables in the record that later features look up, so they must come before the features that use
// them. Shapes lie in a vector beside the feature types, while segments and fills lie in maps
// under the same index.
constexpr int32_t kDrillBits = 0x60003000;
// A fill shown by every one of its pieces (a surface of several islands).
constexpr int32_t kEveryPieceFill = 2;

bool IsDrillLayer(int32_t layerId) { return (layerId & kDrillBits) == kDrillBits; }

int32_t WholeNumber(const qeString& token) { return qeOdbWholeNumber(token); }

// The same for the characters from first up to end.
int32_t WholeNumber(const char* first, const char* end) {
  // The whole range must be a number: "12" gives 12, while "12a", "+12", an empty range or a value
  // too large for 32 bits gives ODB_NO_NUMBER.
  int32_t value = 0;
  const auto [stop, ec] = std::from_chars(first, end, value);
  return ec != std::errc() || stop != end ? ODB_NO_NUMBER : value;
}

// The length of the feature part of a line (before ";") and the attribute
// list after it (only when the line has exactly one ";").
size_t SplitAttributes(const qeString& line, qeString& attributes) {
  // "P 1 2 3 P 0 0;0=1" gives 13 and the list "0=1". With a second ';' the length is the same but
  // the list stays as the caller passed it.
  const char* text = line;
  const char* semi = std::strchr(text, ';');
  if (semi == nullptr) return std::strlen(text);
  if (std::strchr(semi + 1, ';') == nullptr) attributes = semi + 1;
  return static_cast<size_t>(semi - text);
}

// Every "r" removed, the rest must be a number (an empty rest passes).
bool CircleDiameter(const qeString& symbol, double& diameter) {
  // An empty name means that the symbol is unknown, which differs from a bare "r" with diameter 0.
  // "r10" gives 10; "rect10x20" leaves "ect10x20" and fails, so only round symbols pass.
  if (symbol.IsEmpty()) return false;
  qeString rest(symbol);
  rest.RemoveAll('r');
  if (rest.IsEmpty()) {
    diameter = 0;
    return true;
  }
  if (!rest.IsNumber()) return false;
  diameter = rest.ToDouble();
  return std::isfinite(diameter);
}

}  // namespace

int32_t qeOdbWholeNumber(const qeString& token) {
  const std::string_view text(static_cast<const char*>(token));
  int32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return ODB_NO_NUMBER;
  return value;
}

void qePcbParserODBView::ReadLayerFiles() {
  for (auto it = mapLayerByRow.GetIterator(); it.GetNode() != nullptr;) {
    qePcbTransUtilODB* record = it.GetNext();
    if (record != nullptr) ReadLayerFile(record);
  }
}

// Reads the record's unit anew at each call, so a unit line affects the features after it and not
// those already made.
double qePcbParserODBView::FeatureFactor(const qePcbTransUtilODB* record) const {
  return qeGetUnitFactor(UnitFromWord(record->strUnits), nBoardUnit);
}

// Component layers have their own reader. For the others, step and layer name become parts of a
// path, and a name that fails the check leaves the layer without features.
void qePcbParserODBView::ReadLayerFile(qePcbTransUtilODB* record) {
  if (record->bComponentLayer) {
    ReadComponents(record);
    return;
  }
  if (!IsSafeJobName(strStepName) || !IsSafeJobName(record->strName)) return;
  qeString relative("steps/");
  relative += strStepName;
  relative += "/layers/";
  relative += record->strName;
  relative += "/features";
  qeContainerLinear<qeString> lines;
  if (!LoadJobFile(relative, lines)) return;
  ReadFeatureLines(record, lines);
}

void qePcbParserODBView::ReadFeatureLines(qePcbTransUtilODB* record, const qeContainerLinear<qeString>& lines) {
  // Counting goes on after features the record already holds.
  int32_t index = record->vecFeatureType.GetCount();
  for (auto it = lines.GetIterator(); it.GetNode() != nullptr;) {
    const qeString& line = NextLine(it);
    if (line.IsEmpty() || line.GetAt(0) == '#') continue;
    const char kind = line.GetAt(0);
    switch (kind) {
      case 'S':
        // A surface spans many lines; the returned iterator stands after its "SE".
        it = ReadSurface(record, it, index);
        ++index;
        // Feature lines skip the table reader below, which is only for the lines left over.
        continue;
      case 'L':
        ReadLine(record, line, index);
        ++index;
        continue;
      case 'P':
        ReadPad(record, line, index);
        ++index;
        continue;
      case 'A':
        ReadArc(record, line);
        ++index;
        continue;
      default:
        break;
    }
    ReadTableLine(record, line);
  }
  ReportNonFinite(static_cast<const char*>(record->strName));
}

// Returns true if the line was of a table kind, even if it was too short to add anything.
bool qePcbParserODBView::ReadTableLine(qePcbTransUtilODB* record, const qeString& line) {
  if (line.IsEmpty()) return false;
  const char kind = line.GetAt(0);
  if (kind != 'U' && kind != '@' && kind != '$' && kind != '&') return false;
  int32_t n = SplitLine(line, " \t");
  // Version 8 may write "UNITS=MM", which has no blank to split at.
  if (nOdbVersion == 8 && n == 1) n = SplitLine(line, "=");
  switch (kind) {
    case 'U':
      if (n >= 2) record->strUnits = GetToken(1);
      break;
    case '@':
      if (n >= 2) record->AddAttributeName(GetToken(1));
      break;
    case '$':
      if (n >= 2) {
        record->vecSymbolName.Add(GetToken(1));
        // A unit is added for each name, empty if none is given, so that both vectors stay in
        // step.
        record->vecSymbolUnit.Add(n >= 3 ? GetToken(2) : qeString(""));
      }
      break;
    default: {
      // The text is everything after the number, blanks included.
      const std::string text(static_cast<const char*>(line));
      // "&3  LONG TEXT " gives "LONG TEXT". A line with nothing after the number gives an empty
      // text, which is still added so that later texts keep their places.
      size_t start = text.find_first_of(" \t");
      start = start == std::string::npos ? text.size() : text.find_first_not_of(" \t", start);
      if (start == std::string::npos) start = text.size();
      size_t end = text.find_last_not_of(" \t");
      end = end == std::string::npos || end < start ? start : end + 1;
      record->vecAttributeText.Add(qeString(text.substr(start, end - start).c_str()));
      break;
    }
  }
  return true;
}

// The list "3=5,7" sets the attribute named by entry 3 to text 5, and the one named by entry 7 to
// an empty value.
void qePcbParserODBView::ApplyFeatureAttributes(qePcbTransUtilODB* record, const qeString& list, qeObjCad* object) {
  if (list.IsEmpty()) return;
  // The items go into slots the reader keeps, so a feature's attributes
  // cost no list of their own.
  const int32_t n = SplitLineInto(list, ",", vecFeatAttr1);
  for (int32_t i = 0; i < n; ++i) {
    const char* item = vecFeatAttr1.GetAt(i);
    const char* eq = std::strchr(item, '=');
    const qeString name = record->GetAttributeName(WholeNumber(item, eq != nullptr ? eq : item + std::strlen(item)));
    if (name.IsEmpty()) continue;
    qeString value("");
    if (eq != nullptr) {
      const qeString raw(eq + 1);
      // These two carry their value directly; for other names the number is an index into the
      // attribute texts.
      value = name == ".drill" || name == ".pad_usage" ? raw : record->GetAttributeText(WholeNumber(raw));
    }
    // Given a non-empty value whatever the list says, so that its presence can be seen from the
    // value too.
    if (name == ".mount_hole") value = "\x01";
    object->GetAttributes().SetAttribute(name, value);
  }
}

// On a drill layer a line becomes a slot stored as type "P", so that the net reader takes it as a
// hole. Elsewhere it becomes a segment.
void qePcbParserODBView::ReadLine(qePcbTransUtilODB* record, const qeString& line, int32_t index) {
  qeString attributes;
  const size_t length = SplitAttributes(line, attributes);
  const int32_t n = SplitLine(line, length, " \t");
  const bool drill = IsDrillLayer(record->nLayerId);
  qePcbShape* slot = nullptr;
  qeNetSeg* segment = nullptr;
  double diameter = 0;
  // A line drawn with a symbol that is not round builds nothing, but its index is still used up
  // below.
  if (n > 5 && GetToken(5).IsNumber() &&
      CircleDiameter(record->GetSymbolName(WholeNumber(GetToken(5))), diameter)) {
    const double f = FeatureFactor(record);
    // Symbol sizes take dSymbolFactor on top of the unit factor; coordinates take the unit factor
    // alone.
    const double w = BoardLength(dSymbolFactor * diameter * f);
    const double xs = BoardLength(GetToken(1).ToDouble() * f);
    const double ys = BoardLength(GetToken(2).ToDouble() * f);
    const double xe = BoardLength(GetToken(3).ToDouble() * f);
    const double ye = BoardLength(GetToken(4).ToDouble() * f);
    if (drill) {
      slot = new qePcbShape;
      slot->kind = QE_SHAPE_OBLONG;
      slot->width = w;
      const double dx = std::fabs(xe - xs);
      const double dy = std::fabs(ye - ys);
      // The slot is centred between the ends and longer than their distance by one width, for the
      // round caps. From x = 1 to x = 3 with width 0.5, the centre is at 2 and the size 2.5 by
      // 0.5.
      slot->position = qePoint(std::min(xs, xe) + dx / 2, std::min(ys, ye) + dy / 2);
      slot->size = dy > dx ? qeSize(w, dy + w) : qeSize(dx + w, w);
      ApplyFeatureAttributes(record, attributes, slot);
      slot->UpdateOutline();
      slot->SetLayer(record->nLayerId);
      slot->XUpdateBoundBox();
    } else {
      segment = new qeNetSeg;
      segment->width = w;
      segment->start = qePoint(xs, ys);
      segment->end = qePoint(xe, ye);
      segment->SetLayer(record->nLayerId);
      segment->XUpdateBoundBox();
    }
  }
  if (drill) {
    StoreFeature(record, index, "P", slot);
  } else {
    // The shape slot stays null; the segment is found through the map under the same index.
    StoreFeature(record, index, "L", nullptr);
    record->mapSegment.SetAt(index, segment);
  }
}

void qePcbParserODBView::ReadArc(qePcbTransUtilODB* record, const qeString& line) {
  qeString attributes;
  const size_t length = SplitAttributes(line, attributes);
  const int32_t n = SplitLine(line, length, " \t");
  // The next free place, which matches the caller's index because each feature before it was
  // stored.
  const int32_t index = record->vecFeatureType.GetCount();
  qePcbShape* arc = nullptr;
  double diameter = 0;
  if (n >= 11 && record->nLayerId >= 1 &&
      CircleDiameter(record->GetSymbolName(WholeNumber(GetToken(7))), diameter)) {
    const double f = FeatureFactor(record);
    const qePoint start(BoardLength(GetToken(1).ToDouble() * f), BoardLength(GetToken(2).ToDouble() * f));
    const qePoint end(BoardLength(GetToken(3).ToDouble() * f), BoardLength(GetToken(4).ToDouble() * f));
    qePoint centre(BoardLength(GetToken(5).ToDouble() * f), BoardLength(GetToken(6).ToDouble() * f));
    // The radius comes from the start point; the end point is taken as given.
    centre.r = centre.GetDistance(start);
    centre.SetClockwise(GetToken(10) == "Y");
    if (!AllFinite({start.x, start.y, end.x, end.y, centre.x, centre.y, centre.r})) {
      // The arc is dropped, but its index must still be filled or the features after it would be
      // numbered wrongly.
      StoreFeature(record, index, "A", nullptr);
      return;
    }
    // Start, centre, end: ReadFeatureReference relies on this order and on the count of three when
    // it makes an arc segment.
    auto* outline = new qePolygon;
    outline->AddPoint(start, true);
    outline->AddPoint(centre, true);
    outline->AddPoint(end, true);
    arc = new qePcbShape;
    arc->SetOutline(outline);
    arc->width = BoardLength(dSymbolFactor * diameter * f);
    arc->filled = 0;
    arc->SetLayer(record->nLayerId);
    arc->XUpdateBoundBox();
  }
  StoreFeature(record, index, "A", arc);
}

void qePcbParserODBView::ReadPad(qePcbTransUtilODB* record, const qeString& line, int32_t index) {
  qeString attributes;
  SplitLine(line, SplitAttributes(line, attributes), " \t");
  const double f = FeatureFactor(record);
  const double x = BoardLength(GetToken(1).ToDouble() * f);
  const double y = BoardLength(GetToken(2).ToDouble() * f);
  // "x y -1 symbol resize polarity dcode orient" or "x y symbol polarity dcode orient".
  const bool resized = WholeNumber(GetToken(3)) == -1;
  const int32_t number = WholeNumber(GetToken(resized ? 4 : 3));
  const int32_t orientToken = resized ? 8 : 6;
  const qeString symbol = record->GetSymbolName(number);
  qePcbShape* pad = nullptr;
  if (!symbol.IsEmpty()) {
    double rotation = 0;
    bool mirrored = false;
    // The token after the orientation is passed along for orientations that give their angle
    // separately.
    PadOrientation(WholeNumber(GetToken(orientToken)), GetToken(orientToken + 1), rotation, mirrored);
    pad = MakeSymbolShape(symbol, record->GetSymbolUnit(number), f);
    if (pad != nullptr) {
      // Mirrored before the rotation is set, since the two do not commute.
      if (mirrored) MirrorSymbolShape(pad);
      pad->SetLayer(record->nLayerId);
      pad->position = qePoint(x, y);
      pad->SetRotation(rotation);
      ApplyFeatureAttributes(record, attributes, pad);
      pad->XUpdateBoundBox();
    }
  }
  StoreFeature(record, index, "P", pad);
  record->mapFill.SetAt(index, nullptr);
}

// Starts on the line after the "S" and reads up to "SE" or the end of the list. The fill is stored
// even if no polygon was complete.
qeIteratorLinear<qeString> qePcbParserODBView::ReadSurface(qePcbTransUtilODB* record,
                                                          qeIteratorLinear<qeString> line, int32_t index) {
  const double f = FeatureFactor(record);
  auto* fill = new qeNetFill;
  // One piece per island; a hole belongs to the island before it (holes
  // ahead of every island go to the first one).
  qeNetShape* shape = nullptr;
  qePolygon* contour = nullptr;
  qeString polarity;
  while (line.GetNode() != nullptr) {
    const qeString& text = NextLine(line);
    if (text.IsEmpty()) continue;
    const int32_t n = SplitLine(text, " \t");
    if (n == 0) continue;
    const qeString& head = GetToken(0);
    if (head == "SE") break;
    // A polygon with a number that is not finite is dropped up to its "OE".
    auto drop = [&contour]() {
      delete contour;
      contour = nullptr;
    };
    if (head == "OB" && n >= 4) {
      // An "OB" while a polygon is still open discards the open one.
      delete contour;
      contour = new qePolygon;
      polarity = GetToken(3);
      const double x = BoardLength(GetToken(1).ToDouble() * f), y = BoardLength(GetToken(2).ToDouble() * f);
      contour->AddPointXY(x, y, true);
      if (!AllFinite({x, y})) drop();
    } else if (head == "OS" && n >= 3) {
      const double x = BoardLength(GetToken(1).ToDouble() * f), y = BoardLength(GetToken(2).ToDouble() * f);
      // Without an open polygon the point is ignored; this also passes over the rest of a dropped
      // one.
      if (contour != nullptr) contour->AddPointXY(x, y, true);
      if (!AllFinite({x, y})) drop();
    } else if (head == "OC" && n >= 6) {
      if (contour == nullptr) continue;
      const qePoint end(BoardLength(GetToken(1).ToDouble() * f), BoardLength(GetToken(2).ToDouble() * f));
      qePoint centre(BoardLength(GetToken(3).ToDouble() * f), BoardLength(GetToken(4).ToDouble() * f));
      centre.r = centre.GetDistance(end);
      if (!AllFinite({end.x, end.y, centre.x, centre.y, centre.r})) {
        drop();
        continue;
      }
      // Here everything but "N" is clockwise, while the arc feature takes only "Y" as clockwise.
      centre.SetClockwise(GetToken(5) != "N");
      contour->AddArc(centre, end);
    } else if (head == "OE") {
      if (contour == nullptr) continue;
      const bool island = polarity == "I";
      // A piece without an outline was opened by holes and waits for its island. The order hole,
      // island, hole, island gives two pieces, the first with both holes.
      if (shape == nullptr || (island && shape->GetOutline() != nullptr)) {
        shape = new qeNetShape;
        shape->SetLayer(record->nLayerId);
        shape->SetOwner(fill);
        fill->AddShape(shape);
      }
      shape->filled = 1;
      if (island) {
        shape->SetOutline(contour);
      } else {
        shape->AddVoid(contour);
      }
      // The piece owns the polygon now; clearing the pointer keeps the deletes here from reaching
      // it.
      contour = nullptr;
      shape->XUpdateBoundBox();
    }
  }
  // A polygon that never reached its "OE" is dropped with the surface's end.
  delete contour;
  // A single piece shows the fill; several are all drawn and written, the
  // fill bounded by all of them.
  fill->SetMode(fill->GetShapes().GetCount() > 1 ? kEveryPieceFill : qeNetFill::MODE_FIRST_SHAPE);
  fill->SetLayer(record->nLayerId);
  fill->XUpdateBoundBox();
  StoreFeature(record, index, "S", nullptr);
  // A fill already parked under this index is replaced, so it is freed first.
  delete record->mapFill.Lookup(index);
  record->mapFill.SetAt(index, fill);
  return line;
}

// Takes over the shape, which may be null. With three entries held, storing index 5 first adds
// empty entries 3 and 4.
void qePcbParserODBView::StoreFeature(qePcbTransUtilODB* record, int32_t index, const char* type,
                                      qePcbShape* shape) {
  // The record's vectors run in step with the feature index.
  while (record->vecFeatureType.GetCount() < index) {
    record->vecFeatureType.Add(qeString(""));
    record->vecFeatureShape.Add(nullptr);
  }
  if (index < record->vecFeatureType.GetCount()) {
    record->vecFeatureType.GetAt(index) = type;
    // The new shape replaces the old one, which the record still owned.
    delete record->vecFeatureShape.GetAt(index);
    record->vecFeatureShape.GetAt(index) = shape;
    return;
  }
  record->vecFeatureType.Add(qeString(type));
  record->vecFeatureShape.Add(shape);
}

}  // namespace qeLibrary
