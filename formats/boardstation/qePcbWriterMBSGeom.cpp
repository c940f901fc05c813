// The geometry file of the BoardStation writer: one create block per
// padstack, mechanical part, library component and the board.
#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>

#include "formats/boardstation/qeMbsOut.h"
#include "formats/boardstation/qePcbWriterMBS.h"
#include "formats/framework/qeWriterArcs.h"
#include "geometry/qeArcChords.h"
#include "geometry/qeGfxLabel.h"
#include "geometry/qeGfxShape.h"
#include "geometry/qeLine.h"
#include "geometry/qePolygon.h"
#include "geometry/qeTransform.h"
#include "geometry/qeUnits.h"
#include "model/qeCadPart.h"
#include "model/qeInstComp.h"
#include "model/qeInstPad.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeLibComp.h"
#include "model/qeLibPad.h"
#include "model/qeLibStack.h"
#include "model/qeMgrLayer.h"
#include "model/qeMgrPart.h"
#include "model/qeMgrPcbLib.h"
#include "model/qePcbGraphicLabel.h"
#include "model/qePcbGraphicShape.h"

namespace qeLibrary {

using mbsout::EndLine;
using mbsout::Fixed;
using mbsout::Int;

namespace {

// Two lengths this close count as equal. The same bound decides whether a point's radius makes it
// an arc centre, whether a line has width at all, and whether a scale is a whole number.
constexpr double kTolerance = 4e-6;
// The counterpart of number 1 in the low 12 bits of a layer code. WritePadstackPads treats 1 and
// 4094 as the two outer sides and looks up one when it meets the other.
constexpr int32_t kBottom = 4094;

std::string Std(const qeString& s) { return std::string(static_cast<const char*>(s)); }

// Drops the low 12 bits, which hold the number within the class: 0x10013002 gives class
// 0x10013000, and its number is 2. Plain conductor codes lie below 4096 and so have class 0.
uint32_t ClassOf(int32_t code) { return static_cast<uint32_t>(code) & 0xFFFFF000u; }

// Null has two meanings here: the stack has no hole, or the hole's library item is not a
// qeLibHole. A caller that must tell them apart has to test GetHole() itself, as
// WriteDrillAttributes does.
const qeLibHole* LibHoleOf(const qeLibStack& padstack) {
  const qeInstHole* hole = padstack.GetHole();
  return hole != nullptr ? dynamic_cast<const qeLibHole*>(hole->GetLibItem()) : nullptr;
}

// A stack without a hole, or without a readable library hole, is not unplated. Plating code 8 does
// not count here; it only affects the attribute name chosen in WriteDrillAttributes.
bool IsUnplated(const qeLibStack& padstack) {
  const qeLibHole* lib = LibHoleOf(padstack);
  return lib != nullptr && lib->GetPlatingCode() == 4;
}

// Writes one finished line. Both coordinates are snapped by ToOutputLength before they are printed
// with five decimals, so the head and tail must supply all the other punctuation except the comma
// between x and y.
void Point(std::string& out, const char* head, double x, double y, int32_t unit, const char* tail) {
  out += head;
  Fixed(out, qePcbWriterMBS::ToOutputLength(x, unit), 5);
  out += ',';
  Fixed(out, qePcbWriterMBS::ToOutputLength(y, unit), 5);
  out += tail;
  EndLine(out);
}

// The step ToOutputLength snaps a length in `unit` to; 0 where it keeps
// the value as it is.
double OutputStep(int32_t unit) {
  return unit == QE_UNIT_MIL ? 0.05 : unit == QE_UNIT_INCH ? 0.0005 : 0;
}

}  // namespace

// Appends through pGeomOut rather than a string argument, so it writes only while
// WriteGeometryFile has that pointer set. With the pointer null it still returns true; false means
// a null stack. Bit 0x2 picks the blind definition over the surface one for pins, and a stack
// without the pin flag gets the two via lines.
bool qePcbWriterMBS::WriteTerminalAttributes(const qeLibStack* padstack) {
  if (padstack == nullptr) return false;
  if (pGeomOut == nullptr) return true;
  std::string& out = *pGeomOut;
  if ((padstack->GetKindFlags() & KIND_PIN) != 0) {
    out += (padstack->GetKindFlags() & 0x2u) != 0 ? "$$attribute(\"TERMINAL_BLIND_DEFINITION\", \"\");"
                                                  : "$$attribute(\"TERMINAL_SURFACE_DEFINITION\", \"\");";
    EndLine(out);
  } else {
    out += "$$attribute(\"TERMINAL_BURIED_VIA_DEFINITION\", \"\");";
    EndLine(out);
    out += "$$attribute(\"TERMINAL_DRILL_TYPE\", \"MECHANICAL\");";
    EndLine(out);
  }
  return true;
}

// Builds the whole text in a local string and hands it to WriteOutput at the end. Padstacks and
// mechanical parts go out before the components, whose pins and added holes refer to padstacks by
// name. The written-name and written-component sets carry over between the steps and keep an item
// from going out twice when it can be reached by more than one route.
bool qePcbWriterMBS::WriteGeometryFile() {
  std::string out;
  pGeomOut = &out;
  // All header lines are literals, the date line included, so the preamble does not depend on when
  // or from which board the file is written.
  for (const char* line :
       {"// write ascii -all", "// file : /designs/board/pcb/geoms_ascii",
        "// date : Monday November 12, 2007; 23:16:21 ", "// ", "$$lock_windows(@on);", "$abort_enable = @false;"}) {
    out += line;
    EndLine(out);
  }
  // Either manager may be null. Both feed the same set of written names, so when a pin or via
  // padstack name occurs in both, the block from pMgrPcbLib wins because it comes first.
  for (qeMgrPcbLib* manager : {pMgrPcbLib, pMgrPcbLibOwn}) {
    if (manager == nullptr) continue;
    for (int32_t i = 0; i < manager->GetStacks().GetCount(); ++i) {
      auto* stack = dynamic_cast<qeLibStack*>(manager->GetStacks().GetAt(i));
      if (stack == nullptr) continue;
      // Mechanical and unplated stacks become generic parts and skip the pin and via blocks, even
      // when their kind flags also contain those bits. No pin is passed, so the drill stays at the
      // stack's own position.
      if ((stack->GetKindFlags() & qeLibStack::KIND_MECHANICAL) != 0 || IsUnplated(*stack)) {
        WriteMechanicalPart(out, *stack, true, nullptr);
        continue;
      }
      // A stack flagged as both via and pin is written twice, once for each kind. Should
      // GetPadstackName give the same name for both, the second call finds it in m_writtenStacks
      // and writes nothing.
      if ((stack->GetKindFlags() & KIND_VIA) != 0) WritePadstackGeometry(out, *stack, KIND_VIA);
      if ((stack->GetKindFlags() & KIND_PIN) != 0) WritePadstackGeometry(out, *stack, KIND_PIN);
    }
  }
  WriteComponentGeometries(out);
  // The pointer refers to a local string that dies on return, so it must be cleared here.
  // WriteTerminalAttributes takes null as the sign that no geometry file is being built.
  pGeomOut = nullptr;
  return WriteOutput("qed2pcb.geoms_ascii", out);
}

void qePcbWriterMBS::WritePadstackGeometry(std::string& out, qeLibStack& padstack, int32_t kind) {
  // Returns before the name is registered, so a stack without pads does not block a later one of
  // the same name.
  if (padstack.GetPads().GetCount() == 0) return;
  qeString name;
  GetPadstackName(padstack, kind, name);
  // The insert is test and registration in one: it fails when the name is already in the set, and
  // the block is then left out.
  if (!m_writtenStacks.insert(Std(name)).second) return;
  out += IsUnplated(padstack) ? "$$create_generic_part" : (kind == KIND_PIN ? "$$create_pin" : "$$create_via");
  out += "(\"" + Std(name) + "\", @replace);";
  EndLine(out);
  out += "$$page(0.0, 0.0, 0.0, @";
  out += GetUnitName(padstack.GetUnit());
  out += ", 0.0, 0.0, [0.0, 0.0, '";
  out += kind == KIND_PIN ? "PI" : "VI";
  out += "$" + Std(name) + "']);";
  EndLine(out);
  // For a stack without a hole this call still writes something: it falls through to
  // WriteTerminalAttributes, which appends to the same string by way of pGeomOut.
  WriteDrillAttributes(out, padstack, kind, nullptr);
  out += "$$point_mode(@vertex);";
  EndLine(out);
  WritePadstackPads(out, padstack);
}

// With header set it writes a complete generic part: create line, page, drill and pads. Without it
// only the drill attribute is appended to the block already open. A pin, if given, shifts the
// drill by its origin. False means that nothing was written.
bool qePcbWriterMBS::WriteMechanicalPart(std::string& out, qeLibStack& padstack, bool header, const qeInstVia* pin) {
  if (header) {
    // A name assigned in mapStackName has priority; the stack's own name is used only when that
    // entry is empty.
    qeString name = mapStackName[&padstack];
    if (name.IsEmpty()) name = padstack.GetName();
    // The name is tested before MakeIdentifier changes it, against the padstack names written so
    // far. Both this test and a failed identifier return before any output, so no half-opened
    // block is left behind.
    if (m_writtenStacks.count(Std(name)) != 0) return false;
    qeString ident;
    if (!MakeIdentifier(name, ident)) return false;
    out += "$$create_generic_part(\"" + Std(ident) + "\");";
    EndLine(out);
    out += "$$page(0.0, 0.0, 0.0, @";
    out += GetUnitName(padstack.GetUnit());
    out += ", 0.0, 0.0, [0.0, 0.0, 'E$" + Std(ident) + "']);";
    EndLine(out);
    out += "$$point_mode(@vertex);";
    EndLine(out);
  }
  // The hole test matters: without a hole WriteDrillAttributes would write a terminal definition,
  // which belongs to pins and vias and not to a generic part.
  if (padstack.GetHole() != nullptr) WriteDrillAttributes(out, padstack, KIND_PIN, pin);
  if (header) WritePadstackPads(out, padstack);
  return true;
}

// Returns true once a drill size has been written. A stack without a hole gets its terminal
// attributes and returns false; a hole whose library item is not a qeLibHole writes nothing.
// Mechanical stacks get one attribute carrying size and position, the others a terminal definition
// followed by a separate size line.
bool qePcbWriterMBS::WriteDrillAttributes(std::string& out, const qeLibStack& padstack, int32_t kind,
                                          const qeInstVia* pin) {
  const qeInstHole* hole = padstack.GetHole();
  if (hole == nullptr) {
    WriteTerminalAttributes(&padstack);
    return false;
  }
  const qeLibHole* lib = LibHoleOf(padstack);
  if (lib == nullptr) return false;
  const int32_t unit = padstack.GetUnit();
  // The same condition by which WriteGeometryFile and WriteGeometryPin sort out mechanical stacks.
  // The three must agree, or a stack would get a generic part block with terminal attributes in
  // it.
  const bool mechanical = (padstack.GetKindFlags() & qeLibStack::KIND_MECHANICAL) != 0 || lib->GetPlatingCode() == 4;
  if (mechanical) {
    // Only plating 4 and 8 name an unplated drill; any other is plated, so
    // the line always carries its attribute name.
    const int32_t plating = lib->GetPlatingCode();
    // This opens a line that is left unfinished; the size and position are added at the end of the
    // method, after the branch for the other stacks has returned.
    out += plating == 4 || plating == 8 ? "$$attribute( \"DRILL_DEFINITION_UNPLATED\""
                                        : "$$attribute( \"DRILL_DEFINITION\"";
  } else if ((padstack.GetKindFlags() & 0x2u) != 0) {
    out += kind == KIND_PIN ? "$$attribute(\"TERMINAL_BLIND_DEFINITION\", \"\");"
                            : "$$attribute(\"TERMINAL_BURIED_VIA_DEFINITION\", \"\");";
    EndLine(out);
    out += "$$attribute(\"TERMINAL_DRILL_TYPE\", \"MECHANICAL\");";
    EndLine(out);
  } else {
    out += kind == KIND_PIN ? "$$attribute(\"TERMINAL_THRUHOLE_DEFINITION\", \"\");"
                            : "$$attribute(\"TERMINAL_THRUVIA_DEFINITION\", \"\");";
    EndLine(out);
  }
  const qeSize size = lib->GetSize();
  const double factor = qeGetUnitFactor(lib->GetUnit(), unit);
  // For an oblong hole the smaller side is the drill: 40 by 20 and 20 by 40 both give 20. The
  // factor then converts from the library hole's unit to the padstack's.
  const double d = (size.width > size.height + kTolerance ? size.height : size.width) * factor;
  if (!mechanical) {
    out += "$$attribute(\"TERMINAL_DRILL_SIZE\", \"\", , @scale, , [";
    Fixed(out, ToOutputLength(d, unit), 5);
    out += ", 0.00000]);";
    EndLine(out);
    return true;
  }
  // The position adds the library hole's offset, the hole's origin in the stack and, for a drill
  // written inside a component, the pin's origin. The unit factor is applied to the sum, not to
  // the single terms.
  double x = lib->position.x + hole->GetOrigin().x, y = lib->position.y + hole->GetOrigin().y;
  if (pin != nullptr) {
    x += pin->GetOrigin().x;
    y += pin->GetOrigin().y;
  }
  out += ", \"";
  Fixed(out, ToOutputLength(d, unit), 6);
  out += "\", , @scale, , [";
  Fixed(out, ToOutputLength(x * factor, unit), 5);
  out += ", ";
  Fixed(out, ToOutputLength(y * factor, unit), 5);
  out += "]);";
  EndLine(out);
  return true;
}

// Walks the pads, keyed by layer code, and turns each key into the code it is written on. The
// inner steps change class and number only for pads on the two outer sides; other accepted pads
// keep their key.
void qePcbWriterMBS::WritePadstackPads(std::string& out, const qeLibStack& padstack) {
  const uint32_t flags = padstack.GetKindFlags();
  const bool smd = ((flags >> 16) & 0xFFu) == 0x01u;
  const bool blind = (flags & 0x2u) != 0;
  bool match = false;
  for (auto it = padstack.GetPads().GetIterator(); it.GetNode() != nullptr; it++) {
    const uint32_t code = it.GetNode()->GetKey();
    const qeInstPad* pad = it.GetNode()->value;
    if (pad == nullptr) continue;
    uint32_t cls = code & 0xFFFFF000u, number = code & 0xFFFu;
    const bool conductor = code < 4096;
    // Conductor pads and a few other classes pass; anything else is dropped. Class 0x10009000
    // passes only for stacks whose bits 16 to 23 are not 1.
    if (!(conductor || cls == 0x10006000u || cls == 0x10005000u || cls == 0x1300C000u || (cls == 0x10009000u && !smd)))
      continue;
    if (number == 1 || number == static_cast<uint32_t>(kBottom)) {
      if (cls == 0x10009000u) continue;
      // Number 0xFFF holds the entry shared by the whole class. An outer pad that uses the same
      // library pad would repeat it, so it is skipped. For a conductor this also sets match, which
      // stays set for the remaining pads of the stack.
      const qeInstPad* all = padstack.GetPads().Lookup(cls | 0xFFFu);
      if (all != nullptr && all->GetLibItem() == pad->GetLibItem()) {
        if (conductor) match = true;
        continue;
      }
      if (conductor) cls = 0x13037000u;
      // Built from the original key, because cls may just have been changed to 0x13037000. Key 1
      // looks for 4094, and key 0x10006001 looks for 0x10006FFE.
      const uint32_t opposite = (code & 0xFFFFF000u) | (number == 1 ? static_cast<uint32_t>(kBottom) : 1u);
      // With a partner on the other side the number is kept: conductor keys 1 and 4094 become
      // 0x13037001 and 0x13037FFE. A lone conductor pad of a top SMD stack loses its number and
      // becomes 0x13037000, or plain 0 when the stack has bit 0x2 set. A lone pad in a stack that
      // is neither top SMD nor flagged with that bit keeps its side.
      if (padstack.GetPads().Lookup(opposite) != nullptr || match) {
        if (conductor) match = true;
      } else if (padstack.IsTopSmd()) {
        number = 0;
        if (blind) cls = 0;
      } else if (blind) {
        number = 0;
        if (cls == 0x13037000u) cls = 0;
      }
    }
    const int32_t written = static_cast<int32_t>(cls | number);
    const qeLibPad* lib = pad->GetLibPad();
    if (lib == nullptr) continue;
    qeTransform t;
    pad->BuildPlacementTransform(t);
    const double s = t.GetScaleX();
    for (int32_t i = 0; i < lib->GetShapes().GetCount(); ++i) {
      const qeGfxShape* shape = lib->GetShapes().GetAt(i);
      if (shape == nullptr) continue;
      // Circles go straight to WriteCircleShape with the X scale, since WriteShape passes circles
      // on with scale 1 and does not use its transform for them. Other shapes are transformed
      // point by point.
      if (shape->kind == 256)
        WriteCircleShape(out, *shape, written, padstack.GetUnit(), s);
      else
        WriteShape(out, *shape, written, padstack.GetUnit(), &t);
    }
  }
}

// ---- library components ------------------------------------------------------------------

void qePcbWriterMBS::WriteComponentGeometries(std::string& out) {
  // Collects the part's pin names in the order of its iterator. WriteGeometryPin later picks from
  // this list by pin index, so the order must not be changed.
  auto pinsOf = [](const qeCadPart& part) {
    std::vector<std::string> pins;
    for (auto p = part.GetNumberTextIterator(); p.GetNode() != nullptr; p++) pins.push_back(Std(p.GetNode()->value));
    return pins;
  };
  // Keeps the pin names in mapGeomParts under the cell's name and lets pPartPins point at them for
  // the length of one call. Clearing it afterwards keeps the next cell, if it has no part, from
  // taking over these pin names and their count.
  auto writeFor = [&](qeLibComp& cell, const qeCadPart& part) {
    std::vector<std::string>& pins = mapGeomParts[Std(cell.GetName())];
    pins = pinsOf(part);
    pPartPins = &pins;
    WriteComponentGeometry(out, cell);
    pPartPins = nullptr;
  };
  // Library components of parts first, each with its part's pin names.
  if (pMgrPart != nullptr && pMgrPcbLib != nullptr)
    for (auto it = pMgrPart->GetParts().GetIterator(); it.GetNode() != nullptr; it++) {
      const qeCadPart* part = it.GetNode()->value;
      if (part == nullptr) continue;
      for (auto g = part->GetGeometryIterator(); g.GetNode() != nullptr; g++) {
        qeString geom = g.GetNode()->value;
        // The lookup key for FindComp is the lower-case form of the geometry name held by the
        // part.
        geom.MakeLower();
        auto* cell = dynamic_cast<qeLibComp*>(pMgrPcbLib->FindComp(geom));
        // A cell shared by several parts is written once, with the pin names of the first part
        // that leads to it.
        if (cell != nullptr && m_writtenComps.count(cell) == 0) writeFor(*cell, *part);
      }
    }
  // What the parts did not reach is written with pPartPins null, so its pins keep the numbers they
  // carry themselves.
  if (pMgrPcbLib != nullptr)
    for (int32_t i = 0; i < pMgrPcbLib->GetComps().GetCount(); ++i) {
      auto* cell = dynamic_cast<qeLibComp*>(pMgrPcbLib->GetComps().GetAt(i));
      if (cell != nullptr && m_writtenComps.count(cell) == 0) WriteComponentGeometry(out, *cell);
    }
  if (pMgrPcbLibOwn == nullptr) return;
  // The preparation's own items: those made for a part with its pin names.
  for (int32_t i = 0; i < pMgrPcbLibOwn->GetComps().GetCount(); ++i) {
    auto* cell = dynamic_cast<qeLibComp*>(pMgrPcbLibOwn->GetComps().GetAt(i));
    if (cell == nullptr || m_writtenComps.count(cell) != 0) continue;
    const qeCadPart* part = mapCompPart[cell];
    if (part != nullptr) writeFor(*cell, *part);
  }
  // A second pass over the same list, so that the own components tied to a part all come before
  // those without one.
  for (int32_t i = 0; i < pMgrPcbLibOwn->GetComps().GetCount(); ++i) {
    auto* cell = dynamic_cast<qeLibComp*>(pMgrPcbLibOwn->GetComps().GetAt(i));
    if (cell != nullptr && m_writtenComps.count(cell) == 0) WriteComponentGeometry(out, *cell);
  }
}

void qePcbWriterMBS::WriteComponentGeometry(std::string& out, qeLibComp& component) {
  // Marked before the identifier is made, so a component whose name gives no identifier is not
  // tried again by a later pass.
  m_writtenComps.insert(&component);
  qeString ident;
  if (!MakeIdentifier(component.GetName(), ident)) return;
  const std::string name = Std(ident);
  int32_t kind = component.GetKind();
  // Any kind with top byte 0x02 counts as a board: 0x2000001 becomes 0x2000000. The switch and the
  // later tests rely on this reduced value.
  if (((static_cast<uint32_t>(kind) >> 24) & 0xFFu) == 0x02u) kind = 0x2000000;
  const char* prefix = "CO";
  switch (kind) {
    case 0:
      out += "$$create_component(\"" + name + "\", @replace);";
      EndLine(out);
      out += "$$attribute(\"COMPONENT_LAYOUT_SURFACE\", \"both\");";
      EndLine(out);
      break;
    case 0x1000000:
      prefix = "E";
      out += "$$create_generic_part(\"" + name + "\", @replace);";
      EndLine(out);
      break;
    case 0x2000000:
      prefix = "BO";
      out += "$$create_board(\"" + name + "\", @replace);";
      EndLine(out);
      out += "$$attribute(\"BOARD_DEFINITION_IDENTIFIER\", \"\");";
      EndLine(out);
      out += "$$attribute(\"DIAGONAL_ROUTING_ALLOWED\", \"yes\");";
      EndLine(out);
      break;
    case 0x4000000:
      prefix = "DR";
      out += "$$create_drawing(\"" + name + "\", @replace);";
      EndLine(out);
      break;
    case 0x8000000:
      prefix = "E";
      out += "$$create_artwork_geometry(\"" + name + "\", @replace);";
      EndLine(out);
      break;
    case 0x20000000:
      prefix = "E";
      out += "$$create_probe(\"" + name + "\", @replace);";
      EndLine(out);
      break;
    default:
      // Unknown kinds become ordinary components with the CO prefix, but without the layout
      // surface attribute that kind 0 receives.
      out += "$$create_component(\"" + name + "\", @replace);";
      EndLine(out);
      break;
  }
  const int32_t unit = component.GetUnit();
  out += "$$page(0.0, 0.0, 0.0, @";
  out += GetUnitName(unit);
  out += ", 0.0, 0.0, [0.0, 0.0, '";
  out += prefix;
  out += "$" + name + "']);";
  EndLine(out);
  out += "$$point_mode(@vertex);";
  EndLine(out);
  // These record which of the three board areas the children supply. Only the board tail at the
  // end reads them, to fill in the ones that are absent.
  bool boardOutline = false, routing = false, placement = false;
  const auto& children = component.GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (child == nullptr) continue;
    // The type code alone justifies the static_cast in each case, so a new case must cast to the
    // class that really reports that code.
    switch (child->GetTypeCode()) {
      case QE_TYPE_PCBSHAPE: {
        auto* shape = static_cast<qePcbShape*>(child);
        const uint32_t cls = ClassOf(shape->GetLayer());
        // A fixed list of shape classes is let through; others are dropped. Class 0x1000D000 is
        // also dropped in drawings, kind 0x4000000.
        const bool written = cls == 0x10001000u || cls == 0x10002000u || cls == 0x10003000u || cls == 0x10005000u ||
                             cls == 0x10006000u || cls == 0x10013000u || cls == 0x10014000u || cls == 0x10015000u ||
                             cls == 0x1001B000u || cls == 0x10021000u || cls == 0x10010000u || cls == 0x10011000u ||
                             (cls == 0x1000D000u && kind != 0x4000000);
        if (!written) break;
        if (cls == 0x10001000u) boardOutline = true;
        if (cls == 0x10010000u) placement = true;
        if (cls == 0x10011000u) routing = true;
        if (SourceKind() == QE_WRITER_PADS)
          WriteKeepoutShape(out, *shape, unit);
        else
          WriteShape(out, *shape, ResolveSideCode(shape->GetLayer()), unit, nullptr);
        break;
      }
      case QE_TYPE_PCBLABEL:
        WriteGeometryLabel(out, *static_cast<qePcbLabel*>(child), unit);
        break;
      case QE_TYPE_INSTCOMP:
        WriteAddedComponent(out, *static_cast<qeInstComp*>(child), unit);
        break;
      case QE_TYPE_INSTPIN:
        WriteGeometryPin(out, *static_cast<qeInstVia*>(child), unit);
        break;
      default:
        break;
    }
  }
  for (auto it = component.GetAttributeIterator(); it.GetNode() != nullptr; it++) {
    const std::string key = Std(it.GetNode()->GetKey());
    // The board tail computes and writes these four itself. Letting stored values through would
    // define them twice in a board block.
    if (key == "DEFAULT_PAD_SIZE" || key == "BOARD_PLACEMENT_CLEARANCE" || key == "BOARD_PLACEMENT_GRID" ||
        key == "BOARD_ROUTING_LAYERS")
      continue;
    const auto found = mapAttrNames.find(key);
    // Only names mapped to true are written. An unknown name is entered as false, which records
    // that it occurred but keeps it out of the output.
    if (found == mapAttrNames.end()) {
      mapAttrNames[key] = false;
      continue;
    }
    if (!found->second) continue;
    out += "$$attribute( \"" + key + "\", \"" + Std(it.GetNode()->value) + "\");";
    EndLine(out);
  }
  // Everything below belongs to the board block alone.
  if (kind != 0x2000000) return;
  std::unique_ptr<qePcbShape> made;
  // One outline from MakeBoardOutline stands in for each missing area: a board with only its
  // outline drawn gets the same shape again for routing and for placement.
  if (!boardOutline || !routing || !placement) {
    made = std::make_unique<qePcbShape>();
    MakeBoardOutline(made.get());
    if (!boardOutline) WriteShape(out, *made, 0x10001000, unit, nullptr);
    if (!routing) WriteShape(out, *made, 0x10011000, unit, nullptr);
    if (!placement) WriteShape(out, *made, 0x10010000, unit, nullptr);
  }
  // The defaults are given in millimetres and converted to the board's unit. On a board in mils
  // 0.0635 becomes 2.5 and 0.0127 becomes 0.5. pBoard must be set by the time a board block is
  // written.
  const double f = qeGetUnitFactor(QE_UNIT_MM, pBoard->GetUnit());
  const struct {
    const char* name;
    double value;
  } scaled[] = {{"DEFAULT_PAD_SIZE", 0.0635 * f},
                {"BOARD_PLACEMENT_GRID", 0.0127 * f},
                {"BOARD_PLACEMENT_CLEARANCE", 0.0127 * f}};
  for (const auto& a : scaled) {
    out += "$$attribute( \"";
    out += a.name;
    out += "\", \"\", , @scale , , [";
    Fixed(out, a.value, 5);
    out += ", 0]);";
    EndLine(out);
  }
  out += "$$attribute( \"BOARD_ROUTING_LAYERS\", \"\", , , , [";
  // Without a layer manager the count is written as -1.
  Int(out, pMgrLayer != nullptr ? pMgrLayer->GetConductorLayerCount() : -1);
  out += ", 0] );";
  EndLine(out);
  const qeLibStack* candidate = nullptr;
  if (pMgrPcbLib != nullptr)
    for (int32_t i = 0; i < pMgrPcbLib->GetStacks().GetCount(); ++i) {
      const auto* s = dynamic_cast<const qeLibStack*>(pMgrPcbLib->GetStacks().GetAt(i));
      // The loop does not stop at a hit, so the last stack that is plated and has neither bit of
      // 0x1000001 set becomes the default. If none qualifies, the attribute is left out.
      if (s != nullptr && (s->GetKindFlags() & 0x1000001u) == 0 && !IsUnplated(*s)) candidate = s;
    }
  if (candidate != nullptr) {
    qeString stack;
    GetPadstackName(*candidate, KIND_PIN, stack);
    out += "$$attribute( \"BOARD_DEFAULT_PADSTACK\", \"" + Std(stack) + "\");";
    EndLine(out);
  }
}

