// ODB++ standard symbols: the name classifier, the basic families built as
// sized shapes, the families built as outlines (rounded and chamfered
// rectangles, donuts, butterflies, half oval, thermals) and the prototype
// cache that hands out deep copies.
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "formats/manufacturing/qeOdbVocabulary.h"
#include "formats/manufacturing/qePcbParserODB.h"
#include "foundation/qeMsg.h"
#include "geometry/qeTransform.h"
#include "geometry/qeUnits.h"
#include "model/qePcbGraphicShape.h"
#include "platform/files.h"

namespace qeLibrary {

namespace {

bool Has(const qeString& text, const char* needle) { return text.FindIndex(needle) >= 0; }

// Parameters of a name split at "x"; slots past the count read as empty.
struct Params {
  qeContainerVector<qeString> tokens;
  int32_t count = 0;
  explicit Params(const qeString& rest) { count = qePcbParserODB::SplitLineInto(rest, "x", tokens); }
  double Number(int32_t i) const { return i < count ? tokens.GetAt(i).ToDouble() : 0.0; }
  int Integer(int32_t i) const { return i < count ? tokens.GetAt(i).ToInt() : 0; }
  // A number whose token may carry a leading "r" (the radius of a donut).
  double Radius(int32_t i) const {
    if (i >= count) return 0.0;
    const qeString& t = tokens.GetAt(i);
    if (t.GetLength() > 0 && t.GetAt(0) == 'r') return qeString(t.GetText() + 1).ToDouble();
    return t.ToDouble();
  }
};

// Shortest round-trip text of a number, whatever the user's locale.
std::string NumberText(double value) {
  char buffer[64];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, r.ptr);
}

void AddCircle(qePolygon* polygon, double radius) {
  polygon->AddPointXY(radius, 0, true);
  polygon->AddPoint(qePoint(0, 0, 0, -radius), true);
  polygon->AddPointXY(radius, 0, true);
}

// Axis rectangle of half sizes hx, hy, walked from (-hx, -hy) in the order
// the family needs: counter-clockwise (right first) or clockwise (up first).
qePolygon* NewRectangle(double hx, double hy, bool upFirst) {
  auto* p = new qePolygon;
  p->AddPointXY(-hx, -hy, true);
  if (upFirst) {
    p->AddPointXY(-hx, hy, true);
    p->AddPointXY(hx, hy, true);
    p->AddPointXY(hx, -hy, true);
  } else {
    p->AddPointXY(hx, -hy, true);
    p->AddPointXY(hx, hy, true);
    p->AddPointXY(-hx, hy, true);
  }
  p->AddPointXY(-hx, -hy, true);
  return p;
}

// The outline qeGfxShape builds for a sized kind about the origin.
qePolygon* NewKindOutline(int32_t kind, double w, double h) {
  qeGfxShape shape;
  shape.kind = kind;
  shape.size = qeSize(w, h);
  auto* p = new qePolygon;
  shape.BuildOutline(p, nullptr);
  return p;
}

// Whether the corner value selects a set of corners: distinct digits 1 to 4.
bool ValidCorners(int corners) {
  if (corners <= 0) return false;
  bool seen[5] = {false, false, false, false, false};
  for (int v = corners; v > 0; v /= 10) {
    const int d = v % 10;
    if (d < 1 || d > 4 || seen[d]) return false;
    seen[d] = true;
  }
  return true;
}

void SetSizedKind(qeGfxShape& shape, int32_t kind) { shape.kind = (shape.kind & 0xFF) | kind; }

}  // namespace

qePcbShape* qePcbParserODB::CopySymbolShape(const qePcbShape& source) {
  qePcbShape* copy = source.Clone();
  for (auto it = source.GetIterator(); it.GetNode() != nullptr; it++) {
    const auto* child = dynamic_cast<const qePcbShape*>(it.GetNode()->value);
    if (child != nullptr) copy->AddChild(CopySymbolShape(*child));
  }
  return copy;
}

// ------------------------------------------------------------------ entry

