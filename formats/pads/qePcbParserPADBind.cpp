// Turning the PADS records into board objects: the order of the steps, the
// header, the layer table, the level rules, dimensions and attributes.
#include <charconv>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "formats/pads/qePcbParserPAD.h"
#include "foundation/qeMsg.h"
#include "geometry/qeUnits.h"
#include "model/qeCadPart.h"
#include "model/qeInstComp.h"
#include "model/qeLibBoard.h"
#include "model/qeLibComp.h"
#include "model/qeMgrLayer.h"
#include "model/qeMgrPart.h"
#include "model/qeMgrPcbLib.h"
#include "model/qePcbDim.h"
#include "model/qePcbGraphicLabel.h"
#include "model/qePcbLayer.h"

namespace qeLibrary {

namespace {

constexpr uint32_t kInfo = QE_LEVEL_INFO;

constexpr int32_t kSilkTop = 0x10002001;
constexpr int32_t kSilkBottom = 0x10002FFE;
constexpr int32_t kKeepout = 0x10018000;
constexpr int32_t kPlaceTop = 0x1000D001;
constexpr int32_t kPlaceBottom = 0x1000DFFE;

using MiscList = qePadsMiscNode::ChildList;

const qeString& Key(const qePadsMiscNode* node) { return node->value[0]; }
const qeString& Value(const qePadsMiscNode* node) { return node->value[1]; }
bool HasNested(const qePadsMiscNode* node) { return node->children != nullptr && node->children->GetHead() != nullptr; }

// Calls f(node) for every nested node of `node` that carries its two texts.
template <class F>
void ForEachNested(const qePadsMiscNode* node, F&& f) {
  if (node == nullptr || node->children == nullptr) return;
  for (auto* it = node->children->GetHead(); it != nullptr; it = it->next)
    if (it->value != nullptr && it->value->value != nullptr) f(it->value);
}

// The first top-level node with the key, nested nodes and a value the test
// accepts.
template <class F>
const qePadsMiscNode* FindBlock(const qePadsMiscNode* root, const char* key, F&& accept) {
  const qePadsMiscNode* found = nullptr;
  ForEachNested(root, [&](const qePadsMiscNode* node) {
    if (found == nullptr && Key(node) == key && HasNested(node) && accept(Value(node))) found = node;
  });
  return found;
}

struct stNamedLayer {
  const char* name;
  int32_t id;
};

// The last layer number below the bottom layer (4094).
constexpr int32_t kLastLevel = 4093;

constexpr stNamedLayer kNamedLayers[] = {
    {"Silkscreen Top", kSilkTop},           {"Silkscreen Bottom", kSilkBottom},
    {"Assembly Drawing Top", 0x10003001},   {"Assembly Drawing Bottom", 0x10003FFE},
    {"Paste Mask Top", 0x10005001},         {"Paste Mask Bottom", 0x10005FFE},
    {"Solder Mask Top", 0x10006001},        {"Solder Mask Bottom", 0x10006FFE},
    {"Drill Drawing", 0x1001F000},          {"Place Outline Top", kPlaceTop},
    {"Place Outline Bottom", kPlaceBottom},
};

constexpr const char* kAssociated[4] = {"ASSOCIATED_SILK_SCREEN", "ASSOCIATED_SOLDER_MASK",
                                        "ASSOCIATED_PASTE_MASK", "ASSOCIATED_ASSEMBLY"};
// The layer class of each kind of kAssociated, in the same order.
constexpr int32_t kAssociatedClass[4] = {0x10002000, 0x10006000, 0x10005000, 0x10003000};

// The C library's atof on a token, locale-free: the longest number prefix,
// 0 when there is none.
double LeadingReal(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (i < text.size() && text[i] == '+') ++i;
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), value);
  (void)end;
  return ec == std::errc() ? value : 0.0;
}

int32_t LeadingInt(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (i < text.size() && text[i] == '+') ++i;
  int32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), value);
  (void)end;
  return ec == std::errc() ? value : 0;
}

}  // namespace

bool qePcbParserPAD::Bind() {
  if (pBoard == nullptr) return false;
  GetBoardServices()->SetDesignKind(pBoard, utilPad.nVersion);
  auto step = [](bool ok, const char* name) {
    if (!ok) qeMsgReport(kInfo, "QEMSG_PCBPARSER_SKIP_SECTION_S", name);
  };
  step(OrganizePCB(), "OrganizePCB");
  step(OrganizeLayerTable(), "OrganizeLayerTable");
  FreeLines();
  step(OrganizeVias() && OrganizeDecals() && OrganizePartTypes(), "OrganizeLibrary");
  step(OrganizeInstance(), "OrganizeInstance");
  step(OrganizeAdded(), "OrganizeAdded");
  StepProgress();
  step(OrganizeNet(), "OrganizeNet");
  step(OrganizeAttribute(), "OrganizeAttribute");
  return true;
}