// Shapes of a board read from PADS carry their restrictions in their
// keep-out flags: each restriction is written on its own keep-out layer.
void qePcbWriterMBS::WriteKeepoutShape(std::string& out, const qePcbShape& shape, int32_t unit) {
  const int32_t code = ResolveSideCode(shape.GetLayer());
  const uint32_t n = static_cast<uint32_t>(code) & 0xFFFu;
  const auto flags = static_cast<uint32_t>(shape.GetKeepoutFlags());
  const qeObject* owner = shape.GetOwner();
  // This flag overrides the shape's own class and ends the method, so the finer flags below are
  // not looked at. Shapes owned directly by a library board are dropped.
  if ((flags & 0x10000u) != 0) {
    if (owner != nullptr && owner->GetTypeCode() == QE_TYPE_LIBBOARD) return;
    WriteShape(out, shape, static_cast<int32_t>(0x10013000u + n), unit, nullptr);
    return;
  }
  if ((flags & 0x20000u) != 0) return;
  // Without 0x40000 the shape carries no separate restrictions and goes out on its own layer.
  if ((flags & 0x40000u) == 0) {
    WriteShape(out, shape, code, unit, nullptr);
    return;
  }
  const auto* cell = dynamic_cast<const qeLibComp*>(owner);
  const bool boardItem = cell != nullptr && ((static_cast<uint32_t>(cell->GetKind()) >> 24) & 0xFFu) == 0x02u;
  // Each mask must be present in full, and the tests are independent, so one shape can be written
  // several times. Flags 0x4000C give layers 0x10013000 and 0x10015000; 0x40070 on a board item
  // gives 0x10012000 and, since it includes 0x40040, also 0x1001A000.
  if ((flags & 0x40070u) == 0x40070u && boardItem)
    WriteShape(out, shape, static_cast<int32_t>(0x10012000u | n), unit, nullptr);
  if ((flags & 0x40004u) == 0x40004u) WriteShape(out, shape, static_cast<int32_t>(0x10013000u | n), unit, nullptr);
  if ((flags & 0x40008u) == 0x40008u) WriteShape(out, shape, static_cast<int32_t>(0x10015000u | n), unit, nullptr);
  if ((flags & 0x40040u) == 0x40040u) WriteShape(out, shape, static_cast<int32_t>(0x1001A000u | n), unit, nullptr);
}

