/*
 * Shows the selected objects of a design as rows of a property list. ShowSelection chooses by
 * count: an empty selection clears the list, a single object goes to ShowObject, which picks a
 * sheet by type code, and several go to ShowObjectCount, which tallies them by type. Rows are
 * added through the small Add helpers, which use m_list without a check and rely on their callers
 * for it. Board and stack-up data are asked of the frame's active view at each call, so the code
 * allows for their absence.
 */
#include "ui/qePropertiesBar.h"

#include <map>

#include "model/qeCadPart.h"
#include "model/qeCadPcb.h"
#include "model/qeGbrLine.h"
#include "model/qeGbrPolygon.h"
#include "model/qeGbrShape.h"
#include "model/qeInstComp.h"
#include "model/qeInstPad.h"
#include "model/qeInstVia.h"
#include "model/qeLibPad.h"
#include "model/qeLibStack.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrLayer.h"
#include "model/qeNetFill.h"
#include "model/qeNetSeg.h"
#include "model/qePcbDim.h"
#include "model/qePcbGraphicLabel.h"
#include "model/qePcbLayer.h"
#include "model/qeSchGfx.h"
#include "model/qeSchInst.h"
#include "model/qeSchNet.h"
#include "model/qeSchematic.h"
#include "model/qeTypeCodes.h"
#include "view/qePCBView.h"
#include "view/qeViewFrame.h"
#include "view/qeViewParts.h"

