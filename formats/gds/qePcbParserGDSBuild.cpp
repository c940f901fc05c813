// The GDSII reader's element builders: the records of one element are
// gathered and the element is built into its structure at ENDEL, so an
// element whose records are missing or out of order is dropped whole.
#include <cmath>
#include <string>
#include <vector>

#include "formats/gds/qePcbParserGDS.h"
#include "foundation/qeMsg.h"
#include "geometry/qeGfxLabel.h"
#include "geometry/qePolygon.h"
#include "model/qeInstComp.h"
#include "model/qeLibBoard.h"
#include "model/qeLibComp.h"
#include "model/qeMgrLayer.h"
#include "model/qeMgrPcbLib.h"
#include "model/qePcbGraphicLabel.h"
#include "model/qePcbGraphicShape.h"
#include "model/qePcbLayer.h"

namespace qeLibrary {

namespace {

// Record types of elements and their properties.
enum : uint8_t {
  kBGNSTR = 0x05,
  kSTRNAME = 0x06,
  kENDSTR = 0x07,
  kBOUNDARY = 0x08,
  kPATH = 0x09,
  kSREF = 0x0A,
  kAREF = 0x0B,
  kTEXT = 0x0C,
  kLAYER = 0x0D,
  kDATATYPE = 0x0E,
  kWIDTH = 0x0F,
  kXY = 0x10,
  kENDEL = 0x11,
  kSNAME = 0x12,
  kCOLROW = 0x13,
  kNODE = 0x15,
  kTEXTTYPE = 0x16,
  kPRESENTATION = 0x17,
  kSTRING = 0x19,
  kSTRANS = 0x1A,
  kMAG = 0x1B,
  kANGLE = 0x1C,
  kPATHTYPE = 0x21,
  kBOX = 0x2D,
  kBGNEXTN = 0x30,
  kENDEXTN = 0x31,
};

// The first 16 bits of a flag word, whether written as a bit array or as a
// two-byte integer.
uint16_t FlagWord(int32_t dataType, const uint8_t* data, int32_t size) {
  if ((dataType != 1 && dataType != 2) || size < 2) return 0;
  return static_cast<uint16_t>((data[0] << 8) | data[1]);
}

constexpr uint16_t kReflection = 0x8000;

}  // namespace

void qePcbParserGDS::XBeginElement(int32_t kind) {
  if (m_elementKind != kNone) XEndElement();  // the element before lacked its ENDEL
  m_element.Restart(kind);
  m_elementKind = kind;
}

void qePcbParserGDS::XProperty(int32_t recordType, int32_t dataType, const uint8_t* data, int32_t size) {
  stELEMENT_GDS& e = m_element;
  const int32_t first = m_firstInteger;
  switch (recordType) {
    case kBGNSTR:
      XBeginElement(kStructure);
      m_currentStructure = nullptr;
      break;
    case kSTRNAME:
      if (m_elementKind == kStructure && !m_string.empty()) m_currentStructure = XFindOrAddStructure(m_string);
      break;
    case kENDSTR:
      XBeginElement(kEndStructure);
      m_elementKind = kNone;
      if (m_currentStructure != nullptr) m_currentStructure->TrimChildren();
      m_currentStructure = nullptr;
      break;
    case kBOUNDARY:
      XBeginElement(kBoundary);
      break;
    case kPATH:
      XBeginElement(kPath);
      break;
    case kSREF:
      XBeginElement(kStructRef);
      break;
    case kAREF:
      XBeginElement(kArrayRef);
      break;
    case kTEXT:
      XBeginElement(kText);
      break;
    case kBOX:
    case kNODE:
      XBeginElement(kOther);
      break;
    case kENDEL:
      XEndElement();
      break;
    case kLAYER:
      if (m_integerCount > 0) {
        e.layer = first;
        e.hasLayer = true;
      }
      break;
    case kDATATYPE:
    case kTEXTTYPE:
      // DATATYPE belongs to boundaries and paths, TEXTTYPE to texts.
      if (m_integerCount > 0 && (recordType == kTEXTTYPE) == (m_elementKind == kText)) {
        e.type = first;
        e.hasType = true;
      }
      break;
    case kWIDTH:
      // A negative width is an absolute one (not scaled by a reference).
      if (m_integerCount > 0) e.width = XDbLength(std::fabs(static_cast<double>(first)));
      break;
    case kXY:
      // Into the element's room, kept from element to element.
      if (dataType == 3) e.xy.assign(m_integers.data(), m_integers.data() + m_integerCount);
      break;
    case kSNAME:
      if ((m_elementKind == kStructRef || m_elementKind == kArrayRef) && !m_string.empty())
        e.target = XReferenceStructure(m_string);
      break;
    case kCOLROW:
      if (m_integerCount >= 2) {
        e.columns = m_integers[0];
        e.rows = m_integers[1];
        e.hasColrow = true;
      }
      break;
    case kPRESENTATION:
      e.presentation = FlagWord(dataType, data, size);
      e.hasPresentation = true;
      break;
    case kSTRANS:
      e.strans = FlagWord(dataType, data, size);
      break;
    case kMAG:
      if (!m_reals.empty()) {
        e.mag = m_reals[0];
        e.hasMag = true;
      }
      break;
    case kANGLE:
      if (!m_reals.empty()) {
        e.angle = m_reals[0];
        e.hasAngle = true;
      }
      break;
    case kSTRING:
      e.text = m_string;
      break;
    case kPATHTYPE:
      if (m_integerCount > 0) e.pathType = first;
      break;
    case kBGNEXTN:
      if (m_integerCount > 0) e.beginExtension = XDbLength(first);
      break;
    case kENDEXTN:
      if (m_integerCount > 0) e.endExtension = XDbLength(first);
      break;
    default:
      break;  // HEADER, BGNLIB, LIBNAME, properties ...: no effect
  }
}

void qePcbParserGDS::XEndElement() {
  const int32_t kind = m_elementKind;
  m_elementKind = kNone;
  if (kind != kBoundary && kind != kPath && kind != kText && kind != kStructRef && kind != kArrayRef) return;
  const stELEMENT_GDS& e = m_element;
  if (m_currentStructure == nullptr) {
    ++m_outside;
    return;
  }
  const size_t needed = kind == kArrayRef ? 6 : 2;
  const bool layered = kind == kBoundary || kind == kPath || kind == kText;
  const bool complete = e.xy.size() >= needed && (layered ? e.hasLayer && e.hasType : e.target != nullptr);
  if (!complete) {
    ++m_incomplete;
    return;
  }
  if (layered) {
    const int32_t id = XGetLayerId(e.layer, e.type);
    if (id == 0) {
      ++m_noLayerId;
      return;
    }
    if (kind == kText)
      XNewLabel(e, id);
    else
      XNewShape(e, id);
    XPrepareHeapPages();
    return;
  }
  XAddReference(e, kind == kArrayRef);
}

// "layer_type" of the pair; the id is the conductor-layer count at first
// appearance, or the lowest free id when that one is taken. When 2..4093
// are all taken, the pair gets 0 and its elements are dropped.
int32_t qePcbParserGDS::XGetLayerId(int32_t layer, int32_t type) {
  // Both numbers whole: four-byte LAYER or DATATYPE records may exceed 16 bits.
  const uint64_t key = (uint64_t{static_cast<uint32_t>(layer)} << 32) | static_cast<uint32_t>(type);
  // A recent answer saves the lookup.
  LayerMemo& memo = m_layerMemo[(static_cast<uint32_t>(layer) * 7u + static_cast<uint32_t>(type)) % m_layerMemo.size()];
  if (memo.valid && memo.key == key) return memo.id;
  const auto cached = m_layerIds.find(key);
  if (cached != m_layerIds.end()) {
    memo = {key, cached->second, true};
    return cached->second;
  }
  const std::string name = std::to_string(layer) + "_" + std::to_string(type);
  const qeString layerName(name.c_str());
  int32_t id = static_cast<int32_t>(pMgrLayer->GetLayerIdByName(layerName));
  if (id == static_cast<int32_t>(qeMgrLayer::kNoLayer)) {
    id = pMgrLayer->GetConductorLayerCount();
    if (id < kFirstFreeLayer || id > kLastFreeLayer || pMgrLayer->FindLayer(id) != nullptr) {
      id = 0;
      for (int32_t free = kFirstFreeLayer; free <= kLastFreeLayer; ++free)
        if (pMgrLayer->FindLayer(free) == nullptr) {
          id = free;
          break;
        }
    }
    if (id == 0) {
      qeMsgReport(QE_LEVEL_WARNING | QE_REPORT_TRANSCRIPT, "QEMSG_GDS_NOLAYERID_SS", m_name.c_str(), name.c_str());
    } else {
      auto* pcbLayer = new qePcbLayer(pBoard);
      pcbLayer->SetName(layerName);
      pcbLayer->SetLayer(id);
      pMgrLayer->AddLayer(pcbLayer);
    }
  }
  m_layerIds.emplace(key, id);
  return id;
}

// How far a path's ends reach past its first and last point: half the
// width for square ends (type 2), the given extensions for type 4; flush
// ends (type 0) and round ends (type 1, a half circle drawn about the end
// point) reach nowhere.
void PathExtensions(const stELEMENT_GDS& e, double& begin, double& end) {
  begin = end = 0;
  if (e.pathType == 2) begin = end = e.width / 2;
  if (e.pathType == 4) {
    begin = e.beginExtension;
    end = e.endExtension;
  }
}

// Moves the end point `at` away from its neighbour by `by` along their line.
void Extend(std::vector<qePoint>& points, size_t at, size_t neighbour, double by) {
  const double dx = points[at].x - points[neighbour].x, dy = points[at].y - points[neighbour].y;
  const double length = std::hypot(dx, dy);
  if (!(length > 0) || by == 0) return;
  points[at].x += dx / length * by;
  points[at].y += dy / length * by;
}

void qePcbParserGDS::XNewShape(const stELEMENT_GDS& e, int32_t layerId) {
  auto* shape = new qePcbShape();
  shape->SetLayer(layerId);
  std::vector<qePoint>& points = m_points;  // reused from element to element
  points.clear();
  for (size_t i = 0; i + 1 < e.xy.size(); i += 2) points.emplace_back(XDbLength(e.xy[i]), XDbLength(e.xy[i + 1]));
  if (e.kind == kPath && points.size() >= 2) {
    double begin = 0, end = 0;
    PathExtensions(e, begin, end);
    // A neighbour at the same place gives no direction: the next one does.
    size_t first = 1, last = points.size() - 2;
    while (first + 1 < points.size() && points[first].x == points[0].x && points[first].y == points[0].y) ++first;
    while (last > 0 && points[last].x == points.back().x && points[last].y == points.back().y) --last;
    Extend(points, 0, first, begin);
    Extend(points, points.size() - 1, last, end);
  }
  // The outline and its vertices in one allocation, bounds and all.
  shape->SetOutline(qePolygon::NewWithRun(points.data(), static_cast<int32_t>(points.size())));
  if (e.kind == kPath) {
    shape->filled = 0;
    shape->width = e.width;
    if (e.pathType == 1)
      shape->SetRoundEnds();
    else
      shape->SetFlushEnds();
  }
  m_currentStructure->AddChild(shape);
}

// Texts: stroke width 10 and character size 1000 database units, times
// MAG; PRESENTATION's low nibble gives the vertical (top, middle, bottom)
// and horizontal (left, centre, right) placement.
void qePcbParserGDS::XNewLabel(const stELEMENT_GDS& e, int32_t layerId) {
  auto* label = new qePcbLabel();
  label->SetLayer(layerId);
  label->SetLabelKind(1);
  label->strokeWidth = XDbLength(10);
  const double size = XDbLength((e.hasMag ? e.mag : 1.0) * 1000);
  label->charHeight = label->charWidth = size;
  if (e.hasPresentation) {
    static const int32_t kVertical[] = {QE_JUSTIFY_TOP, QE_JUSTIFY_MIDDLE, QE_JUSTIFY_BOTTOM};
    static const int32_t kHorizontal[] = {QE_JUSTIFY_LEFT, QE_JUSTIFY_CENTRE, QE_JUSTIFY_RIGHT};
    const int32_t n = e.presentation & 0x0F;
    if (n / 4 < 3) label->vJustify = kVertical[n / 4];
    if (n % 4 < 3) label->hJustify = kHorizontal[n % 4];
  }
  label->mirror = (e.strans >> 8) != 0 ? 1 : 0;
  double angle = e.hasAngle ? e.angle : 0;
  if (label->mirror != 0) {
    if (angle == 180)
      angle = 0;
    else if (angle == 0)
      angle = 180;
  }
  label->angle = angle;
  label->position = qePoint(XDbLength(e.xy[0]), XDbLength(e.xy[1]));
  static_cast<qeString&>(*label) = qeString(e.text.c_str());
  label->name = qeString(e.text.c_str());
  m_currentStructure->AddChild(label);  // which strokes it
  // The stroked label's box differs from the one merged into the
  // structure's box when it was added.
  m_boxesToUpdate.insert(m_currentStructure);
}

bool qePcbParserGDS::XComputeArray(const int32_t xy[6], int32_t columns, int32_t rows, double scale, stARRAY_GDS& out) {
  if (columns < 1 || rows < 1 || columns > kMaxArray || rows > kMaxArray) return false;
  // Lattice steps in database units (64-bit differences: no overflow).
  const double ux = (static_cast<double>(xy[2]) - xy[0]) / columns, uy = (static_cast<double>(xy[3]) - xy[1]) / columns;
  const double vx = (static_cast<double>(xy[4]) - xy[0]) / rows, vy = (static_cast<double>(xy[5]) - xy[1]) / rows;
  // The board repeats along its axes: the step nearer to x runs the columns.
  if (std::fabs(ux) >= std::fabs(uy)) {
    out.columns = columns;
    out.rows = rows;
    out.columnPitch = ux * scale;
    out.rowPitch = vy * scale;
  } else {
    out.columns = rows;
    out.rows = columns;
    out.columnPitch = vx * scale;
    out.rowPitch = uy * scale;
  }
  return true;
}

// A reflected reference mirrors about the x axis before it turns; the
// board mirrors about the y axis, which is the same after a further half
// turn, hence the angle minus 180.
void qePcbParserGDS::XAddReference(const stELEMENT_GDS& e, bool array) {
  const double x0 = XDbLength(e.xy[0]), y0 = XDbLength(e.xy[1]);
  if (!array) {
    XPlaceReference(e, x0, y0, stARRAY_GDS());
    return;
  }
  int32_t points[6];
  for (int i = 0; i < 6; ++i) points[i] = e.xy[static_cast<size_t>(i)];
  stARRAY_GDS lattice;
  if (!XComputeArray(points, e.columns, e.rows, m_dbScale, lattice)) {
    ++m_badArrays;
    return;
  }
  // The board repeats arrays along its axes only. A lattice whose steps
  // leave the axes is placed as several references: one axis-parallel row
  // (or column) per step of the other vector, or one reference per element
  // when neither step is parallel to an axis.
  const double cols = e.columns, rows = e.rows;
  const double ux = (static_cast<double>(points[2]) - points[0]) / cols * m_dbScale;
  const double uy = (static_cast<double>(points[3]) - points[1]) / cols * m_dbScale;
  const double vx = (static_cast<double>(points[4]) - points[0]) / rows * m_dbScale;
  const double vy = (static_cast<double>(points[5]) - points[1]) / rows * m_dbScale;
  auto onAxis = [](double a, double b) { return a == 0 || b == 0; };
  if ((e.columns == 1 && e.rows == 1) || (uy == 0 && vx == 0) || (ux == 0 && vy == 0)) {
    if (uy == 0 && vx == 0) {
      lattice = {e.columns, e.rows, ux, vy};
    } else if (ux == 0 && vy == 0) {
      lattice = {e.rows, e.columns, vx, uy};
    }
    XPlaceReference(e, x0, y0, lattice);
    return;
  }
  // The pieces are charged to the file's allowance, so that a small file
  // of many such arrays cannot place references without end.
  const int64_t pieces = onAxis(ux, uy)   ? e.rows
                         : onAxis(vx, vy) ? e.columns
                                          : static_cast<int64_t>(e.columns) * e.rows;
  if (pieces > kMaxSplitReferences || pieces > m_splitAllowance) {
    // Too many pieces: the lattice is kept along the axes as before.
    XPlaceReference(e, x0, y0, lattice);
    return;
  }
  m_splitAllowance -= pieces;
  // An array of `count` elements stepping (sx, sy) along an axis, placed
  // `repeats` times, moved by (tx, ty) each time.
  auto placeLines = [&](int32_t count, double sx, double sy, int32_t repeats, double tx, double ty) {
    stARRAY_GDS line;
    line.columns = sy == 0 ? count : 1;
    line.rows = sy == 0 ? 1 : count;
    line.columnPitch = sx;
    line.rowPitch = sy;
    for (int32_t k = 0; k < repeats; ++k) XPlaceReference(e, x0 + k * tx, y0 + k * ty, line);
  };
  if (onAxis(ux, uy)) {
    placeLines(e.columns, ux, uy, e.rows, vx, vy);  // each row, moved by the row step
  } else if (onAxis(vx, vy)) {
    placeLines(e.rows, vx, vy, e.columns, ux, uy);  // each column, moved by the column step
  } else {
    for (int32_t r = 0; r < e.rows; ++r)
      for (int32_t c = 0; c < e.columns; ++c)
        XPlaceReference(e, x0 + c * ux + r * vx, y0 + c * uy + r * vy, stARRAY_GDS());
  }
}

void qePcbParserGDS::XPlaceReference(const stELEMENT_GDS& e, double x, double y, const stARRAY_GDS& lattice) {
  const bool reflected = (e.strans & kReflection) != 0;
  auto* inst = new qeInstCompGDS();
  const qeString name = e.target->GetName();
  inst->SetGeometryName(name);
  inst->SetRefDes(name);
  inst->SetLibItem(e.target);
  // The places of an array's pieces add steps to the origin.
  inst->SetX(XLength(x));
  inst->SetY(XLength(y));
  inst->SetArray(lattice.columns, lattice.rows, XLength(lattice.columnPitch), XLength(lattice.rowPitch));
  inst->SetMirror(reflected);
  inst->SetScale(e.hasMag ? e.mag : 1.0);
  inst->SetAngle(reflected ? e.angle - 180 : e.angle);
  m_currentStructure->AddChild(inst);
  m_references[m_currentStructure].push_back(inst);
  m_boxesToUpdate.insert(m_currentStructure);
}

double qePcbParserGDS::XLength(double value) const { return PhysicalLength(value, pBoard->GetUnit()); }

qeLibComp* qePcbParserGDS::XReferenceStructure(const std::string& name) { return XFindOrAddStructure(name); }

// Structure names are exact; the library manager finds names in any letter
// case, so a name that differs from an earlier one only in case is kept
// under a suffixed name rather than left out of the library.
qeLibComp* qePcbParserGDS::XFindOrAddStructure(const std::string& name) {
  const auto found = m_byName.find(name);
  if (found != m_byName.end()) return found->second;
  auto* structure = new qeLibComp();
  structure->SetDesignKind(QE_KIND_GDS);
  structure->SetUnit(pBoard->GetUnit());
  std::string libName = name;
  for (int32_t n = 2; pMgrPcbLib->FindComp(qeString(libName.c_str())) != nullptr; ++n)
    libName = name + "#" + std::to_string(n);
  if (libName != name)
    qeMsgReport(QE_LEVEL_WARNING | QE_REPORT_TRANSCRIPT, "QEMSG_GDS_NAMECLASH_SSS", m_name.c_str(), name.c_str(),
                libName.c_str());
  structure->SetName(qeString(libName.c_str()));
  pMgrPcbLib->AddComp(structure);
  m_structures.push_back(structure);
  m_byName.emplace(name, structure);
  return structure;
}

}  // namespace qeLibrary