// ---- outlines -------------------------------------------------------------------------------

void qePcbWriterMBS::WriteShape(std::string& out, const qeGfxShape& shape, int32_t code, int32_t unit,
                                const qeTransform* transform) {
  const uint32_t cls = ClassOf(code);
  double w = shape.width;
  // Filled shapes and these area classes are described by their outline alone, so the line width
  // must not reach the path and circle commands below.
  if (shape.filled == 1 || (cls >= 0x10010000u && cls <= 0x10015000u) || cls == 0x1001B000u || cls == 0x10021000u)
    w = 0;
  // Circles leave before the outline is looked at; WriteCircleShape works out the width for itself
  // from the shape.
  if (shape.kind == 256) {
    WriteCircleShape(out, shape, code, unit, 1.0);
    return;
  }
  const qePolygon* source = shape.GetOutline();
  if (source == nullptr || source->GetCount() < 2) return;
  // A copy, because the transform moves the points in place and the shape is const and may be
  // placed again by another pad.
  qePolygon outline;
  outline.InsertPolygonAt(0, *source);
  if (transform != nullptr)
    for (int32_t i = 0; i < outline.GetCount(); ++i) {
      qePoint& v = outline.GetAt(i);
      const qePoint moved = transform->GetTransformedPoint(v);
      v.x = moved.x;
      v.y = moved.y;
    }
  // The class decides before the fill does: area classes are closed polygons even when not filled,
  // and 0x10001000 is a path even when filled. Only classes not named here follow the filled flag.
  switch (cls) {
    case 0x1000D000u:
    case 0x10010000u:
    case 0x10011000u:
    case 0x10013000u:
    case 0x10014000u:
    case 0x10015000u:
    case 0x1001B000u:
    case 0x10021000u:
      WritePolygon(out, outline, code, unit);
      return;
    case 0x10001000u:
      WritePath(out, outline, code, unit, w);
      return;
    case 0x10005000u:
    case 0x10006000u:
    case 0x13037000u:
      // Two points cannot enclose an area and are written as a path. From three on it is a circle
      // or a polygon.
      if (outline.GetCount() >= 3) {
        if (outline.IsCircle()) {
          // In a circle outline point 1 is the arc centre, so it gives the position, and the width
          // of the bounds gives the diameter.
          const qeRect box = outline.GetBounds();
          WriteCircleLine(out, GetLayerName(code), outline.GetAt(1).x, outline.GetAt(1).y, box.GetWidth(), w, unit);
        } else {
          WritePolygon(out, outline, code, unit);
        }
      } else {
        WritePath(out, outline, code, unit, w);
      }
      return;
    default:
      if (shape.filled == 1)
        WritePolygon(out, outline, code, unit);
      else
        WritePath(out, outline, code, unit, w);
      return;
  }
}

