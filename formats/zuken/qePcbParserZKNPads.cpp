// The ftf file's library of pads and padstacks, with their holes.
#include <cmath>
#include <memory>

#include "formats/zuken/qePcbParserZKN.h"
#include "formats/zuken/qeZukenNumber.h"
#include "foundation/qeMsg.h"
#include "geometry/qeGfxShape.h"
#include "model/qeInstPad.h"
#include "model/qeLibBoard.h"
#include "model/qeLibPad.h"
#include "model/qeLibStack.h"
#include "model/qeMgrPcbLib.h"

namespace qeLibrary {

namespace {

// Layer classes of the pads of a padstack besides the connect pad.
constexpr uint32_t kNoConnectClass = 0x1000F000;
constexpr uint32_t kThermalClass = 0x10008000;
constexpr uint32_t kClearanceClass = 0x10009000;
// Use bit of a no-connect pad (the model marks the others by layer class).
constexpr int32_t kUseNoConnect = 8;
// Pads any design may place, however small its files.
constexpr int64_t kPadAllowance = 4096;

// Only the letters a to z change, one byte at a time, so the result does not depend on the locale
// and other bytes pass through as they are.
std::string Upper(const qeString& text) {
  std::string s(static_cast<const char*>(text));
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

double Number(const qeString& text) { return qeZukenToLength(std::string_view(static_cast<const char*>(text))); }

}  // namespace

// Must run before BindPadstacks: AddPadOfKind finds pads by name and places nothing for a name the
// library does not hold. A bad pad entry is passed over without changing the result; false means
// only that the pads section is absent.
bool qePcbParserZKN::BindPads() {
  qeZukenNode* root = GetRoot(QE_ZUKEN_FTF);
  qeZukenNode* pads = root != nullptr ? root->Find("pads") : nullptr;
  if (pads == nullptr) return false;
  qeZukenNode::List entries;
  pads->CollectAll("pad", entries);
  for (qeZukenNode* entry : entries) BindPad(entry);
  return true;
}

bool qePcbParserZKN::BindPad(qeZukenNode* entry) {
  if (entry == nullptr || entry->GetChildCount() == 0) return false;
  auto pad = std::make_unique<qeLibPad>();
  pad->SetDesignKind(QE_KIND_ZUKEN);
  pad->SetUnit(pBoard->GetUnit());
  pad->SetName(entry->GetValue(0));
  if (qeZukenNode* geometry = entry->Find("geometry"); geometry != nullptr) {
    for (qeZukenNode* child = geometry->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
      auto shape = std::make_unique<qeGfxShape>();
      // A child that ReadShape rejects is left out and the rest are kept, so a pad can enter the
      // library with fewer shapes, or with none.
      if (!ReadShape(child, *shape, nullptr)) continue;
      shape->filled = 1;
      pad->AddShape(shape.release());
      pad->XUpdateBoundBox();
    }
  }
  // The unique_ptr gives up the pad only after AddPad succeeds, so a refused pad is freed on
  // return and its properties are not added.
  if (!pMgrPcbLib->AddPad(pad.get())) return false;  // the name is taken: the first pad stays
  qeLibPad* kept = pad.release();
  AddProperties(entry, kept);
  return true;
}

// A padstack that fails to bind is passed over. False means that the section is absent or that the
// pad limit was passed; padstacks added before that point stay in the library.
bool qePcbParserZKN::BindPadstacks() {
  qeZukenNode* root = GetRoot(QE_ZUKEN_FTF);
  qeZukenNode* stacks = root != nullptr ? root->Find("padstacks") : nullptr;
  if (stacks == nullptr) return false;
  qeZukenNode::List entries;
  stacks->CollectAll("padstack", entries);
  for (qeZukenNode* entry : entries) {
    if (entry->GetChildCount() == 0) continue;
    if (pMgrPcbLib->FindStack(entry->GetValue(0)) == nullptr) BindPadstack(entry, nullptr);
    // AddPadOfKind counts the placed pads. With m_inputBytes at 10000 the limit is 14096, and a
    // count of 14097 stops the read. The test runs after a whole padstack, so a single one can
    // overshoot it.
    if (m_padsPlaced > m_inputBytes + kPadAllowance) {
      // An inner pad set is placed on every inner layer: thousands of layers
      // times thousands of padstacks is damage, not a design.
      qeMsgReport(QE_LEVEL_ERROR, "QEMSG_PCBPARSERZKN_TOOMANYPADS_D", static_cast<int>(m_padsPlaced));
      return false;
    }
  }
  return true;
}

bool qePcbParserZKN::BindPadstack(qeZukenNode* entry, qeLibStack* existing) {
  if (existing != nullptr) return true;
  // Any type other than PLATED, in upper or lower case, counts as not plated.
  const bool plated = Upper(GetKeywordValue(entry, "type", 0)) == "PLATED";
  const bool through = Upper(GetKeywordValue(entry, "throughMode", 0)) == "THROUGH";
  auto stack = std::make_unique<qeLibStack>();
  stack->SetDesignKind(QE_KIND_ZUKEN);
  stack->SetUnit(pBoard->GetUnit());
  stack->SetName(entry->GetValue(0));
  // The kind sits in bits 16 to 23: they are cleared first, and the other flag bits carry over.
  stack->SetKindFlags((stack->GetKindFlags() & ~0xFF0000u) |
                      (through ? qeLibStack::KIND_THROUGH : qeLibStack::KIND_SMD));
  // A hole that cannot be read does not stop the padstack, which is then kept without one; a
  // failure in BindPadSets discards it.
  if (through) BindPadstackHole(entry, stack.get(), plated);
  if (!BindPadSets(entry, stack.get(), through)) return false;
  stack->XUpdateBoundBox();
  if (!pMgrPcbLib->AddStack(stack.get())) return false;
  qeLibStack* kept = stack.release();
  AddProperties(entry, kept);
  return true;
}

// Works out the layer span and size first, then shares one library hole among padstacks whose
// plating, width and height give the same name. A padstack without a hole node is not an error.
bool qePcbParserZKN::BindPadstackHole(qeZukenNode* entry, qeLibStack* stack, bool plated) {
  qeZukenNode* hole = entry->Find("hole");
  if (hole == nullptr) return true;
  qeZukenNode* geometry = hole->Find("geometry");
  if (geometry == nullptr) return false;
  const std::string_view word = geometry->GetValueView(0);
  // These sizes hold for a geometry word that none of the branches below handles.
  double width = 3.0, height = 3.0;
  const int32_t plating = plated ? qeLibHole::PLATED : qeLibHole::NOT_PLATED;

  if (const qeZukenNode* span = hole->Find("fromTo"); span != nullptr) {
    const int32_t from = qeZukenToInt(span->GetValueView(0)), to = qeZukenToInt(span->GetValueView(1));
    // Cut to the board's layers as a via's span is; a first layer of 0
    // still means the hole keeps the stack's own span.
    const int32_t first = from == 0 ? 0 : IBoundSpan(from);
    int32_t last = IBoundSpan(to);
    if ((from != 0 && first != from) || last != to) ReportSpanCut(from, to);
    // A span to the last conductive layer ends on the bottom (4094), as a
    // via's span does.
    if (m_conductiveCount > 1 && last == m_conductiveCount) last = static_cast<int32_t>(QE_ZUKEN_BOTTOM);
    // On a board of 8 conductive layers a span from 1 to 8 becomes the single buildup 1 to 4094,
    // in place of whatever buildups the stack had.
    if (first != 0) {
      stack->ClearBuildups();
      stack->AddBuildup(first, last);
    }
  }

  if (word == "circle") {
    // The circle value is a radius: 0.4 gives a width and a height of 0.8.
    width = height = 2.0 * Number(GetKeywordValue(geometry, "circle", 0));
  } else if (word == "oblong") {
    width = Number(GetKeywordValue(geometry, "width", 0));
    qeZukenNode::List points;
    hole->CollectAll("pt", points);
    // A slot needs exactly two points of two values each. Otherwise no hole is made or attached,
    // though a buildup set above remains.
    if (points.size() != 2 || points[0]->GetChildCount() != 2 || points[1]->GetChildCount() != 2) return false;
    qePoint a, b;
    ReadPoint(points[0], a);
    ReadPoint(points[1], b);
    // The slot's length between its end points, in whatever direction it runs.
    height = qeZukenDistance(a, b);
  } else if (word == "oval" || word == "squareHole") {
    width = Number(GetKeywordValue(geometry, "width", 0));
    height = Number(GetKeywordValue(geometry, "height", 0));
  }

  qeString name;
  qeMgrPcbLib::FormatHoleName(plating, width, height, 0, 0, name);
  qeLibHole* library = pMgrPcbLib->FindHole(name);
  if (library == nullptr) {
    // Only the first child of the geometry gives the library hole its shape.
    qeZukenNode* primitive = geometry->GetFirstChild();
    if (primitive == nullptr) return false;
    auto made = std::make_unique<qeLibHole>();
    if (!ReadShape(primitive, *made, nullptr)) return false;
    made->SetName(name);
    made->SetDesignKind(QE_KIND_ZUKEN);
    made->SetUnit(stack->GetUnit());
    made->SetPlatingCode(plating);
    made->XUpdateBoundBox();
    if (!pMgrPcbLib->AddHole(made.get())) return false;
    library = made.release();
    // The properties come from the padstack that first made this hole; a later padstack that
    // shares it adds none.
    AddProperties(entry, library);
  }
  auto instance = std::make_unique<qeInstHole>();
  instance->SetLibItem(library);
  instance->SetGeometryName(name);
  instance->XUpdateBoundBox();
  stack->SetHole(instance.release());
  return true;
}

// Sorts the pad sets by footprint layer name into top, bottom and inner sets, which are spread
// over the conductive layers, and the others, which go on one layer each.
bool qePcbParserZKN::BindPadSets(qeZukenNode* entry, qeLibStack* stack, bool through) {
  qeZukenNode::List sets;
  entry->CollectAll("padSet", sets);
  const std::string* names = m_footNames[through ? 0 : 1];
  qeZukenNode* chosen[3] = {};  // top, bottom, inner
  qeZukenNode::List others;
  for (qeZukenNode* set : sets) {
    const qeZukenNode* first = set->GetFirstChild();
    if (first == nullptr || first->GetChildCount() == 0) continue;
    const std::string_view foot = first->GetValueView(0);
    bool matched = false;
    for (int w = 0; w < 3; ++w) {
      // An empty name matches nothing. Of two sets with the same layer name the later one is
      // chosen, and one set fills several places when their names are equal.
      if (!names[w].empty() && foot == names[w]) {
        chosen[w] = set;
        matched = true;
      }
    }
    if (!matched) others.push_back(set);
  }

  // The kind nodes of each chosen set, found once: an inner set is placed
  // on every inner layer.
  static const char* const kKinds[] = {"connect", "noconnect", "clearance", "thermal"};
  qeZukenNode* kinds[3][4] = {};
  for (int w = 0; w < 3; ++w)
    for (int k = 0; k < 4 && chosen[w] != nullptr; ++k) kinds[w][k] = chosen[w]->Find(kKinds[k]);
  const auto place = [this, stack, &kinds](int which, uint32_t layer) {
    for (qeZukenNode* node : kinds[which])
      if (node != nullptr) AddPadOfKind(node, stack, layer);
  };
  if (!through) {
    place(0, 1);
  } else {
    // With 4 conductive layers the top set goes on 1, the inner set on 2 and 3 and the bottom set
    // on 4094. Layer 1 is tested first, so a board of one layer gets the top set alone.
    for (int32_t i = 1; i <= m_conductiveCount; ++i) {
      if (i == 1)
        place(0, 1);
      else if (i == m_conductiveCount)
        place(1, QE_ZUKEN_BOTTOM);
      else if (chosen[2] != nullptr)
        place(2, static_cast<uint32_t>(i));
    }
  }

  for (qeZukenNode* set : others) {
    if (set->GetChildCount() < 2) continue;
    const qeZukenNode* first = set->GetFirstChild();
    if (first->GetChildCount() == 0) continue;
    const uint32_t code = FindFootprintLayerCode(through ? "A_THRU" : "A", first->GetValueView(0));
    // One unknown layer name makes BindPadstack discard the whole padstack, with the pads already
    // placed on it.
    if (code == 0) return false;
    // Child 0 names the footprint layer and child 1 is the pad kind to place; further children are
    // not read.
    AddPadOfKind(set->GetChild(1), stack, code);
  }
  return true;
}

bool qePcbParserZKN::AddPadOfKind(qeZukenNode* kind, qeLibStack* stack, uint32_t code) {
  if (kind == nullptr || stack == nullptr) return false;
  const qeString name = GetKeywordValue(kind, "pad", 0);
  qeLibPad* library = pMgrPcbLib->FindPad(name);
  if (library == nullptr) return false;
  // A connect pad keeps the plain code, while the other kinds add their class: a thermal pad on
  // layer 2 gets 0x10008002.
  uint32_t layer = code;
  if (kind->IsNamed("noconnect"))
    layer = kNoConnectClass | code;
  else if (kind->IsNamed("thermal"))
    layer = kThermalClass | code;
  else if (kind->IsNamed("clearance"))
    layer = kClearanceClass | code;
  // The bit goes on the shared library pad, not on the instance, so it shows in every padstack
  // that uses this pad.
  if (kind->IsNamed("noconnect")) library->SetPadUse(library->GetPadUse() | kUseNoConnect);
  library->SetDesignKind(QE_KIND_ZUKEN);
  ++m_padsPlaced;
  auto* pad = new qeInstPad();
  pad->SetLayer(static_cast<int32_t>(layer));
  pad->SetGeometryName(name);
  pad->SetLibItem(library);
  pad->SetPosition(qePoint(0, 0));
  pad->XUpdateBoundBox();
  pad->SetOwner(stack);
  // The padstack marks the pad's use by its layer class and replaces a pad
  // already on that layer.
  stack->AddPad(pad);
  return true;
}

}  // namespace qeLibrary