qePcbShape* qePcbParserODB::MakeSymbolShape(const qeString& name, const qeString& letter, double factor) {
  if (name.IsEmpty()) return nullptr;
  const uint32_t code = ClassifySymbolName(name);
  double unitScale = factor;
  if (!letter.IsEmpty()) {
    const int32_t unit = UnitFromLetter(letter);
    if (unit >= 0) unitScale = qeGetUnitFactor(unit, nBoardUnit);
  }
  const double s = dSymbolFactor * unitScale;

  switch (code) {
    case QE_SHAPE_CIRCLE:
    case QE_SHAPE_RECT:
    case QE_SHAPE_OBLONG:
    case QE_SHAPE_OCTAGON:
    case QE_SHAPE_DIAMOND:
    case QE_SHAPE_TRIANGLE: {
      auto* shape = new qePcbShape;
      SetSizedKind(*shape, static_cast<int32_t>(code));
      if (code == QE_SHAPE_CIRCLE || (code == QE_SHAPE_RECT && Has(name, "s"))) {
        qeString rest(name);
        rest.RemoveAll(code == QE_SHAPE_CIRCLE ? 'r' : 's');
        const double d = rest.ToDouble() * s;
        shape->size = qeSize(d, d);
      } else {
        // The corner size of an octagon name is not used.
        const char* prefix = code == QE_SHAPE_RECT      ? "rect"
                             : code == QE_SHAPE_OBLONG  ? "oval"
                             : code == QE_SHAPE_OCTAGON ? "oct"
                             : code == QE_SHAPE_DIAMOND ? "di"
                                                        : "tri";
        qeString rest(name);
        rest.RemoveAll(prefix);
        const Params p(rest);
        shape->size = p.count < 2 ? qeSize(s, s) : qeSize(p.Number(0) * s, p.Number(1) * s);
      }
      shape->UpdateOutline();
      return shape;
    }
    default:
      break;
  }

  // A user symbol does not depend on the scale: its file gives its units.
  qeString key(name);
  if (code != 0 && code != QE_SHAPE_HEXAGON) {
    key += '\x01';
    key += NumberText(s).c_str();
  }
  qePcbShape* prototype = mapSymbolShape.Lookup(key);
  if (prototype == nullptr) {
    prototype = BuildSymbolFamily(code, name, s);
    if (prototype == nullptr) return nullptr;
    mapSymbolShape.SetAt(key, prototype);
  }
  return CopySymbolShape(*prototype);
}

// ------------------------------------------------------------- classifier

bool qePcbParserODB::IsSafeSymbolName(const qeString& name) const {
  const char* text = name;
  const bool safe = std::strcmp(text, ".") != 0 && std::strcmp(text, "..") != 0 && std::strpbrk(text, "/\\") == nullptr;
  if (!safe && !mapWarnedName.Contains(name)) {
    mapWarnedName.SetAt(name, true);
    qeMsgReport(QE_LEVEL_WARNING, "QEMSG_PCBPARSER_INCOMPLETE_S",
                qeMsgFormat("%s (a symbol name that is not a plain name)", text).GetText());
  }
  return safe;
}

bool qePcbParserODB::HasUserSymbol(const qeString& name) {
  if (!bSymbolsListed || strListedFolder != strJobFolder) {
    mapUserSymbol.RemoveAll();
    strListedFolder = strJobFolder;
    bSymbolsListed = true;
    const std::string folder = ResolveJobPath(qeString("symbols"));
    ++nSymbolLookups;
    for (const plat::FolderEntry& e : plat::ListFolder(folder)) {
      if (!e.folder) continue;
      const std::string inner = folder + "/" + e.name;
      ++nSymbolLookups;
      if (plat::FindNoCase(inner, "features").empty() && plat::FindNoCase(inner, "features.Z").empty()) continue;
      qeString lower(e.name.c_str());
      mapUserSymbol.SetAt(lower.MakeLower(), true);
    }
  }
  if (mapUserSymbol.GetCount() == 0) return false;
  qeString lower(name);
  return mapUserSymbol.Contains(lower.MakeLower());
}