// Takes the diameter, not the radius, followed by the line width. An empty layer name writes
// nothing.
void qePcbWriterMBS::WriteCircleLine(std::string& out, const qeString& name, double x, double y, double diameter,
                                     double width, int32_t unit) const {
  if (name.IsEmpty()) return;
  out += "$$circle(\"" + Std(name) + "\", ";
  for (double v : {x, y, diameter}) {
    Fixed(out, ToOutputLength(v, unit), 5);
    out += ", ";
  }
  Fixed(out, ToOutputLength(width, unit), 5);
  out += ");";
  EndLine(out);
}

void qePcbWriterMBS::WriteCircleShape(std::string& out, const qeGfxShape& shape, int32_t code, int32_t unit,
                                      double scale) {
  if (!IsLayerWritable(code)) return;
  // Outline classes do not use the circle command. Their circle is written from the shape's
  // outline, as a polygon when it has no width and otherwise as a path; the scale is not applied
  // there.
  if (IsOutlineClass(code)) {
    if (shape.GetOutline() == nullptr) return;
    if (std::fabs(shape.width) <= kTolerance)
      WritePolygon(out, *shape.GetOutline(), code, unit);
    else
      WritePath(out, *shape.GetOutline(), code, unit, shape.width);
    return;
  }
  // The scale applies to position, diameter and line width alike. A filled circle is written with
  // width 0, so that its size is the diameter alone.
  WriteCircleLine(out, GetLayerName(code), shape.position.x * scale, shape.position.y * scale, shape.size.width * scale,
                  shape.filled == 1 ? 0 : shape.width * scale, unit);
}