namespace qeLibrary {

namespace {

// One bit of the design kind, tested with &, so other bits may be set beside it.
constexpr int32_t kDesignKindGerber = 0x4000000;

}  // namespace

qePropertiesBar::qePropertiesBar(plat::ui::Widget* frame) : Pane(frame, COMMAND_ID, "Properties") {}

qePropertiesBar::~qePropertiesBar() {
  if (m_list) m_list->RemoveAll();
}

// A second call finds the list and changes nothing; -1 reports that the list could not be made.
// The closing AdjustLayout applies a size that OnSize may have stored before the list existed.
int32_t qePropertiesBar::OnCreate() {
  if (m_list) return 0;
  m_list = Add<plat::ui::PropertyList>(this, IDC_LIST);
  if (!m_list) return -1;
  m_list->Show(true);
  m_list->EnableSearch(true);
  m_list->onChanged = [this](int32_t id, const std::string&, const std::string&) { OnPropertyChanged(id); };
  AdjustLayout();
  return 0;
}

void qePropertiesBar::OnSize(int32_t cx, int32_t cy) {
  Pane::OnSize(cx, cy);
  m_width = cx;
  m_height = cy;
  AdjustLayout();
}

// Names take 35 percent of the width, rounded down: a width of 250 gives 87.
void qePropertiesBar::AdjustLayout() {
  if (!m_list) return;
  m_list->SetRect({0, 0, m_width, m_height});
  m_list->SetNameWidth(static_cast<int32_t>(0.35 * m_width));
}

void qePropertiesBar::OnSetFocus() {
  if (m_list) m_list->SetFocus();
}

qePCBView* qePropertiesBar::ActiveView() const { return m_frame ? m_frame->GetActiveDesignView() : nullptr; }

// Null without an active view and also when that view has no board, so callers must test the
// result.
qeLibBoard* qePropertiesBar::ActiveBoard() const {
  qePCBView* view = ActiveView();
  return view ? view->GetBoardPtr() : nullptr;
}

void qePropertiesBar::Redraw() {
  if (m_list) m_list->Invalidate();
}

// Copies the pointers, not the objects, into a vector so that both overloads share one set of
// rules. A null list becomes an empty vector and clears the sheet.
void qePropertiesBar::ShowSelection(const qeContainerLinear<qeObjCad*>* list) {
  std::vector<const qeObjCad*> objects;
  if (list) objects.reserve(static_cast<size_t>(list->GetCount()));
  if (list)
    for (auto it = list->GetIterator(); it.GetNode() != nullptr;) objects.push_back(it.GetNext());
  ShowSelection(&objects);
}

void qePropertiesBar::ShowSelection(const std::vector<const qeObjCad*>* list) {
  if (!list || list->empty())
    ShowObject(nullptr);
  else if (list->size() == 1)
    ShowObject(list->front());
  else
    ShowObjectCount(*list);
}

// Rows of the previous object go first, so null or a type without a sheet leaves the list empty.
// Each static_cast trusts the type code to match the class; a new case must pair them correctly.
void qePropertiesBar::ShowObject(const qeObjCad* object) {
  if (!m_list) return;
  m_list->RemoveAll();
  if (object) {
    switch (object->GetTypeCode()) {
      case QE_TYPE_CADNET: ShowNet(static_cast<const qeCadNet*>(object)); break;
      case QE_TYPE_PCBDIM: ShowDimension(static_cast<const qePcbDim*>(object)); break;
      case QE_TYPE_PCBLABEL: ShowLabel(static_cast<const qePcbLabel*>(object)); break;
      case QE_TYPE_INSTCOMP: ShowComponent(static_cast<const qeInstComp*>(object)); break;
      case QE_TYPE_INSTPIN: ShowPin(static_cast<const qeInstPin*>(object)); break;
      case QE_TYPE_INSTVIA: ShowVia(static_cast<const qeInstVia*>(object)); break;
      case QE_TYPE_NETFILL: ShowNetFill(static_cast<const qeNetFill*>(object)); break;
      case QE_TYPE_NETSEG:
      case QE_TYPE_NETSEGGUIDE:
      case QE_TYPE_NETSEGWIRE:
      case QE_TYPE_NETSEGARC:
        // Four type codes share this sheet, and the cast is checked at run time: an object that is
        // not a qeNetSeg shows no rows.
        if (auto* segment = dynamic_cast<const qeNetSeg*>(object)) ShowNetSegment(segment);
        break;
      case QE_TYPE_GBRSHAPE: ShowGerberFlash(static_cast<const qeGbrShape*>(object)); break;
      case QE_TYPE_GBRPOLYGON: ShowGerberPolygon(static_cast<const qeGbrPolygon*>(object)); break;
      case QE_TYPE_GBRLINE: ShowGerberLine(static_cast<const qeGbrLine*>(object)); break;
      case QE_TYPE_SCHSHAPE: ShowSchShape(static_cast<const qeSchShape*>(object)); break;
      case QE_TYPE_SCHLABEL: ShowSchLabel(static_cast<const qeSchLabel*>(object)); break;
      case QE_TYPE_SCHINST: ShowSchSymbol(static_cast<const qeSchInst*>(object)); break;
      case QE_TYPE_SCHPIN: ShowSchPin(static_cast<const qeSchPin*>(object)); break;
      case QE_TYPE_SCHSAMENET: ShowSchEntireNet(static_cast<const qeSchSameNet*>(object)); break;
      case QE_TYPE_SCHNET: ShowSchNet(static_cast<const qeSchNet*>(object)); break;
      case QE_TYPE_SCHNETSEG: ShowSchNetSegment(static_cast<const qeSchNetSeg*>(object)); break;
      default: break;  // shapes and design objects have no sheet
    }
  }
  Redraw();
}

// Needs a view with a board or a schematic and otherwise clears the list. Null entries and types
// without a counter are skipped, so the total can be smaller than the selection.
void qePropertiesBar::ShowObjectCount(const std::vector<const qeObjCad*>& list) {
  qePCBView* view = ActiveView();
  if (!m_list || !view || (!view->GetBoardPtr() && !view->GetSchematic())) {
    ShowObject(nullptr);
    return;
  }
  m_list->RemoveAll();
  // COUNTERS must stay last: it sizes the array that the other names index.
  enum Counter {
    NETS, SEGMENTS, COMPONENTS, PINS, FILLS, VIAS, LABELS, DIMENSIONS, REVIEWS, GUIDES,
    GBR_SHAPES, GBR_LINES, GBR_POLYGONS,
    SCH_PARTS, SCH_PINS, SCH_ENTIRE, SCH_NETS, SCH_SEGMENTS, SCH_SHAPES, SCH_TEXTS, COUNTERS
  };
  int32_t counts[COUNTERS] = {};
  for (const qeObjCad* object : list) {
    if (!object) continue;
    switch (object->GetTypeCode()) {
      case QE_TYPE_CADNET: ++counts[NETS]; break;
      case QE_TYPE_NETSEG:
      case QE_TYPE_NETSEGWIRE:
      case QE_TYPE_NETSEGARC: ++counts[SEGMENTS]; break;
      case QE_TYPE_INSTCOMP: ++counts[COMPONENTS]; break;
      case QE_TYPE_INSTPIN: ++counts[PINS]; break;
      case QE_TYPE_NETFILL: ++counts[FILLS]; break;
      case QE_TYPE_INSTVIA: ++counts[VIAS]; break;
      case QE_TYPE_PCBLABEL: ++counts[LABELS]; break;
      case QE_TYPE_PCBDIM: ++counts[DIMENSIONS]; break;
      case QE_TYPE_PCBREVIEW: ++counts[REVIEWS]; break;
      case QE_TYPE_NETSEGGUIDE: ++counts[GUIDES]; break;
      case QE_TYPE_GBRSHAPE: ++counts[GBR_SHAPES]; break;
      case QE_TYPE_GBRLINE: ++counts[GBR_LINES]; break;
      case QE_TYPE_GBRPOLYGON: {
        // The reader keeps stroked tracks as open polygons: they count as
        // lines.
        auto* polygon = dynamic_cast<const qeGbrPolygon*>(object);
        // A failed cast counts as a line too, the same as an unfilled polygon.
        ++counts[polygon && polygon->filled ? GBR_POLYGONS : GBR_LINES];
        break;
      }
      case QE_TYPE_SCHINST: ++counts[SCH_PARTS]; break;
      case QE_TYPE_SCHPIN: ++counts[SCH_PINS]; break;
      case QE_TYPE_SCHSAMENET: ++counts[SCH_ENTIRE]; break;
      case QE_TYPE_SCHNET: ++counts[SCH_NETS]; break;
      case QE_TYPE_SCHNETSEG: ++counts[SCH_SEGMENTS]; break;
      case QE_TYPE_SCHSHAPE: ++counts[SCH_SHAPES]; break;
      case QE_TYPE_SCHLABEL: ++counts[SCH_TEXTS]; break;
      default: break;
    }
  }
  struct Row {
    const char* name;
    Counter counter;
    bool inTotal;
  };
  // The tables fix the order of the rows and what enters the total. Guides have a row but stay out
  // of it: 2 segments, 1 via and 3 guides give Total 3 and Guide 3.
  static const std::vector<Row> kBoard = {
      {"Nets", NETS, true},     {"Segments", SEGMENTS, true}, {"Components", COMPONENTS, true},
      {"Pins", PINS, true},     {"Fills", FILLS, true},       {"Vias", VIAS, true},
      {"Label", LABELS, true},  {"Dimension", DIMENSIONS, true}, {"Review", REVIEWS, true},
      {"Guide", GUIDES, false}};
  static const std::vector<Row> kGerber = {
      {"Shape", GBR_SHAPES, true}, {"Line", GBR_LINES, true}, {"Polygon", GBR_POLYGONS, true}};
  static const std::vector<Row> kSchematic = {
      {"Part", SCH_PARTS, true},   {"Pin", SCH_PINS, true},       {"Entire Net", SCH_ENTIRE, true},
      {"Net", SCH_NETS, true},     {"Segment", SCH_SEGMENTS, true}, {"Shape", SCH_SHAPES, true},
      {"Text", SCH_TEXTS, true}};
  const qeLibBoard* board = view->GetBoardPtr();
  // A board takes precedence over a schematic. Without a board the check at the top has already
  // made sure of a schematic. Objects whose counter is not in the chosen table appear neither as a
  // row nor in the total.
  const std::vector<Row>& rows =
      board == nullptr ? kSchematic : (board->GetDesignKind() & kDesignKindGerber) != 0 ? kGerber : kBoard;
  int32_t total = 0;
  for (const Row& row : rows)
    if (row.inTotal) total += counts[row.counter];
  const int32_t group = AddGroupRow("Object Count");
  AddRow(group, "Total", plat::ui::IntText(total));
  // Counters at zero get a row as well, so the sheet keeps the same shape for each kind of design.
  for (const Row& row : rows) AddRow(group, row.name, plat::ui::IntText(counts[row.counter]));
  AddSeparator();
  Redraw();
}

int32_t qePropertiesBar::AddGroupRow(const std::string& name) { return m_list->AddGroup(name); }

// Adds a read-only text row, stores the id as its data and returns the row number the list gave.
int32_t qePropertiesBar::AddRow(int32_t group, const std::string& name, const std::string& value, uint32_t id) {
  const int32_t row = m_list->Add(group, name, plat::ui::PropertyKind::Text, value, {}, plat::ui::kPropReadOnly);
  m_list->SetData(row, id);
  return row;
}

// Unlike AddRow it passes no read-only flag. An empty options list makes a free text row,
// otherwise the row offers the given choices.
int32_t qePropertiesBar::AddEditRow(int32_t group, const std::string& name, const std::string& value, uint32_t id,
                                    const std::vector<std::string>& options) {
  const int32_t row = m_list->Add(group, name, options.empty() ? plat::ui::PropertyKind::Text
                                                                : plat::ui::PropertyKind::Options,
                                  value, options, 0);
  m_list->SetData(row, id);
  return row;
}

// An empty row outside the groups, disabled as well as read-only so that it serves only as a gap.
void qePropertiesBar::AddSeparator() {
  m_list->Add(plat::ui::kNoGroup, "", plat::ui::PropertyKind::Text, "", {},
              plat::ui::kPropReadOnly | plat::ui::kPropDisabled);
}

void qePropertiesBar::AddAttributeRows(int32_t group, const qeObjCad* object) {
  // Plain keys first, then the dotted ones (the tools' own "SYS.x" style
  // keys), each part in byte order of the keys.
  std::map<std::string, std::string> plain, dotted;
  // Key and value are copied into strings before the iterator moves on. If a key occurs twice, the
  // later value replaces the earlier one.
  for (auto it = object->GetAttributeIterator(); it.GetNode() != nullptr;) {
    auto* node = it.GetNode();
    std::string key = static_cast<const char*>(node->key), value = static_cast<const char*>(node->value);
    it.GetNext();
    (key.find('.') != std::string::npos ? dotted : plain)[key] = value;
  }
  // Keys b, SYS.x and a come out as a, b, SYS.x. Byte order also puts capitals before small
  // letters, so Z precedes a.
  for (const auto* part : {&plain, &dotted})
    for (const auto& [key, value] : *part) AddRow(group, key, value);
}

// The heading appears even when the object has no attributes. The object must not be null.
void qePropertiesBar::AddAttributeGroup(const qeObjCad* object) {
  AddAttributeRows(AddGroupRow("Attributes"), object);
}

// Turns a layer number into the one to display. A mapping of 0 means none, and the number is kept.
// The bottom layer is then replaced by a layer count, so with 4 layers it reads 4. The test
// follows the mapping, so a layer mapped to the bottom is replaced too. Without an active view the
// number comes back untouched.
int32_t qePropertiesBar::MapLayer(int32_t layer, const qeObjCad* object, BottomCount bottom) const {
  qePCBView* view = ActiveView();
  if (view == nullptr) return layer;
  const qeLayerStackup& stackup = view->GetStackup();
  if (const int32_t mapped = stackup.GetMappedLayer(static_cast<uint32_t>(layer)); mapped != 0) layer = mapped;
  if (layer != QE_LAYER_BOTTOM) return layer;
  // This count comes from the view's stack-up; the other way asks the board that owns the object
  // and gives -1 if any link on the way to its layer manager is missing.
  if (bottom == BottomCount::StackUp) return stackup.GetMappedLayerCount();
  const auto* pcb = dynamic_cast<const qeCadPcb*>(object);
  const qeCadPcb* board = pcb ? pcb->GetBoard() : nullptr;
  const qeMgrLayer* layers = board ? board->GetLayerManager() : nullptr;
  return layers ? layers->GetConductorLayerCount() : -1;
}

// Looks in the active view's board, not in the board of a particular object. No board or an
// unknown layer gives an empty string.
std::string qePropertiesBar::LayerName(int32_t layer) const {
  const qeLibBoard* board = ActiveBoard();
  const qePcbLayer* found = board ? board->FindLayer(layer) : nullptr;
  return found ? std::string(static_cast<const char*>(found->GetName())) : std::string();
}

// The pin must not be null. Without a stack, or with the lowest kind flag clear, it is listed at
// once: flags of 2 pass. With that flag set, as in 3, it is listed only if its library hole exists
// and has plating code 2, so a missing hole means not listed.
bool qeIsListedPin(const qeInstPin* pin) {
  const qeLibStack* stack = pin->GetLibStack();
  if (stack == nullptr || (stack->GetKindFlags() & 1u) == 0) return true;
  const qeInstHole* hole = stack->GetHole();
  const qeLibHole* lib = hole ? hole->GetLibHole() : nullptr;
  return lib != nullptr && lib->GetPlatingCode() == 2;
}

}  // namespace qeLibrary