uint32_t qePcbParserODB::ClassifySymbolName(const qeString& name) {
  if (name.IsEmpty() || !IsSafeSymbolName(name)) return 0;
  if (HasUserSymbol(name)) return 0;
  switch (name.GetAt(0)) {
    case 'b':
      if (Has(name, "bfr")) return ODB_SYM_BUTTERFLY_ROUND;
      if (Has(name, "bfs")) return ODB_SYM_BUTTERFLY_SQUARE;
      return 0;
    case 'd':
      if (Has(name, "di")) return QE_SHAPE_DIAMOND;
      if (Has(name, "donut_rc")) return ODB_SYM_DONUT_RECT;
      if (Has(name, "donut_r")) return ODB_SYM_DONUT_ROUND;
      if (Has(name, "donut_sr")) return ODB_SYM_DONUT_SQUARE_ROUND;
      if (Has(name, "donut_s")) return ODB_SYM_DONUT_SQUARE;
      if (Has(name, "donut_o")) return ODB_SYM_DONUT_OVAL;
      return 0;
    case 'h':
      return Has(name, "hex") ? QE_SHAPE_HEXAGON : 0;
    case 'o':
      if (Has(name, "oval_h")) return ODB_SYM_HALF_OVAL;
      if (Has(name, "oval")) return QE_SHAPE_OBLONG;
      if (Has(name, "oct")) return QE_SHAPE_OCTAGON;
      return 0;
    case 'r': {
      if (Has(name, "rect")) {
        qeString blanked(name);
        blanked.Replace("rect", " ");
        if (Has(blanked, "xr")) return ODB_SYM_ROUND_RECT;
        if (Has(blanked, "xc")) return ODB_SYM_CHAMFER_RECT;
        return QE_SHAPE_RECT;
      }
      if (Has(name, "rc_th")) return ODB_SYM_THERMAL_RECT;
      qeString rest(name);
      rest.RemoveAll('r');
      return rest.ToDouble() != 0.0 ? QE_SHAPE_CIRCLE : 0;
    }
    case 's': {
      if (Has(name, "s_th")) return ODB_SYM_THERMAL_SQUARE;
      if (Has(name, "sr_ths")) return ODB_SYM_THERMAL_SQUARE_ROUND;
      qeString rest(name);
      rest.RemoveAll('s');
      return rest.IsNumber() ? QE_SHAPE_RECT : 0;
    }
    case 't':
      if (Has(name, "ths")) return ODB_SYM_THERMAL_ROUND;
      if (Has(name, "tri")) return QE_SHAPE_TRIANGLE;
      return 0;
    default:
      return 0;
  }
}

// ---------------------------------------------------------------- families

qePcbShape* qePcbParserODB::BuildRoundedRect(const qeString& name, double s, bool chamfer) {
  const char* mark = chamfer ? "xc" : "xr";
  if (!Has(name, mark)) {
    qeMsgReport(QE_LEVEL_WARNING, "QEMSG_PCBPARSER_UNKNOWNTOKEN_S", chamfer ? "Chamf Rect Symbol" : "Round Rect");
    return nullptr;
  }
  qeString rest(name);
  rest.Replace(mark, "x");
  rest.RemoveAll("rect");
  const Params p(rest);
  const double W = p.Number(0) / 2 * s;
  const double H = p.Number(1) / 2 * s;
  const double R = p.Number(2) * s;
  bool sel[5] = {false, true, true, true, true};
  bool valid = true;
  if (p.count == 4) {
    const int corners = p.Integer(3);
    valid = ValidCorners(corners);
    for (int c = 1; c <= 4; ++c) sel[c] = false;
    for (int v = corners; valid && v > 0; v /= 10) sel[v % 10] = true;
  }
  auto* outline = new qePolygon;
  if (valid) {
    // Clockwise from the top edge at the top-left corner.
    const qePoint start(sel[2] ? R - W : -W, H, 0, 0);
    outline->AddPoint(start, true);
    auto corner = [&](bool on, double ax, double ay, double cx, double cy, double bx, double by, double px,
                      double py) {
      if (!on) {
        outline->AddPointXY(px, py, true);
      } else if (chamfer) {
        outline->AddPointXY(ax, ay, true);
        outline->AddPointXY(bx, by, true);
      } else {
        outline->AddPointXY(ax, ay, true);
        outline->AddPoint(qePoint(cx, cy, 0, -R), true);
        outline->AddPointXY(bx, by, true);
      }
    };
    corner(sel[1], W - R, H, W - R, H - R, W, H - R, W, H);
    corner(sel[4], W, R - H, W - R, R - H, W - R, -H, W, -H);
    corner(sel[3], R - W, -H, R - W, R - H, -W, R - H, -W, -H);
    if (sel[2]) {
      outline->AddPointXY(-W, H - R, true);
      if (!chamfer) outline->AddPoint(qePoint(R - W, H - R, 0, -R), true);
    }
    outline->AddPoint(start, true);
  }
  auto* shape = new qePcbShape;
  shape->SetOutline(outline);
  return shape;
}