void qePcbWriterMBS::WritePolygon(std::string& out, const qePolygon& polygon, int32_t code, int32_t unit) {
  const qeString name = GetLayerName(code);
  if (!IsLayerWritable(code) || name.IsEmpty()) return;
  qeContainerVector<qePoint> points;
  int32_t count = 0;
  // Outlines have no arcs here: chords within the writers' tolerance or
  // the unit's written step, whichever is coarser.
  qeFlattenArcsWithin(polygon, qeWriterArcTolerance(unit, OutputStep(unit)), &points, count);
  // Checked after the arcs are flattened, since that is what fixes the final number of points.
  if (count < 2) return;
  // The closing point is not written again; an outline left open keeps
  // its last corner.
  const qePoint& first = points.GetAt(0);
  const qePoint& last = points.GetAt(count - 1);
  const bool closed = std::fabs(first.x - last.x) <= kTolerance && std::fabs(first.y - last.y) <= kTolerance;
  // A square stored as five points, the last equal to the first, gives one initial and three
  // terminal lines. The same square left open with four points gives the same four lines.
  const int32_t written = closed ? count - 1 : count;
  Point(out, "$$initial([", points.GetAt(0).x, points.GetAt(0).y, unit, "], , @nosnap );");
  for (int32_t i = 1; i < written; ++i)
    Point(out, "$$terminal([", points.GetAt(i).x, points.GetAt(i).y, unit, "] );");
  WriteOutlineEnd(out, code, name, unit, false, 0);
}