// ------------------------------------------------------------ header

bool qePcbParserPAD::OrganizePCB() {
  if (pBoard == nullptr) return false;
  qeString line = utilPad.mapHeaderLine.Lookup(QE_PADS_KEY_UNITS);
  if (!line.IsEmpty()) {
    TokenizeText(line);
    if (nToken < 2) return false;
    const int32_t value = LeadingInt(GetToken(1));
    GetBoardServices()->SetUnit(pBoard, value == 0 || value == 2 ? value : 1);
  }
  line = utilPad.mapHeaderLine.Lookup(QE_PADS_KEY_MAXIMUMLAYER);
  if (!line.IsEmpty()) {
    TokenizeText(line);
    if (nToken < 2) return false;
    utilPad.nMaxLayer = LeadingInt(GetToken(1));
  }
  line = utilPad.mapHeaderLine.Lookup(QE_PADS_KEY_WINDOWCENTER);
  if (!line.IsEmpty()) {
    TokenizeText(line);
    if (nToken < 3) return false;
    // The numbers are in the header's unit: bring them into the design unit
    // as every other length was, then into basic units.
    const double f = utilPad.dToUnit * qeGetUnitFactor(pBoard->GetUnit(), QE_UNIT_BASIC);
    pBoard->SetPoint(qePoint(LeadingReal(GetToken(1)) * f, LeadingReal(GetToken(2)) * f));
  }
  return true;
}

// ------------------------------------------------------------ layers

bool qePcbParserPAD::OrganizeLayerTable() {
  if (pBoard == nullptr || pMgrLayer == nullptr) return false;
  auto addLayer = [this](int32_t id, const qeString& name) {
    auto* layer = new qePcbLayer(pBoard);
    layer->SetLayer(id);
    layer->SetName(name);
    pMgrLayer->AddLayer(layer);
  };
  const qePadsMiscNode* root = utilPad.pAux2;
  const qePadsMiscNode* block = nullptr;
  if (root != nullptr) {
    if (!HasNested(root)) return true;
    const int32_t unit = pBoard->GetUnit();
    block = FindBlock(root, "LAYER", [unit](const qeString& value) {
      return value == "DATA" || (unit == 0 && value == "MILS") || (unit == 1 && value == "METRIC") ||
             (unit == 2 && value == "INCHES");
    });
  }
  bool seenPlaceTop = false, seenPlaceBottom = false;
  if (block != nullptr) {
    qeContainerMap<qeString, int32_t> levelOfName;
    qeString topName[4], bottomName[4];
    const int32_t maxLayer = utilPad.nMaxLayer;
    // Documentation levels whose name the table does not know, placed once
    // the whole block is read: their kind may come from a conductor level's
    // associations.
    std::vector<std::pair<int32_t, qeString>> unnamed;
    std::set<int32_t> taken;
    auto place = [&](int32_t level, const qeString& name, int32_t id) {
      taken.insert(id);
      utilPad.mapLevelName.SetAt(level, name);
      utilPad.mapLevelType.SetAt(level, static_cast<uint32_t>(id));
      levelOfName.SetAt(name, level);
      addLayer(id, name);
    };
    ForEachNested(block, [&](const qePadsMiscNode* levelNode) {
      if (!(Key(levelNode) == "LAYER") || !HasNested(levelNode)) return;
      const int32_t level = LeadingInt(static_cast<const char*>(Value(levelNode)));
      // A level past the last layer number would make an id outside the
      // layer field (or wrap it); such a level names no layer of the board.
      if (level < 0 || level > kLastLevel) {
        qeMsgReport(QE_LEVEL_WARNING, "QEMSG_PCBPARSER_PADS_BADLEVEL_D", level);
        return;
      }
      ForEachNested(levelNode, [&](const qePadsMiscNode* node) {
        if (Key(node) == "LAYER_NAME") {
          const qeString& name = Value(node);
          int32_t id = level == maxLayer ? 4094 : level;
          if (level > maxLayer) {
            id = 0;
            for (const stNamedLayer& named : kNamedLayers)
              if (name == named.name) id = named.id;
            seenPlaceTop = seenPlaceTop || id == kPlaceTop;
            seenPlaceBottom = seenPlaceBottom || id == kPlaceBottom;
          }
          if (id == 0) {
            unnamed.emplace_back(level, name);
            // Its name is known now for the pairs below.
            levelOfName.SetAt(name, level);
          } else {
            place(level, name, id);
          }
        }
        for (int k = 0; k < 4; ++k) {
          if (!(Key(node) == kAssociated[k])) continue;
          if (level == 1) topName[k] = Value(node);
          if (level == maxLayer) bottomName[k] = Value(node);
        }
      });
    });
    // A documentation level that the top or bottom conductor level names as
    // its silk screen, solder mask, paste mask or assembly layer is that
    // side's layer of the kind, whatever its name: other programs than PADS
    // name them their own way ("top_silk"), and a silk screen filed as a
    // layer of no kind would be hidden with the documentation layers.
    for (const auto& [level, name] : unnamed) {
      int32_t id = 0x11000000 + level;
      for (int k = 0; k < 4; ++k) {
        if (topName[k] == bottomName[k]) continue;
        const int32_t kind = name == topName[k] ? kAssociatedClass[k] + 0x001
                             : name == bottomName[k] ? kAssociatedClass[k] + 0xFFE
                                                     : 0;
        // A layer placed by its own name keeps its identifier.
        if (kind != 0 && taken.count(kind) == 0) id = kind;
      }
      place(level, name, id);
    }
    for (int k = 0; k < 4; ++k) {
      if (topName[k].IsEmpty() || bottomName[k].IsEmpty() || topName[k] == bottomName[k]) continue;
      const int32_t top = levelOfName.Lookup(topName[k]);
      const int32_t bottom = levelOfName.Lookup(bottomName[k]);
      if (top == 0 || bottom == 0 || top == bottom) continue;
      utilPad.mapLevelLevel.SetAt(top, bottom);
      utilPad.mapLevelLevel.SetAt(bottom, top);
    }
  }
  // A file without a layer block still has its MAXIMUMLAYER conductor
  // layers: without them the board would forget its layer count and
  // everything on the bottom or an inner layer would lie on no layer.
  if (block == nullptr) {
    for (int32_t level = 1; level <= utilPad.nMaxLayer && level <= 250; ++level) {
      const int32_t id = level == utilPad.nMaxLayer && level > 1 ? 4094 : level;
      qeString name;
      if (level == 1)
        name = "Top";
      else if (id == 4094)
        name = "Bottom";
      else
        name.Format("Inner Layer %d", level);
      addLayer(id, name);
    }
  }
  addLayer(0, "All Layers");
  if (block != nullptr) {
    if (!seenPlaceTop) addLayer(kPlaceTop, "Place Outline Top");
    if (!seenPlaceBottom) addLayer(kPlaceBottom, "Place Outline Bottom");
  }
  return true;
}