qePcbShape* qePcbParserODB::BuildSquareDonut(const qeString& name, double s, bool rectangular) {
  qeString rest(name);
  rest.RemoveAll(rectangular ? "donut_rc" : "donut_s");
  const Params p(rest);
  auto* shape = new qePcbShape;
  if (!rectangular && p.count == 2) {
    shape->SetOutline(NewRectangle(p.Number(0) / 2 * s, p.Number(0) / 2 * s, true));
    shape->AddVoid(NewRectangle(p.Number(1) / 2 * s, p.Number(1) / 2 * s, true));
    return shape;
  }
  if (rectangular && p.count == 3) {
    const double HW = p.Number(0) / 2 * s, HH = p.Number(1) / 2 * s, L = p.Number(2) * s;
    shape->SetOutline(NewRectangle(HW, HH, false));
    shape->AddVoid(NewRectangle(HW - L, HH - L, false));
    return shape;
  }
  // Rounded corners: two rounded rectangles from generated names, whose
  // numbers are the unscaled parameters.
  double ow, oh, iw, ih, rad;
  int corners;
  bool withCorners;
  if (rectangular) {
    ow = p.Number(0);
    oh = p.Number(1);
    iw = ow - 2 * p.Number(2);
    ih = oh - 2 * p.Number(2);
    rad = p.Radius(3);
    corners = p.Integer(4);
    withCorners = p.count != 4;
  } else {
    ow = oh = p.Number(0);
    iw = ih = p.Number(1);
    rad = p.Radius(2);
    corners = p.Integer(3);
    withCorners = p.count != 3;
  }
  auto nameOf = [&](double w, double h) {
    std::string n = "rect" + NumberText(w) + "x" + NumberText(h) + "xr" + NumberText(rad);
    if (withCorners) n += "x" + std::to_string(corners);
    return qeString(n.c_str());
  };
  qePcbShape* outer = BuildRoundedRect(nameOf(ow, oh), s, false);
  qePcbShape* inner = BuildRoundedRect(nameOf(iw, ih), s, false);
  if (outer != nullptr && outer->GetOutline() != nullptr) shape->SetOutline(outer->GetOutline()->Clone());
  if (inner != nullptr && inner->GetOutline() != nullptr) shape->AddVoid(inner->GetOutline()->Clone());
  delete outer;
  delete inner;
  return shape;
}

qePcbShape* qePcbParserODB::BuildThermal(const qeString& name, double s) {
  qeString rest(name);
  for (const char* prefix : {"s_ths", "s_tho", "sr_ths", "rc_ths", "rc_tho", "o_ths", "s_th", "rc_th", "ths"}) {
    if (Has(rest, prefix)) {
      rest.RemoveAll(prefix);
      break;
    }
  }
  const Params p(rest);
  const double RO = p.Number(0) / 2 * s;
  const double RI = p.Number(1) / 2 * s;
  const double RM = (RO + RI) / 2;
  auto* shape = new qePcbShape;
  qePoint from(RM, 0);
  qePoint to(RM, 0);
  qeRotatePoint(from, 22.5);
  qeRotatePoint(to, -22.5);
  for (int k = 0; k < 4; ++k) {
    auto* path = new qePolygon;
    path->AddPoint(qePoint(from.x, from.y, 0, 0), true);
    path->AddPoint(qePoint(0, 0, 0, -RM), true);
    path->AddPoint(qePoint(to.x, to.y, 0, 0), true);
    if (k > 0) qeRotatePolygon(path, 90.0 * k);
    auto* arc = new qePcbShape;
    arc->SetOutline(path);
    arc->width = RO - RI;
    // The ring piece is the stroke along the open arc path.
    arc->filled = 0;
    shape->AddChild(arc);
  }
  return shape;
}