// Keeps arcs as arc commands and gathers the straight points between them into runs, each closed
// by its own path command. For A, B, centre C, D, E it writes path A to B, an arc from B to D
// around C, then path D to E.
void qePcbWriterMBS::WritePath(std::string& out, const qePolygon& polygon, int32_t code, int32_t unit, double width) {
  const qeString name = GetLayerName(code);
  if (!IsLayerWritable(code) || name.IsEmpty()) return;
  const int32_t n = polygon.GetCount();
  bool run = false, lastEndsArc = false;
  for (int32_t i = 0; i + 1 < n; ++i) {
    const qePoint& v = polygon.GetAt(i);
    // A point with a radius is the centre of an arc between its two neighbours, so it needs one
    // before it. The open run must be ended first, or its path command would come after the arc.
    if (std::fabs(v.r) > kTolerance && i > 0) {
      if (run) WriteOutlineEnd(out, code, name, unit, true, width);
      run = false;
      WriteArc(out, polygon.GetAt(i - 1), v, polygon.GetAt(i + 1), code, width, unit);
      // True when the arc's end is the last point. The tail below then has nothing left to write.
      lastEndsArc = i + 1 == n - 1;
      continue;
    }
    lastEndsArc = false;
    if (!run) {
      // The next point is an arc centre and the arc command writes its own start, so beginning a
      // run here would leave a path of one point.
      if (std::fabs(polygon.GetAt(i + 1).r) > kTolerance) continue;
      Point(out, "$$initial([", v.x, v.y, unit, "], , @nosnap );");
      run = true;
    } else {
      Point(out, "$$terminal([", v.x, v.y, unit, "] );");
    }
  }
  // The loop stops one short because it looks ahead, so the last point is added here and the run
  // closed. A polygon of a single point comes straight here and opens its own run.
  if (n > 0 && !lastEndsArc) {
    if (!run)
      Point(out, "$$initial([", polygon.GetAt(n - 1).x, polygon.GetAt(n - 1).y, unit, "], , @nosnap );");
    else
      Point(out, "$$terminal([", polygon.GetAt(n - 1).x, polygon.GetAt(n - 1).y, unit, "] );");
    WriteOutlineEnd(out, code, name, unit, true, width);
  }
}