// ------------------------------------------------------------ level rules

int32_t qePcbParserPAD::MapLevel(int32_t level) const {
  if (level == 0) return 0;
  if (level == 1) return 1;
  if (level == -2) return 4095;
  if (level == -1 || level == utilPad.nMaxLayer) return 4094;
  return static_cast<int32_t>(utilPad.mapLevelType.Lookup(level));
}

int32_t qePcbParserPAD::MapDrawingLevel(int32_t level) const {
  if (level == 0 || level == 1) return kSilkTop;
  if (level == -2) return 4095;
  if (level == -1 || level == utilPad.nMaxLayer) return kSilkBottom;
  const auto id = static_cast<int32_t>(utilPad.mapLevelType.Lookup(level));
  if (id == 1) return kSilkTop;
  if (id == 4094) return kSilkBottom;
  return id;
}

int32_t qePcbParserPAD::MapLabelLevel(int32_t level) const { return level == 0 ? 0 : MapDrawingLevel(level); }

int32_t qePcbParserPAD::MapKeepoutLevel(int32_t level) const {
  if (level == 0) return kKeepout;
  if (level == 1) return kKeepout + 1;
  if (level == -2) return kKeepout + 0xFFF;
  if (level == -1 || level == utilPad.nMaxLayer) return kKeepout + 0xFFE;
  const auto id = static_cast<int32_t>(utilPad.mapLevelType.Lookup(level));
  if (id == 0 || id == 1 || id == 4094 || id == 4095) return kKeepout + id;
  return id;
}

// ------------------------------------------------------------ dimensions