qePcbShape* qePcbParserODB::BuildSymbolFamily(uint32_t code, const qeString& name, double s) {
  auto withOutline = [](qePolygon* outline, qePolygon* hole) {
    auto* shape = new qePcbShape;
    shape->SetOutline(outline);
    if (hole != nullptr) shape->AddVoid(hole);
    return shape;
  };
  auto params = [&name](const char* prefix) {
    qeString rest(name);
    rest.RemoveAll(prefix);
    return Params(rest);
  };
  switch (code) {
    case ODB_SYM_ROUND_RECT:
      return BuildRoundedRect(name, s, false);
    case ODB_SYM_CHAMFER_RECT:
      return BuildRoundedRect(name, s, true);
    case ODB_SYM_DONUT_ROUND: {
      const Params p = params("donut_r");
      auto* outer = new qePolygon;
      auto* inner = new qePolygon;
      AddCircle(outer, p.Number(0) / 2 * s);
      AddCircle(inner, p.Number(1) / 2 * s);
      return withOutline(outer, inner);
    }
    case ODB_SYM_DONUT_SQUARE:
      return BuildSquareDonut(name, s, false);
    case ODB_SYM_DONUT_RECT:
      return BuildSquareDonut(name, s, true);
    case ODB_SYM_DONUT_SQUARE_ROUND: {
      const Params p = params("donut_sr");
      auto* inner = new qePolygon;
      AddCircle(inner, p.Number(1) / 2 * s);
      return withOutline(NewRectangle(p.Number(0) / 2 * s, p.Number(0) / 2 * s, false), inner);
    }
    case ODB_SYM_DONUT_OVAL: {
      const Params p = params("donut_o");
      const double OW = p.Number(0) * s, OH = p.Number(1) * s, L = p.Number(2) * s;
      return withOutline(NewKindOutline(QE_SHAPE_OBLONG, OW, OH),
                         NewKindOutline(QE_SHAPE_OBLONG, OW - 2 * L, OH - 2 * L));
    }
    case ODB_SYM_BUTTERFLY_ROUND:
    case ODB_SYM_BUTTERFLY_SQUARE: {
      const bool round = code == ODB_SYM_BUTTERFLY_ROUND;
      if (name.IsEmpty()) {
        qeMsgReport(QE_LEVEL_ERROR, "QEMSG_PCBPARSER_UNKNOWNTOKEN_S",
                    round ? "Butterfly Symbol" : "Square Butterfly Symbol");
        return nullptr;
      }
      qeString rest(name);
      rest.RemoveAll(round ? "bfr" : "bfs");
      const double a = rest.ToDouble() / 2 * s;
      auto* p = new qePolygon;
      if (round) {
        // Upper-left and lower-right quarter discs joined at the centre.
        p->AddPointXY(-a, 0, true);
        p->AddPoint(qePoint(0, 0, 0, -a), true);
        p->AddPointXY(0, a, true);
        p->AddPointXY(0, 0, true);
        p->AddPointXY(a, 0, true);
        p->AddPoint(qePoint(0, 0, 0, -a), true);
        p->AddPointXY(0, -a, true);
        p->AddPointXY(0, 0, true);
      } else {
        const double pts[][2] = {{-a, a}, {0, a}, {0, 0}, {a, 0}, {a, -a}, {0, -a}, {0, 0}, {-a, 0}, {-a, a}};
        for (const auto& v : pts) p->AddPointXY(v[0], v[1], true);
      }
      return withOutline(p, nullptr);
    }
    case ODB_SYM_HALF_OVAL: {
      const Params p = params("oval_h");
      const double W = p.Number(0) / 2 * s, H = p.Number(1) / 2 * s;
      auto* o = new qePolygon;
      o->AddPointXY(-W, H, true);
      o->AddPointXY(W - H, H, true);
      o->AddPoint(qePoint(W - H, 0, 0, -H), true);
      o->AddPointXY(W - H, -H, true);
      o->AddPointXY(-W, -H, true);
      o->AddPointXY(-W, H, true);
      return withOutline(o, nullptr);
    }
    case ODB_SYM_THERMAL_RECT:
    case ODB_SYM_THERMAL_ROUND:
    case ODB_SYM_THERMAL_SQUARE:
    case ODB_SYM_THERMAL_SQUARE_ROUND:
      return BuildThermal(name, s);
    case 0:
    case QE_SHAPE_HEXAGON:
      return ReadUserSymbol(name);
    default:
      return nullptr;
  }
}

}  // namespace qeLibrary