void qePcbWriterMBS::WriteOutlineEnd(std::string& out, int32_t code, const qeString& name, int32_t unit, bool path,
                                     double width) {
  // Ends the list of points begun by the initial line. The class is tested first: keep-out and
  // area classes become marked attributes whatever path says, and only the remaining ones choose
  // between path and polygon. The width is used by the path command alone.
  const uint32_t cls = ClassOf(code), number = static_cast<uint32_t>(code) & 0xFFFu;
  if (cls == 0x1000D000u || cls == 0x10010000u || cls == 0x10011000u) {
    out += "$$attribute( \"" + Std(name) + "\", \"\", @mark, @scale, \"\" );";
    EndLine(out);
  } else if (cls == 0x10012000u) {
    // Numbers 0 and 0xFFF stand for both sides and write both lines, 1 writes only Place_1 and 2
    // only Place_2. Any other number writes neither.
    if (number == 0 || number == 1 || number == 0xFFF) {
      out += "$$attribute( \"" + Std(name) + "\", \"Place_1\", @mark, @scale, \"\" );";
      EndLine(out);
    }
    if (number == 0 || number == 2 || number == 0xFFF) {
      out += "$$attribute( \"" + Std(name) + "\", \"Place_2\", @mark, @scale, \"\" );";
      EndLine(out);
    }
  } else if (cls == 0x10013000u || cls == 0x10014000u || cls == 0x10015000u || cls == 0x1001B000u ||
             cls == 0x10021000u) {
    // Numbers 0 and 0xFFF name no single layer, so layer 1 is looked up for them. If the layer is
    // not found or has no logical name, the output name of the code is written in its place.
    const uint32_t id = number == 0 || number == 0xFFF ? 1u : number;
    const qePcbLayer* layer = pMgrLayer != nullptr ? pMgrLayer->FindLayer(id) : nullptr;
    qeString logical, physical;
    if (layer != nullptr) GetLayerNames(*layer, logical, physical);
    if (logical.IsEmpty()) logical = name;
    out += "$$attribute( \"" + Std(name) + "\", \"" + Std(logical) + "\", @mark, @scale, \"\" );";
    EndLine(out);
  } else if (path) {
    out += "$$path( \"" + Std(name) + "\", ";
    Fixed(out, ToOutputLength(width, unit), 5);
    out += " );";
    EndLine(out);
  } else {
    out += "$$polygon( \"" + Std(name) + "\" );";
    EndLine(out);
  }
}

void qePcbWriterMBS::WriteArc(std::string& out, const qePoint& start, const qePoint& centre, const qePoint& end,
                              int32_t code, double width, int32_t unit) {
  const qeString name = GetLayerName(code);
  // Coinciding ends mean a full circle, for which start and end angle say nothing about the sweep.
  // With a radius of nearly zero it still goes out as an arc command.
  const bool full = std::fabs(start.x - end.x) <= kTolerance && std::fabs(start.y - end.y) <= kTolerance;
  if (!full || std::fabs(centre.r) <= kTolerance) {
    if (!IsLayerWritable(code) || name.IsEmpty()) return;
    double a1 = qeLine(centre, start).GetAngle(QE_ANGLE_DEGREE), a2 = qeLine(centre, end).GetAngle(QE_ANGLE_DEGREE);
    // The sign of the radius gives the direction: positive sweeps upward in angle from start to
    // end, negative downward. From 350 to 10 degrees, a positive radius turns 350 into -10 and the
    // middle is 0; a negative one leaves it and the middle is 180.
    if (centre.r > 0) {
      while (a1 > a2) a1 -= 360;
    } else {
      while (a1 < a2) a1 += 360;
    }
    // fmod keeps the sign of its argument, so a middle of -40 has to be raised to 320.
    double mid = std::fmod((a1 + a2) / 2, 360.0);
    if (mid < 0) mid += 360;
    // The middle point starts on the X axis at the arc's radius, is turned about the origin and
    // only then moved to the centre. The command takes three points on the arc, so the centre
    // itself is not written.
    qePoint m(std::fabs(centre.r), 0);
    qeRotatePoint(m, mid);
    m.x += centre.x;
    m.y += centre.y;
    out += "$$arc( \"" + Std(name) + "\"";
    for (double v : {start.x, start.y, m.x, m.y, end.x, end.y, width}) {
      out += ", ";
      Fixed(out, ToOutputLength(v, unit), 5);
    }
    out += " );";
    EndLine(out);
    return;
  }
  // A full circle given as an arc: the command takes the diameter, as every
  // other circle command writes it.
  const double diameter = 2 * std::fabs(centre.r);
  if (IsOutlineClass(code)) {
    qeGfxShape circle;
    circle.kind = 256;
    circle.position = qePoint(centre.x, centre.y);
    circle.size = qeSize(diameter, diameter);
    // The outline has to be built from position and size before GetOutline() is used below.
    circle.UpdateOutline();
    if (circle.GetOutline() == nullptr) return;
    if (std::fabs(width) <= kTolerance)
      WritePolygon(out, *circle.GetOutline(), code, unit);
    else
      WritePath(out, *circle.GetOutline(), code, unit, width);
    return;
  }
  if (IsLayerWritable(code)) WriteCircleLine(out, name, centre.x, centre.y, diameter, width, unit);
}

// ---- texts, added components and pins ----------------------------------------------------------

void qePcbWriterMBS::WriteText(std::string& out, const qePcbLabel& label, int32_t code, int32_t unit,
                               const qeString& text) {
  const qeString name = GetLayerName(code);
  if (name.IsEmpty() || !IsLayerWritable(code)) return;
  // All sizes and positions below come from the converted label, not from the original one.
  qeGfxLabel font;
  label.ConvertToFont("std", font, code, false);
  qeString value;
  MakeTextValue(text, value);
  if (value.IsEmpty()) return;
  const double n = static_cast<double>(value.GetLength());
  // The mean advance of a character divided by its height. Four characters 8 wide with gaps of 2
  // and height 10 give (3 * 2 + 4 * 8) / 4 / 10 = 0.95. The empty text has returned already, so n
  // is at least 1; a height of nearly zero gives 1.
  const double ratio =
      font.charHeight > kTolerance ? ((n - 1) * font.spacing + n * font.charWidth) / n / font.charHeight : 1.0;
  out += "$$text( \"" + Std(name) + "\", \"" + Std(value) + "\", ";
  Fixed(out, ToOutputLength(font.position.x, unit), 5);
  out += ", ";
  Fixed(out, ToOutputLength(font.position.y, unit), 5);
  out += ", ";
  Fixed(out, ToOutputLength(font.charHeight, unit), 5);
  out += ", " + GetJustificationWord(font.vJustify, font.hJustify) + ", ";
  Fixed(out, font.angle, 5);
  out += ", ";
  Fixed(out, ratio, 5);
  out += ", ";
  Fixed(out, ToOutputLength(font.strokeWidth, unit), 5);
  out += ", \"std\", \"None\", 0.0, 0.0, ";
  // The text before ends in a comma and this one begins with one, which leaves an empty argument
  // between them.
  out += font.mirror != 0 ? ", @mirror" : ", @nomirror";
  if (font.angleMode == 1 || font.angleMode == 2) out += ", @right_reading";
  out += ");";
  EndLine(out);
}

