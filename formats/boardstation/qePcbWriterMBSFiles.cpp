// The technology, components, traces and nets files of the BoardStation
// writer, and the numbering of thermal-tie types.
#include <algorithm>
#include <cmath>
#include <memory>

#include "formats/boardstation/qeBoardStationKeywords.h"
#include "formats/boardstation/qeMbsOut.h"
#include "formats/boardstation/qePcbWriterMBS.h"
#include "formats/framework/qeWriterArcs.h"
#include "geometry/qeArcChords.h"
#include "geometry/qePolygon.h"
#include "geometry/qePolygonOps.h"
#include "geometry/qeTransform.h"
#include "geometry/qeUnits.h"
#include "model/qeCadPart.h"
#include "model/qeInstComp.h"
#include "model/qeInstPad.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeLibPad.h"
#include "model/qeLibStack.h"
#include "model/qeMgrLayer.h"
#include "model/qeMgrPart.h"
#include "model/qeMgrPcbLib.h"
#include "model/qeNetFill.h"
#include "model/qeNetTie.h"
#include "model/qePcbLayer.h"

namespace qeLibrary {

using mbsout::EndLine;
using mbsout::Fixed;
using mbsout::Int;
using mbsout::IntWidth;

namespace {

// Used as an absolute limit, not scaled to the unit at hand. For millimetre values it is 0.4 of a
// written unit (4e-6 * 100000), so two values that match within it differ by less than one unit in
// the file.
constexpr double kTolerance = 4e-6;
// Layer id that WriteFillAsWire replaces with the conductor layer count, because its SEG lines
// need a layer number. On a board with four conductor layers, a fill on 4094 is written on layer
// 4.
constexpr int32_t kBottom = 4094;

// "x y layer" in whole output units, as guides and segments carry them.
void AppendPointOnLayer(std::string& out, double x, double y, int32_t layer) {
  Fixed(out, x, 0);
  out += ' ';
  Fixed(out, y, 0);
  out += ' ';
  Int(out, layer);
}

// One outline vertex line of a fill or cutout, in file units.
void AppendVertex(std::string& out, double x, double y) {
  out += "VER ";
  Fixed(out, x, 0);
  out += ' ';
  Fixed(out, y, 0);
  EndLine(out);
}

std::string Std(const qeString& s) { return std::string(static_cast<const char*>(s)); }

// The last argument is the number of bare "//" lines that follow the text. With 0 only the text
// itself is written, which is how single separator lines are made.
void Comment(std::string& out, const char* text, int slashes) {
  out += text;
  EndLine(out);
  for (int i = 0; i < slashes; ++i) {
    out += "//";
    EndLine(out);
  }
}

}  // namespace

// ---- technology file ------------------------------------------------------------

bool qePcbWriterMBS::WriteTechFile() {
  // The whole file is gathered in one string and handed to WriteOutput at the end, whose result is
  // the method's result. The rule tables in store are only read here, so they must be filled
  // before the call. Headings are written even when no rule follows them.
  std::string out;
  Comment(out, "$set_transcript_mode(@bottom);", 1);
  Comment(out, "//  BOARD STATION RELEASE 8.0 TECHNOLOGY FILE FORMAT 1.1", 1);
  Comment(out, "//  Board Technology", 1);
  Comment(out, "$$define_technology( \"PCB\");", 1);
  Comment(out, "//  Trace Endcode Type", 1);
  Comment(out, "$$set_endcode( @Round );", 1);
  Comment(out, "//  Board Rule", 1);
  Comment(out, "$$define_rule_board( @DOUBLE); ", 1);
  Comment(out, "//  Physical Layers", 1);
  for (const stPHYLAY_MBS& p : store.physicalLayers) {
    out += "$$define_physical_layer(";
    IntWidth(out, p.number, 4);
    for (const std::string& w : p.words) out += ", \"" + w + "\"";
    out += ");";
    EndLine(out);
  }
  Comment(out, "//", 0);
  Comment(out, "//  Materials ", 2);
  Comment(out, "//  Pad Rules", 1);
  for (const stPINRULE_MBS& r : store.pinRules) {
    out += "$$define_rule_pin(\"" + r.padstack + "\", \"" + r.fromLayer + "\", \"" + r.toLayer + "\"";
    // Two outcomes only: each side value other than eOptTop is written as @notop.
    out += r.side == static_cast<int32_t>(mbs::eOptTop) ? ", @top" : ", @notop";
    out += ");";
    EndLine(out);
  }
  Comment(out, "//", 0);
  Comment(out, "//  Via Rules", 1);
  for (const stVIARULE_MBS& r : store.viaRules) {
    out += "$$define_rule_via(\"" + r.padstack + "\", \"" + r.fromLayer + "\", \"" + r.toLayer + "\");";
    EndLine(out);
  }
  Comment(out, "//", 0);
  Comment(out, "//  Pad Rules Noconnect", 2);
  Comment(out, "//  Via Rules Underpad", 2);
  Comment(out, "//  Net Rules", 1);
  WriteNetRules(out);
  Comment(out, "//", 0);
  Comment(out, "//  Layer Xsection ", 2);
  Comment(out, "//  Layer Rules", 2);
  Comment(out, "//  HDI Electrical Rules", 2);
  Comment(out, "//  Component Types", 3);
  Comment(out, "//  Component Types Clearances", 3);
  Comment(out, "//  Testpoint Rules", 2);
  Comment(out, "//DFM solder paste mask generation", 1);
  Comment(out, "//  Microvia DRC Via Rules", 2);
  Comment(out, "//  Microvia DRC Layer Rules", 2);
  Comment(out, "//  Microvia DRC Rules", 1);
  return WriteOutput("qed2pcb.tech", out);
}

// Writes a single long line: fixed clearances, then a quoted list of via padstack names, then a
// quoted list of physical layer names. The shared flag `first` runs across both library managers,
// so the names of the second manager continue the same list with a comma.
void qePcbWriterMBS::WriteNetRules(std::string& out) {
  out += "$$define_net_rules( \"DEFAULT_NET_TYPE\", 0.254, 0.254, 0.254, 0.254, 0.254, 0.254, 0.254, \"";
  bool first = true;
  for (qeMgrPcbLib* manager : {pMgrPcbLib, pMgrPcbLibOwn}) {
    if (manager == nullptr) continue;
    std::vector<qeLibStack*> stacks;
    for (int32_t i = 0; i < manager->GetStacks().GetCount(); ++i)
      if (auto* s = dynamic_cast<qeLibStack*>(manager->GetStacks().GetAt(i)); s != nullptr) stacks.push_back(s);
    // In name order, as the manager's name map holds them.
    std::stable_sort(stacks.begin(), stacks.end(), [](const qeLibStack* a, const qeLibStack* b) {
      // Lowering works on copies, so the stacks keep their names and case does not affect the
      // order. The comparison is by character, not by number: "Via10" comes before "via2". Names
      // that differ only in case stay in library order because the sort is stable.
      qeString x = a->GetName(), y = b->GetName();
      x.MakeLower();
      y.MakeLower();
      return std::string(static_cast<const char*>(x)) < std::string(static_cast<const char*>(y));
    });
    for (qeLibStack* s : stacks) {
      if ((s->GetKindFlags() & qeLibStack::KIND_VIA) == 0) continue;
      qeString name;
      GetPadstackName(*s, KIND_VIA, name);
      if (!first) out += ", ";
      out += Std(name);
      first = false;
    }
  }
  out += "\", \"";
  // The layer list opens its own pair of quotes, so the separator state must start afresh, or the
  // list would begin with a comma.
  first = true;
  if (pMgrLayer != nullptr)
    for (auto it = pMgrLayer->GetLayerIterator(); it.GetNode() != nullptr; it++) {
      const uint32_t id = it.GetNode()->GetKey();
      const qePcbLayer* layer = it.GetNode()->value;
      // Skips layer id 0 and each id with one of its top four bits set: 0x10000001 is left out,
      // while 0x0FFFFFFF would pass.
      if (id == 0 || (id & 0xF0000000u) != 0 || layer == nullptr) continue;
      qeString logical, physical;
      GetLayerNames(*layer, logical, physical);
      if (!first) out += ", ";
      out += Std(physical);
      first = false;
    }
  out += "\", \" \", , , 0.254, 0.254, 0.254, 0.254);";
  EndLine(out);
}

// ---- components file ---------------------------------------------------------------

bool qePcbWriterMBS::WriteCompsFile() {
  std::string out;
  Header(out, "#  BOARD STATION COMPONENTS FILE FORMAT 2.0");
  for (const char* line :
       {"#", "UNITS TN", "#", "# Component property is presented in the format (prop_name, prop_value).", "#",
        "# Reference  Part_number  Symbol  Geometry  Board_location  Properties", "#"}) {
    out += line;
    EndLine(out);
  }
  for (const stCMP_MBS& c : store.components) WriteComponentLine(out, c);
  return WriteOutput("qed2pcb.comps", out);
}

// The line can end at three places: after the geometry for an unplaced component, after the
// rotation when there are neither reference locations nor properties, or after the continuation
// lines. An unplaced component's properties and reference locations are therefore not written.
void qePcbWriterMBS::WriteComponentLine(std::string& out, const stCMP_MBS& c) const {
  out += "'" + c.reference + "' '" + c.partNumber + "' '" + c.symbol + "' " + c.geometry;
  if (!c.placed) {
    EndLine(out);
    return;
  }
  out += ' ';
  Fixed(out, c.x, 0);
  out += ' ';
  Fixed(out, c.y, 0);
  out += ' ';
  Int(out, c.side);
  out += ' ';
  Int(out, c.rotation);
  if (c.refLocations.empty() && c.properties.empty()) {
    EndLine(out);
    return;
  }
  // Continues one logical line on the next physical one: a hyphen, the line end, then eight blanks
  // of indent.
  const char* kBreak = " -\r\n        ";
  if (!c.refLocations.empty()) {
    out += kBreak;
    // All reference locations share one REFLOC property. The quote opens here and closes after the
    // loop, with commas both between the locations and between the fields of each.
    out += "(REFLOC,\"MM,";
    bool first = true;
    for (const stREF_MBS& r : c.refLocations) {
      if (!first) out += ',';
      first = false;
      AppendRefLocationPlace(r, out);
      out += ',' + r.font + ',';
      out += r.mirrored ? '1' : '0';
      out += ',' + r.layer;
    }
    out += "\")";
  }
  // Starting at 80 forces a break before the first property, whatever its length. After a break
  // the count restarts at the indent of 8. With properties whose name and value total 30
  // characters, the first gives 116 and breaks, the second gives 44 and stays on the line, the
  // third gives 80 and breaks again.
  int32_t width = 80;
  for (const auto& [key, value] : c.properties) {
    qeString name, text;
    MakeIdentifier(qeString(key.c_str()), name);
    MakeIdentifier(qeString(value.c_str()), text);
    width += static_cast<int32_t>(name.GetLength() + text.GetLength()) + 6;
    if (width >= 80) {
      out += kBreak;
      width = 8;
    }
    out += "(" + Std(name) + ",\"" + Std(text) + "\")  ";
  }
  EndLine(out);
}

// ---- traces file -----------------------------------------------------------------------

bool qePcbWriterMBS::WriteTracesFile() {
  std::string out;
  BuildTracesText(out);
  return WriteOutput("qed2pcb.traces", out);
}

// The order of sections matters: layer references and tie types come before the lines that refer
// to them by number. The tie numbering through AssignTieType must be finished before this call,
// because the TTT table is written once here and WriteThermalTie later only looks numbers up.
// Routes and fills are switched separately by nOption.
void qePcbWriterMBS::BuildTracesText(std::string& out) {
  Header(out, "#  BOARD STATION TRACES FILE FORMAT 4.3");
  out += "#";
  EndLine(out);
  out += "UNITS TN";
  EndLine(out);
  out += "ST ";
  Fixed(out, store.originX, 0);
  out += ' ';
  Fixed(out, store.originY, 0);
  out += ' ';
  Int(out, store.layerCount);
  out += ' ';
  Int(out, store.wireCount);
  EndLine(out);
  for (const stXRF_MBS& x : store.layerRefs) {
    out += "XRF ";
    IntWidth(out, x.number, 4);
    out += ' ' + x.name;
    EndLine(out);
  }
  EndLine(out);
  if ((nOption & OPT_FILLS) != 0) {
    for (const stTieTypeMBS& t : vecTieTypes) {
      out += "TTT ";
      Int(out, t.number);
      out += ' ';
      Fixed(out, t.legWidth, 0);
      out += ' ';
      Int(out, t.minLegs);
      out += ' ';
      Int(out, t.maxLegs);
      out += ' ';
      Int(out, t.spare);
      EndLine(out);
    }
    EndLine(out);
  }
  if ((nOption & OPT_ROUTES) != 0) {
    for (const stGUI_MBS& g : store.guides) {
      out += "GUI ";
      AppendPointOnLayer(out, g.x1, g.y1, g.layer1);
      out += ' ';
      AppendPointOnLayer(out, g.x2, g.y2, g.layer2);
      EndLine(out);
    }
    for (stWIR_MBS& w : store.wires) WriteWire(out, w);
  }
  if ((nOption & OPT_FILLS) != 0) {
    for (const stFIL_MBS& f : store.fills) WriteCutout(out, f);
    // Without a board there is no unit to convert from, so the fill's coordinates are taken as
    // they stand.
    const double toMm = pBoard != nullptr ? qeGetUnitFactor(pBoard->GetUnit(), QE_UNIT_MM) : 1.0;
    for (const qeNetFill* fill : m_fills) {
      const qePolygon* outline = fill->GetOutline();
      if (outline == nullptr || outline->GetCount() < 1) continue;
      // The scaling is done on a clone so that the board's own fill stays unchanged. Both are
      // passed on: the clone supplies geometry in millimetres, the original supplies the ties and
      // serves as the key of the tie number maps, which hold addresses.
      std::unique_ptr<qeNetFill> copy(fill->Clone());
      qeTransform scale;
      scale.Scale(toMm);
      copy->Transform(scale);
      // Computed from the original width, so the result is the same whether or not Transform has
      // touched the clone's width. With a factor of 0.0254, a width of 10 becomes 0.254 mm and is
      // later written as 25400.
      copy->width = fill->width * toMm;
      WriteNetFill(out, *fill, *copy);
    }
  }
}

// A wire with fewer than two segments writes nothing, not even its net comment. The header fields
// of w are recomputed from its segment list and stored back, which is why the wire is not const.
// Values set in them beforehand are overwritten.
bool qePcbWriterMBS::WriteWire(std::string& out, stWIR_MBS& w) {
  if (w.segments.size() < 2) return false;
  // strLastNet outlives the call, so a run of wires on one net gets a single comment line. A net
  // that returns after another one gets its comment again.
  if (Std(strLastNet) != w.netName) {
    out += "# NET '" + w.netName + "'";
    EndLine(out);
    strLastNet = w.netName.c_str();
  }
  w.segmentCount = static_cast<int32_t>(w.segments.size());
  w.x1 = w.segments.front().x;
  w.y1 = w.segments.front().y;
  w.x2 = w.segments.back().x;
  w.y2 = w.segments.back().y;
  auto ends = [&out, &w](bool layers) {
    Int(out, w.segmentCount);
    out += ' ';
    Fixed(out, w.x1, 0);
    out += ' ';
    Fixed(out, w.y1, 0);
    out += ' ';
    if (layers) {
      Int(out, w.layer1);
      out += ' ';
    }
    Fixed(out, w.x2, 0);
    out += ' ';
    Fixed(out, w.y2, 0);
    if (layers) {
      out += ' ';
      Int(out, w.layer2);
    }
    EndLine(out);
  };
  if (w.kind == static_cast<int32_t>(mbs::eTracesWir)) {
    out += "WIR ";
    ends(false);
  } else if (w.kind == static_cast<int32_t>(mbs::eTracesInc)) {
    // Only the INC header carries layers, so the end layers are taken from the first and last
    // segment just for this kind. The lambda captures w by reference and therefore sees these
    // values.
    w.layer1 = w.segments.front().layer;
    w.layer2 = w.segments.back().layer;
    out += "INC ";
    ends(true);
  } else if (w.kind == static_cast<int32_t>(mbs::eTracesAnt)) {
    out += "ANT ";
    ends(false);
  }
  for (const stSEG_MBS& s : w.segments) {
    out += "SEG ";
    AppendPointOnLayer(out, s.x, s.y, s.layer);
    out += ' ';
    // A width given as text takes precedence and is written unchanged. The numeric width is used
    // only when the text is empty.
    if (!s.widthText.empty())
      out += s.widthText;
    else
      Fixed(out, s.width, 0);
    EndLine(out);
  }
  return true;
}

// The counts are written as stored and not derived from the outline, so vertexCount has to agree
// with the number of points in f.outline, each of which gets a VER line. Only the outline points
// are multiplied by dLengthFactor; the widths and hatch values go out as they are and must already
// be in output units.
void qePcbWriterMBS::WriteCutout(std::string& out, const stFIL_MBS& f) const {
  out += "FIL '" + f.netName + "' '" + f.layerName + "' CUTOUT ";
  for (int32_t v : {f.vertexCount, f.areaCount, f.islandCount, f.number7, f.number8}) {
    Int(out, v);
    out += ' ';
  }
  Fixed(out, f.width, 0);
  out += ' ';
  Fixed(out, f.number10, 0);
  out += ' ';
  Int(out, f.number11);
  out += ' ';
  Int(out, f.number12);
  if (f.hatched)
    for (double v : {f.hatch1, f.hatch2, f.hatch3, f.hatch4}) {
      out += ' ';
      Fixed(out, v, 0);
    }
  out += f.flag ? " T " : " F ";
  out += f.text1 + ' ' + f.text2 + ' ' + f.text3;
  EndLine(out);
  for (const qePoint& p : f.outline) AppendVertex(out, p.x * dLengthFactor, p.y * dLengthFactor);
}

// Expects a closed polygon in millimetres and omits its last point, which repeats the first. A
// square held as five points gives four VER lines, and x = 1.27 is written as 127000. The counts
// in the FIL, ARE, ARS, ISL and ISS lines are GetCount() - 1 for the same reason.
void qePcbWriterMBS::WriteVertices(std::string& out, const qePolygon& polygon) {
  for (int32_t i = 0; i + 1 < polygon.GetCount(); ++i)
    AppendVertex(out, polygon.GetAt(i).x * 100000.0, polygon.GetAt(i).y * 100000.0);
}

// Writes a fill whose only shape is a two-point line as a wire with two SEG lines. The start point
// carries the fill's width and the end point a literal 0. The net comment is always written here,
// since strLastNet is neither read nor updated.
bool qePcbWriterMBS::WriteFillAsWire(std::string& out, const qeNetFill& fill, const qePolygon& outline) const {
  if (outline.GetCount() < 2) return false;
  const qePoint a = outline.GetAt(0), b = outline.GetAt(outline.GetCount() - 1);
  const int32_t n = pMgrLayer != nullptr ? pMgrLayer->GetConductorLayerCount() : 0;
  const int32_t layer = fill.GetLayer() == kBottom ? n : fill.GetLayer();
  EndLine(out);
  out += "# NET '" + Std(fill.GetNetName()) + "'";
  EndLine(out);
  out += "WIR 2 ";
  for (double v : {a.x, a.y, b.x}) {
    Fixed(out, v * 100000.0, 0);
    out += ' ';
  }
  Fixed(out, b.y * 100000.0, 0);
  EndLine(out);
  out += "SEG ";
  AppendPointOnLayer(out, a.x * 100000.0, a.y * 100000.0, layer);
  out += ' ';
  Fixed(out, fill.width * 100000.0, 0);
  EndLine(out);
  out += "SEG ";
  AppendPointOnLayer(out, b.x * 100000.0, b.y * 100000.0, layer);
  out += " 0";
  EndLine(out);
  return true;
}

// Works in two phases: it first builds the outlines of the shapes, then writes the FIL line with
// their counts, followed by the areas with their ties and then the islands. `fill` is the
// millimetre copy and `original` the board's object; both must hold their shapes in the same
// order, as an index found in one is used in the other.
bool qePcbWriterMBS::WriteNetFill(std::string& out, const qeNetFill& original, const qeNetFill& fill) {
  const auto& shapes = fill.GetShapes();
  if (shapes.GetCount() == 1 && shapes.GetAt(0) != nullptr && shapes.GetAt(0)->GetOutline() != nullptr &&
      shapes.GetAt(0)->GetOutline()->GetCount() == 2)
    return WriteFillAsWire(out, fill, *shapes.GetAt(0)->GetOutline());
  // A fill without a width still needs a pen for the offsets and the width fields, so 0.075 mm is
  // used, which is written as 7500.
  const double w = std::fabs(fill.width) <= kTolerance ? 0.075 : fill.width;
  const int32_t source = SourceKind();
  std::vector<int32_t> areas, islands;
  for (int32_t i = 0; i < shapes.GetCount(); ++i) {
    const qeNetShape* s = shapes.GetAt(i);
    if (s == nullptr || s->GetOutline() == nullptr || s->GetOutline()->GetCount() < 1) continue;
    // For Allegro and PADS sources each usable shape is an area. For other sources the shape's own
    // width decides: zero within tolerance makes it an island, which is written without net, layer
    // or ties.
    if (source == QE_WRITER_ALLEGRO || source == QE_WRITER_PADS || std::fabs(s->width) > kTolerance)
      areas.push_back(i);
    else
      islands.push_back(i);
  }
  auto layerName = [this](int32_t id) {
    const qePcbLayer* layer = pMgrLayer != nullptr ? pMgrLayer->FindLayer(static_cast<uint32_t>(id)) : nullptr;
    qeString logical, physical;
    if (layer != nullptr) GetLayerNames(*layer, logical, physical);
    return Std(logical);
  };
  qeString netText;
  MakeNetName(fill.GetNetName(), netText);
  const std::string net = Std(netText);
  const qeNetHatch* hatch = fill.GetHatch();
  std::string word;
  // A hatch takes precedence over the filled flag. Only the first hatch angle is tested: 0 gives
  // HATCHED, and another angle, 45 for instance, gives XHATCHED.
  if (hatch != nullptr)
    word = std::fabs(hatch->angle1) <= kTolerance ? "HATCHED" : "XHATCHED";
  else
    word = fill.filled == 1 ? "SOLID" : "OUTLINE";
  const qePolygon* given = fill.GetOutline();
  if (given == nullptr || given->GetCount() == 0)
    given = shapes.GetCount() > 0 && shapes.GetAt(0) != nullptr ? shapes.GetAt(0)->GetOutline() : nullptr;
  if (given == nullptr) return false;
  qePolygon outline;
  // Outlines from a BoardStation source are inserted as they are given. For all other sources arcs
  // are first replaced by chords, because a VER line holds nothing but a point.
  if (source != QE_WRITER_BOARDSTATION) {
    qeContainerVector<qePoint> points;
    int32_t count = 0;
    // The fill is the millimetre copy, whatever the board's unit.
    qeFlattenArcsWithin(*given, qeWriterArcTolerance(QE_UNIT_MM), &points, count);
    outline.AppendPoints(points, count);
  } else {
    outline.InsertPolygonAt(0, *given);
  }
  // The vertex lines leave out the closing vertex: an outline given open
  // is closed first, so that no corner is lost.
  outline.Close();
  // Brings the outline to one fixed direction, whichever way it was drawn.
  if (outline.TestOrientation()) outline.Reverse();
  const int32_t resolution = fill.GetSetting(3) == 0 ? 1 : fill.GetSetting(3);
  const double spacing = hatch != nullptr ? hatch->length1 : 0;
  // Build the areas' and islands' outlines first: the counts name only
  // those that are written.
  struct Built {
    // Position of the shape in the fill's list. Shapes that fail to build are dropped, so the
    // position in builtAreas cannot be used to find the layer or the ties.
    int32_t index;
    qePolygon outer, inner;
  };
  std::vector<std::unique_ptr<Built>> builtAreas, builtIslands;
  for (int32_t i : areas) {
    auto b = std::make_unique<Built>();
    b->index = i;
    if (BuildFillOutlines(*shapes.GetAt(i), w, resolution, spacing, b->outer, b->inner) && b->outer.GetCount() > 1)
      builtAreas.push_back(std::move(b));
  }
  for (int32_t i : islands) {
    auto b = std::make_unique<Built>();
    b->index = i;
    if (BuildFillOutlines(*shapes.GetAt(i), w, resolution, spacing, b->outer, b->inner) && b->outer.GetCount() > 1)
      builtIslands.push_back(std::move(b));
  }
  auto hatchPiece = [&]() {
    if (hatch == nullptr) return;
    for (double v : {hatch->length1, hatch->value1, hatch->origin.x, hatch->origin.y}) {
      out += ' ';
      Fixed(out, v * 100000.0, 0);
    }
  };
  out += "FIL '" + net + "' '" + layerName(fill.GetLayer()) + "' " + word + ' ';
  // Counts the vertices without the closing one, to match what WriteVertices puts out: five points
  // in a closed square give 4.
  Int(out, outline.GetCount() - 1);
  out += ' ';
  Int(out, static_cast<int64_t>(builtAreas.size()));
  out += ' ';
  Int(out, static_cast<int64_t>(builtIslands.size()));
  out += " 0 0 ";
  Fixed(out, w * 100000.0, 0);
  out += " 0 0 ";
  Int(out, resolution);
  hatchPiece();
  out += " T";
  // The three slots are those chosen by AssignTieType: 0 for pins on SMD stacks, 1 for other ties
  // that are not on a via, 2 for vias. A number from 1 up refers to a TTT line; 0 or a negative
  // value is written as F.
  for (int k = 0; k < 3; ++k) {
    const int32_t n = GetFillTieNumber(original, k);
    if (n >= 1) {
      out += ' ';
      Int(out, n);
    } else {
      out += " F";
    }
  }
  EndLine(out);
  WriteVertices(out, outline);
  // The fill's own ties and the extra ones collected for it belong to no single shape, so they are
  // written again under each area and counted in each area's total.
  std::vector<const qeNetTie*> own;
  for (int32_t k = 0; k < original.GetTies().GetCount(); ++k) own.push_back(original.GetTies().GetAt(k));
  if (const auto it = m_extraTies.find(&original); it != m_extraTies.end())
    own.insert(own.end(), it->second.begin(), it->second.end());
  for (const auto& b : builtAreas) {
    const qeNetShape* shape =
        original.GetShapes().GetCount() > b->index ? original.GetShapes().GetAt(b->index) : nullptr;
    // The count names the ties that follow: those with a pin or via.
    int32_t shapeTies = 0;
    if (shape != nullptr)
      for (int32_t k = 0; k < shape->GetTies().GetCount(); ++k)
        if (shape->GetTies().GetAt(k) != nullptr && shape->GetTies().GetAt(k)->GetConnectedInstance() != nullptr)
          ++shapeTies;
    int32_t ownTies = 0;
    for (const qeNetTie* tie : own)
      if (tie != nullptr && tie->GetConnectedInstance() != nullptr) ++ownTies;
    const std::string areaLayer = layerName(shapes.GetAt(b->index)->GetLayer());
    // The outer outline goes out as ARE, the inner one as ARS, with the same tie count in both.
    // The tie lines themselves follow only once, after the pair.
    for (int pass = 0; pass < 2; ++pass) {
      const qePolygon& p = pass == 0 ? b->outer : b->inner;
      out += (pass == 0 ? "ARE '" : "ARS '") + net + "' '" + areaLayer + "' " + word + ' ';
      Int(out, p.GetCount() - 1);
      out += ' ';
      Fixed(out, w * 100000.0, 0);
      out += ' ';
      Int(out, resolution);
      hatchPiece();
      out += " T ";
      Int(out, shapeTies + ownTies);
      EndLine(out);
      WriteVertices(out, p);
    }
    for (const qeNetTie* tie : own) WriteThermalTie(out, *tie);
    if (shape != nullptr)
      for (int32_t k = 0; k < shape->GetTies().GetCount(); ++k) WriteThermalTie(out, *shape->GetTies().GetAt(k));
  }
  for (const auto& b : builtIslands) {
    out += "ISL ";
    Int(out, b->outer.GetCount() - 1);
    EndLine(out);
    WriteVertices(out, b->outer);
    out += "ISS ";
    Int(out, b->inner.GetCount() - 1);
    EndLine(out);
    WriteVertices(out, b->inner);
  }
  return true;
}

// Fills `outer` and `inner` from one shape in millimetres. How the pen width is applied depends on
// the source format, because some sources need the inner outline offset and others the outer. On
// false the two polygons may be partly filled and must not be used.
bool qePcbWriterMBS::BuildFillOutlines(const qeNetShape& shape, double pen, int32_t segments, double hatchSpacing,
                                       qePolygon& outer, qePolygon& inner) const {
  const qePolygon* outline = shape.GetOutline();
  if (outline == nullptr || outline->GetCount() < 3) return false;
  // Three points whose first and last coincide run out and back along one line and enclose no
  // area. A circle can also be held in so few points, so it is exempt.
  if (outline->GetCount() == 3 && !outline->IsCircle()) {
    const qePoint a = outline->GetAt(0), b = outline->GetAt(2);
    if (std::fabs(a.x - b.x) <= kTolerance && std::fabs(a.y - b.y) <= kTolerance) return false;
  }
  const int32_t n = segments > 0 ? segments : 32;
  // The outline's arcs become chords within the writers' tolerance (count
  // 0), or as many per circle as a fill that names its own resolution asks.
  // The shape is in millimetres (the fill's copy), whatever the board's unit.
  const double tolerance = qeWriterArcTolerance(QE_UNIT_MM);
  auto flat = [tolerance](const qePolygon& source, int32_t count, qePolygon& out) {
    qeContainerVector<qePoint> points;
    int32_t made = 0;
    if (count > 0)
      source.FlattenArcs(count, &points, made);
    else
      qeFlattenArcsWithin(source, tolerance, &points, made);
    out.RemoveAll();
    out.AppendPoints(points, made);
    out.Close();
  };
  auto offset = [](qePolygon& p, int32_t count, double d) {
    // The offset is made in place. It may leave no points at all, for instance when the pen is
    // wider than the shape, and that counts as failure too.
    return qePolygonOperator::OffsetPolygon(&p, &p, count, d) != nullptr && p.GetCount() > 0;
  };
  auto withVoids = [&shape](qePolygon& p, int32_t count, double d) {
    qePolygonOperator op;
    op.Offset(count, &p, shape.GetVoids(), d);
  };
  outer.RemoveAll();
  inner.RemoveAll();
  const int32_t source = SourceKind();
  const bool spaced = std::fabs(hatchSpacing) > kTolerance;
  if (source == QE_WRITER_ALLEGRO || ((source == QE_WRITER_EXCHANGE || source == QE_WRITER_PADS) && !spaced)) {
    // Here the outer outline is the drawn shape itself, and the inner one is offset by minus half
    // the pen. With a pen of 0.2 the outline moves by -0.1 while the voids are given +0.1. Both
    // start from a fresh flattening, since the offset changes its polygon in place.
    flat(*outline, 0, inner);
    if (!offset(inner, 32, -pen / 2)) return false;
    withVoids(inner, 8, pen / 2);
    flat(*outline, 0, outer);
    withVoids(outer, 8, 0);
    return outer.GetCount() > 0;
  }
  if (source == QE_WRITER_EXCHANGE || source == QE_WRITER_PADS) {
    // The reverse case: the inner outline is the drawn shape, and the outer one is offset by half
    // the pen and back again, a net shift of zero.
    flat(*outline, 0, outer);
    if (!offset(outer, 32, pen / 2) || !offset(outer, 32, -pen / 2)) return false;
    withVoids(outer, 32, -pen / 2);
    flat(*outline, 0, inner);
    withVoids(inner, 32, 0);
    return inner.GetCount() > 0;
  }
  flat(*outline, segments > 0 ? segments : 0, outer);
  // The return offset runs only if the first one succeeded. A failure does not end the method
  // here, which returns true regardless, so WriteNetFill's check on the outer point count is what
  // drops an empty result.
  if (offset(outer, n, pen / 2)) offset(outer, n, -pen / 2);
  withVoids(outer, n, -pen / 2);
  flat(*outline, segments > 0 ? segments : 0, inner);
  withVoids(inner, n, 0);
  return true;
}

// A tie without a connected pin or via writes nothing. WriteNetFill counts ties by the same
// condition, so a change to one must be made in the other, or the count in the ARE line will not
// match the TTI lines.
bool qePcbWriterMBS::WriteThermalTie(std::string& out, const qeNetTie& tie) const {
  const qeInstVia* instance = tie.GetConnectedInstance();
  if (instance == nullptr) return false;
  // A pin's position, like a via's, is already in TN here: the millimetre
  // leaves it as it is.
  const double x = ToOutputLength(instance->GetOrigin().x * dLengthFactor, QE_UNIT_MM);
  const double y = ToOutputLength(instance->GetOrigin().y * dLengthFactor, QE_UNIT_MM);
  out += "TTI ";
  Fixed(out, x, 0);
  out += ' ';
  Fixed(out, y, 0);
  // The values -1 and -2 stand for a tie without a type and end the line with F or I. Other
  // numbers are followed by angle, spoke size and directions.
  const int32_t n = GetTieNumber(tie);
  if (n == -1) {
    out += " F";
  } else if (n == -2) {
    out += " I";
  } else {
    double sx = tie.GetSpokeSize().width * dLengthFactor, sy = tie.GetSpokeSize().height * dLengthFactor;
    // Spoke sizes from PADS are enlarged by five percent: 10000 units are written as 10500.
    if (SourceKind() == QE_WRITER_PADS) {
      sx *= 1.05;
      sy *= 1.05;
    }
    out += ' ';
    Int(out, n);
    out += ' ';
    Fixed(out, tie.GetAngle(), 0);
    out += ' ';
    Fixed(out, sx, 0);
    out += ' ';
    Fixed(out, sy, 0);
    out += ' ';
    Int(out, static_cast<int64_t>(tie.GetDirections()));
  }
  EndLine(out);
  return true;
}

// ---- tie numbering ----------------------------------------------------------------------

int32_t qePcbWriterMBS::GetTieNumber(const qeNetTie& tie) const {
  // Ties that were never numbered by AssignTieType fall back to their own spoke state, which can
  // supply the -1 and -2 that WriteThermalTie tests for.
  const auto it = m_tieNumbers.find(&tie);
  return it != m_tieNumbers.end() ? it->second : tie.GetSpokeState();
}

// `which` must be 0, 1 or 2, since it indexes an array of three. Setting 3 of a fill is the
// resolution and is read directly in WriteNetFill.
int32_t qePcbWriterMBS::GetFillTieNumber(const qeNetFill& fill, int which) const {
  const auto it = m_fillTieNumbers.find(&fill);
  return it != m_fillTieNumbers.end() ? it->second[static_cast<size_t>(which)] : fill.GetSetting(which);
}

namespace {

// The first leg that is not null gives the width for the whole tie, scaled by the factor. A tie
// without legs yields a count of 0 and a width of 0.
void LegsOf(const qeNetTie& tie, double factor, int32_t& count, double& width) {
  count = tie.GetSpokes().GetCount();
  width = 0;
  for (int32_t i = 0; i < tie.GetSpokes().GetCount(); ++i)
    if (const qeGfxLine* leg = tie.GetSpokes().GetAt(i); leg != nullptr) {
      width = leg->width;
      break;
    }
  width *= factor;
}

}  // namespace

// Gives all ties of one kind on a fill the same type number. The first one finds or adds a type,
// later ones widen it. For a fill with settings 0, 0, 0 and an empty table, a pin tie with four
// legs creates type 1 as 4 to 4; a second with two legs makes it 2 to 4.
int32_t qePcbWriterMBS::AssignTieType(const qeNetFill& fill, const qeNetTie& tie) {
  const qeInstVia* instance = tie.GetConnectedInstance();
  int which = 1;
  if (instance != nullptr && instance->GetTypeCode() == QE_TYPE_INSTVIA) {
    which = 2;
  } else if (instance != nullptr) {
    const qeLibStack* stack = instance->GetLibStack();
    if (stack != nullptr && (stack->GetKindFlags() & qeLibStack::KIND_SMD) != 0) which = 0;
  }
  auto found = m_fillTieNumbers.find(&fill);
  // The fill is const, so its settings are copied into the map on first use and changed there. A
  // nonzero setting is kept as the number of that slot.
  if (found == m_fillTieNumbers.end())
    found = m_fillTieNumbers
                .emplace(&fill, std::array<int32_t, 3>{fill.GetSetting(0), fill.GetSetting(1), fill.GetSetting(2)})
                .first;
  int32_t n = found->second[static_cast<size_t>(which)];
  if (n == 0) {
    n = FindOrAddTieType(tie);
  } else {
    // Types are shared between fills, so widening one also changes what other fills with this
    // number refer to.
    WidenTieType(tie, n);
  }
  found->second[static_cast<size_t>(which)] = n;
  m_tieNumbers[&tie] = n;
  return n;
}

// Reuses a type when the leg width matches and the leg count lies within its range. The loop does
// not stop at the first hit, so the last matching type wins. An unconnected tie gets 0 and adds
// nothing.
int32_t qePcbWriterMBS::FindOrAddTieType(const qeNetTie& tie) {
  if (tie.GetConnectedInstance() == nullptr) return 0;
  int32_t c = 0;
  double d = 0;
  LegsOf(tie, dLengthFactor, c, d);
  int32_t result = 0;
  for (const stTieTypeMBS& t : vecTieTypes)
    if (std::fabs(t.legWidth - d) <= kTolerance && t.spare == 0 && t.minLegs <= c && c <= t.maxLegs) result = t.number;
  if (result != 0) return result;
  // Numbers start at 1 and equal the index plus one. WidenTieType relies on this to find its
  // entry, so the vector must not be reordered or have entries removed.
  const int32_t number = static_cast<int32_t>(vecTieTypes.size()) + 1;
  vecTieTypes.push_back(stTieTypeMBS{number, d, c, c, 0});
  return number;
}

bool qePcbWriterMBS::WidenTieType(const qeNetTie& tie, int32_t number) {
  // Also turns away negative numbers taken over from a fill's settings, which refer to no entry.
  if (number < 1 || number > static_cast<int32_t>(vecTieTypes.size())) return false;
  stTieTypeMBS& t = vecTieTypes[static_cast<size_t>(number - 1)];
  int32_t c = 0;
  double d = 0;
  LegsOf(tie, dLengthFactor, c, d);
  bool changed = false;
  if (c < t.minLegs) {
    t.minLegs = c;
    changed = true;
  }
  if (c > t.maxLegs) {
    if (c < 2) {
      t.maxLegs = 2;
      changed = true;
    } else if (c <= 3) {
      t.maxLegs = 4;
      changed = true;
    }
  }
  // The type keeps the narrowest leg width of the ties that share it.
  if (t.legWidth > d) {
    t.legWidth = d;
    changed = true;
  }
  return changed;
}

// ---- nets file -------------------------------------------------------------------------------

bool qePcbWriterMBS::WriteNetsFile() {
  std::string out;
  Header(out, "#  BOARD STATION NETS FILE FORMAT 1.0");
  out += "#";
  EndLine(out);
  // Groups pins by their raw net name, and the map also fixes the order of nets in the file.
  // Within a net, pins keep the order of components and their pin lists. The name is converted by
  // MakeNetName only when written.
  std::map<std::string, std::vector<const qeInstPin*>> byNet;
  const auto& children = pBoard->GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    const qeCadPcb* child = children.GetAt(i);
    if (child == nullptr || child->GetTypeCode() != QE_TYPE_INSTCOMP) continue;
    const auto& pins = static_cast<const qeInstComp*>(child)->GetPins();
    for (int32_t k = 0; k < pins.GetCount(); ++k) {
      const qeInstPin* pin = pins.GetAt(k);
      if (pin == nullptr || pin->GetNetName().IsEmpty()) continue;
      const qeLibStack* stack = pin->GetLibStack();
      if (stack == nullptr || stack->GetPads().GetCount() == 0) continue;
      byNet[Std(pin->GetNetName())].push_back(pin);
    }
  }
  for (const auto& [name, pins] : byNet) {
    qeString net;
    MakeNetName(qeString(name.c_str()), net);
    int onLine = 0;
    for (const qeInstPin* pin : pins) {
      const qeLibStack* stack = pin->GetLibStack();
      const qeInstHole* hole = stack->GetHole();
      const auto* lib = hole != nullptr ? dynamic_cast<const qeLibHole*>(hole->GetLibItem()) : nullptr;
      // Pins on mechanical stacks or with a hole of plating code 4 are left out. This happens
      // before the line is opened, so a net with nothing but such pins leaves no NET line.
      if ((stack->GetKindFlags() & qeLibStack::KIND_MECHANICAL) != 0 || (lib != nullptr && lib->GetPlatingCode() == 4))
        continue;
      qeString ref;
      if (!MakePinName(*pin, ref)) continue;
      // The net name is repeated at the start of each line, and a line takes five pins: twelve
      // pins give lines of 5, 5 and 2. Opening it only once a pin has a valid name avoids lines
      // without pins.
      if (onLine == 0) out += "NET '" + Std(net) + "'";
      out += ' ' + Std(ref);
      if (++onLine == 5) {
        EndLine(out);
        onLine = 0;
      }
    }
    if (onLine > 0) EndLine(out);
  }
  // Net types form a second block taken from the net manager, independent of the pins above, so a
  // typed net without pins still gets its property line.
  if (const qeMgrNet* nets = pBoard->GetNetManager(); nets != nullptr)
    for (int32_t i = 0; i < nets->GetNets().GetCount(); ++i) {
      const qeCadNet* n = nets->GetNets().GetAt(i);
      if (n == nullptr || n->GetNetType().IsEmpty()) continue;
      qeString net;
      MakeNetName(n->GetNetName(), net);
      out += "NET '" + Std(net) + "' (net_type,\"" + Std(n->GetNetType()) + "\")";
      EndLine(out);
    }
  return WriteOutput("qed2pcb.nets", out);
}

}  // namespace qeLibrary