bool qePcbParserPAD::BuildDimension(const qeContainerVector<qePadsPiece*>* pieces, const qePadsLabel* label,
                                    qePcbDim* dim, double dx, double dy) {
  if (pieces == nullptr || dim == nullptr) return false;
  bool firstPoint = true;
  for (int32_t i = 0; i < pieces->GetCount(); ++i) {
    const qePadsPiece* piece = pieces->GetAt(i);
    if (piece == nullptr) continue;
    dim->SetLayer(MapLevel(piece->nLevel));
    const auto& corners = piece->vecCorner;
    auto corner = [&](int32_t k) {
      const qePadsCorner* c = corners.GetAt(k);
      return c != nullptr ? qePoint(c->dX + dx, c->dY + dy) : qePoint(dx, dy);
    };
    const qeString& type = piece->strType;
    if (type == "BASPNT") {
      if (corners.GetCount() < 1) continue;
      auto* point = new qePoint(corner(0));
      point->r = piece->dWidth * 0.5;
      if (firstPoint) dim->SetFirstPoint(point);
      else dim->SetSecondPoint(point);
      firstPoint = false;
    } else if (type == "ARWHD1" || type == "ARWHD2") {
      auto* head = new qeGfxShape();
      auto* outline = new qePolygon();
      piece->ToPolygon(dx, dy, outline);
      head->SetOutline(outline);
      head->width = piece->dWidth;
      if (type == "ARWHD1") dim->SetFirstArrow(head);
      else dim->SetSecondArrow(head);
    } else if (corners.GetCount() >= 2) {
      void (qePcbDim::*set)(qeGfxLine*) = nullptr;
      if (type == "ARWLN1") set = &qePcbDim::SetFirstDimensionLine;
      if (type == "ARWLN2") set = &qePcbDim::SetSecondDimensionLine;
      if (type == "EXTLN1") set = &qePcbDim::SetFirstExtensionLine;
      if (type == "EXTLN2") set = &qePcbDim::SetSecondExtensionLine;
      if (set == nullptr) continue;
      auto* line = new qeGfxLine();
      const qePoint a = corner(0), b = corner(1);
      line->Set(a.x, a.y, b.x, b.y);
      line->width = piece->dWidth;
      (dim->*set)(line);
    }
  }
  if (label != nullptr) {
    auto* text = new qeGfxLabel();
    if (!label->ToGfxLabel(dx, dy, text)) {
      delete text;
      return false;
    }
    text->BuildStrokes(nullptr);
    dim->SetText(text);
  }
  dim->XUpdateBoundBox();
  return true;
}

// ------------------------------------------------------------ attributes

bool qePcbParserPAD::OrganizeAttribute() {
  const qePadsMiscNode* block =
      FindBlock(utilPad.pAux2, "ATTRIBUTE", [](const qeString& value) { return value == "VALUES"; });
  if (block == nullptr || pBoard == nullptr) return true;
  ForEachNested(block, [&](const qePadsMiscNode* owner) {
    const qeString& key = Key(owner);
    const qeString& name = Value(owner);
    if (key == "PART") {
      qeInstComp* comp = pBoard->FindComponent(name, false);
      if (comp == nullptr) return;
      ForEachNested(owner, [&](const qePadsMiscNode* attr) {
        qeString upper = Key(attr);
        upper.MakeUpper();
        if (upper == "VALUE") comp->SetValue(Value(attr));
        comp->GetAttributes().SetAttribute(Key(attr), Value(attr));
        for (int32_t i = 0; i < comp->GetLabels().GetCount(); ++i) {
          auto* label = dynamic_cast<qePcbLabel*>(comp->GetLabels().GetAt(i));
          if (label == nullptr || !(label->name == Key(attr))) continue;
          label->Set(Value(attr));
          label->BuildStrokes(nullptr);
          label->XUpdateBoundBox();
        }
      });
    } else if (key == "NET") {
      qeCadNet* net = pMgrNet != nullptr ? pMgrNet->FindNet(name) : nullptr;
      if (net == nullptr) return;
      ForEachNested(owner, [&](const qePadsMiscNode* attr) { net->GetAttributes().SetAttribute(Key(attr), Value(attr)); });
    } else if (key == "PARTTYPE") {
      qeCadPart* part = pMgrPart != nullptr ? pMgrPart->FindPart(name) : nullptr;
      if (part == nullptr) return;
      ForEachNested(owner, [&](const qePadsMiscNode* attr) { part->GetAttributes().SetAttribute(Key(attr), Value(attr)); });
    } else if (key == "DECAL") {
      qeLibComp* comp = pMgrPcbLib != nullptr ? pMgrPcbLib->FindComp(name) : nullptr;
      if (comp == nullptr) return;
      ForEachNested(owner, [&](const qePadsMiscNode* attr) { comp->GetAttributes().SetAttribute(Key(attr), Value(attr)); });
    }
  });
  return true;
}

}  // namespace qeLibrary