// True tells the caller that this was a reference text, kind 2, on class 0x10002000. Labels on
// layer 0x1200E000 are not written.
bool qePcbWriterMBS::WriteGeometryLabel(std::string& out, const qePcbLabel& label, int32_t unit) {
  if (static_cast<uint32_t>(label.GetLayer()) == 0x1200E000u) return false;
  int32_t code = ResolveSideCode(label.GetLayer());
  const int32_t kind = label.GetLabelKind();
  // For sources other than BoardStation, class 0x10002000 is kept for reference texts. Other
  // labels move to 0x10003000 with their number unchanged, so 0x10002001 becomes 0x10003001.
  if (SourceKind() != QE_WRITER_BOARDSTATION && ClassOf(code) == 0x10002000u && kind != 2)
    code = static_cast<int32_t>(0x10003000u | (static_cast<uint32_t>(code) & 0xFFFu));
  // Kinds 2 and 3 are written as placeholders instead of the label's own text.
  const qeString text = kind == 2 ? qeString("^$ref") : (kind == 3 ? qeString("^$comp") : label.name);
  WriteText(out, label, code, unit, text);
  return kind == 2 && ClassOf(code) == 0x10002000u;
}

void qePcbWriterMBS::WriteAddedComponent(std::string& out, const qeInstComp& component, int32_t unit) {
  qeString name;
  if (!MakeIdentifier(component.GetLinkName(), name)) return;
  const double r = component.GetScale();
  int64_t p = 1, q = 1;
  // The add command takes the scale as a fraction p/q. A scale within the tolerance of a whole
  // number is written over 1.
  if (std::fabs(r - std::round(r)) <= kTolerance) {
    p = static_cast<int64_t>(std::llround(r));
  } else {
    // d is the fractional part in ten-millionths. For 1.5 it is 5000000, the common divisor with
    // 10000000 is 5000000, and the result is 3/2.
    const auto d = static_cast<int64_t>((r - std::floor(r)) * 10000000);
    // Repeating decimals need a slightly smaller denominator to reduce well. For 4/3, d is 3333333
    // and the remainder 1, so q0 becomes 9999999 and the result is 4/3. The test on d keeps the
    // remainder from dividing by zero.
    const int64_t q0 = d > 0 && 10000000 % d < 10 ? 10000000 - 10000000 % d : 10000000;
    const int64_t g = std::gcd(std::max<int64_t>(d, 1), q0);
    q = q0 / g;
    p = d / g + static_cast<int64_t>(r) * q;
  }
  out += "$$add( \"" + Std(name) + "\", ";
  Fixed(out, ToOutputLength(component.GetOrigin().x, unit), 5);
  out += ", ";
  Fixed(out, ToOutputLength(component.GetOrigin().y, unit), 5);
  out += ", \"" + Std(component.GetSourcePartName()) + "\", ";
  Int(out, GetOrientationCode(component.GetAngle(), component.IsMirrored()));
  out += ", ";
  Int(out, p);
  out += ", ";
  Int(out, q);
  out += ");";
  EndLine(out);
}

void qePcbWriterMBS::WriteGeometryPin(std::string& out, const qeInstVia& pin, int32_t unit) {
  const qeLibStack* stack = pin.GetLibStack();
  if (stack == nullptr) return;
  const bool mechanical = (stack->GetKindFlags() & qeLibStack::KIND_MECHANICAL) != 0 || IsUnplated(*stack);
  if (!mechanical) {
    if (stack->GetPads().GetCount() == 0) return;
    const auto* numbered = dynamic_cast<const qeInstPin*>(&pin);
    qeString number = numbered != nullptr ? numbered->GetPinNumber() : qeString("");
    // For PADS the number comes from the part's pin list: pin index 2 takes the third name. An
    // index outside the list keeps the pin's own number.
    if (SourceKind() == QE_WRITER_PADS && pPartPins != nullptr && numbered != nullptr) {
      const int32_t i = numbered->GetPinIndex() + 1;
      if (i >= 1 && i <= static_cast<int32_t>(pPartPins->size()))
        number = (*pPartPins)[static_cast<size_t>(i - 1)].c_str();
    }
    qeString made;
    // The number of pins in the part is passed along, or 0 when the component is written without a
    // part.
    MakePinNumber(number, pPartPins != nullptr ? static_cast<int32_t>(pPartPins->size()) : 0, made);
    qeString stackName;
    GetInstancePadstackName(pin, KIND_PIN, false, stackName);
    out += "$$attribute(\"COMPONENT_PIN_DEFINITION\", \"" + Std(made) + "\", , @scale, , [";
    Fixed(out, ToOutputLength(pin.GetOrigin().x, unit), 5);
    out += ", ";
    Fixed(out, ToOutputLength(pin.GetOrigin().y, unit), 5);
    out += "]);";
    EndLine(out);
    // Ties the padstack to the pin by repeating the same made-up number as the definition above,
    // so the two lines must use one value.
    out += "$$attribute(\"COMPONENT_PADSTACK_OVERRIDE\", \"" + Std(made) + ", " + Std(stackName) + "\");";
    EndLine(out);
    return;
  }
  // For other sources a mechanical pin is an added instance of a generic part. For BoardStation
  // sources its drill is written straight into the open component block, moved by the pin's
  // origin; a stack without a hole is skipped, as it would otherwise get terminal attributes.
  if (SourceKind() != QE_WRITER_BOARDSTATION)
    WriteAddedHole(out, pin, stack->GetUnit());
  else if (stack->GetHole() != nullptr)
    WriteDrillAttributes(out, *stack, KIND_PIN, &pin);
}

void qePcbWriterMBS::WriteAddedHole(std::string& out, const qeInstVia& pin, int32_t unit) {
  qeString name;
  // A null result means that there is no block to refer to, so no add line is written.
  if (GetInstancePadstackName(pin, KIND_PIN, true, name) == nullptr) return;
  out += "$$add( \"" + Std(name) + "\", ";
  Fixed(out, ToOutputLength(pin.GetOrigin().x, unit), 5);
  out += ", ";
  Fixed(out, ToOutputLength(pin.GetOrigin().y, unit), 5);
  out += ", \"" + Std(name) + "\", ";
  Int(out, GetOrientationCode(pin.GetAngle(), pin.IsMirrored()));
  // Holes are added unscaled: the closing 1, 1 is the same p and q pair that WriteAddedComponent
  // computes.
  out += ", 1, 1);";
  EndLine(out);
}

}  // namespace qeLibrary
