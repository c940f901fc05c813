// The PADS writer's driver and its first conversion step: units, scale
// factors and the level table.
#include "formats/pads/qePcbWriterPAD.h"

#include <functional>

#include "formats/pads/qePcbParserPAD.h"
#include "foundation/qeContainerTree.h"
#include "foundation/qeMsg.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrLayer.h"
#include "model/qeNetFill.h"
#include "model/qePcbLayer.h"

namespace qeLibrary {

namespace {

constexpr int32_t kPadsKind = 0x40000;

bool IsPadsSource(int32_t kind) { return (kind & 0xFF0000) == kPadsKind; }

void Fail(const char* text) { qeMsgReport(QE_LEVEL_ERROR, "QEMSG_PCBPARSER_UNKNOWNFORMAT_S", text); }

}  // namespace

qePcbWriterPAD::qePcbWriterPAD(const qeLibBoard* board) : qePcbWriter(QE_WRITER_PADS, board) {
  if (pBoard != nullptr) {
    const int32_t kind = pBoard->GetDesignKind();
    nSourceVersion = kind >= QE_PADS_V4_0 && kind <= QE_PADS_V9_5 ? kind : QE_PADS_V5_0;
    nSourceUnit = pBoard->GetUnit();
  }
  // The writer's converter, not whatever the constructing thread used last.
  tuPad.MakeCurrent();
}

qePcbWriterPAD::~qePcbWriterPAD() = default;

bool qePcbWriterPAD::Export(qeFile* file) {
  qeMsgReport(QE_LEVEL_MESSAGE, "QEMSG_COMMON_PROCESSSTART_S", "Export to PADS Layout");
  if (pBoard == nullptr || file == nullptr || pMgrPcbLib == nullptr || pMgrPart == nullptr) return false;
  tuPad.pWriter = this;
  tuPad.nKind = pBoard->GetDesignKind() & 0xFF0000;
  tuPad.pMiscLines = &pBoard->GetTexts();
  if (tuPad.ConvertDataBase(pMgrPcbLib, pMgrPart, pBoard) && tuPad.WriteAscii(file, nSectionMask)) {
    qeMsgReport(QE_LEVEL_MESSAGE, "QEMSG_COMMON_PROCESSEND_S", "Export to PADS Layout");
    return true;
  }
  Fail("Convert failed");
  return false;
}

// ------------------------------------------------------------ versions

int32_t qePcbTransUtilPAD::WrittenVersion(int32_t code) {
  return code >= QE_PADS_V4_0 && code <= QE_PADS_V10_0 ? code : QE_PADS_V5_0;
}

const char* qePcbTransUtilPAD::VersionWord(int32_t code) {
  static const char* const kWords[] = {"V4.0", "V5.0", "V2005.0", "V2005.2", "V2007.0", "V9.0",
                                       "V9.2", "V9.3", "V9.4",    "V9.5",    "V10.0"};
  return kWords[WrittenVersion(code) - QE_PADS_V4_0];
}

// ------------------------------------------------------------ driver

bool qePcbTransUtilPAD::ConvertDataBase(qeMgrPcbLib* pLib, qeMgrPart* pPart, qeLibBoard* board) {
  qeMsgReport(QE_LEVEL_MESSAGE, "QEMSG_COMMON_PROCESSSTART_S", "Convert DataBase");
  MakeCurrent();
  pBoard = board;
  pMgrPcbLib = pLib;
  pMgrPart = pPart;
  // A version the writer does not know is V5.0 in the conversions as in
  // the header, so that header and records never disagree.
  nVersion = WrittenVersion(nVersion);
  if (board == nullptr || board->GetNetManager() == nullptr) return false;
  pMgrLayer = board->GetLayerManager();
  pMgrNet = board->GetNetManager();

  // Fills: an Allegro board's prepared list, otherwise every fill of the
  // board for as long as the driver runs.
  qeContainerVector<qeNetFill*> fills;
  struct Step {
    const char* failure;  // null: the step never stops the driver
    std::function<bool()> run;
  };
  const Step steps[] = {
      {"Failed Convert (info)", [&] { return ConvertInfo(board); }},
      {nullptr,
       [&] {
         qePcbWriter* writer = static_cast<qePcbWriter*>(pWriter);
         if ((nKind & 0xFF0000) == 0x10000 && writer != nullptr)
           pFillList = &writer->vecFill;
         else
           pFillList = board->GetFills(&fills);
         return true;
       }},
      {nullptr, [&] { return IndexSegmentEnds(); }},
      {"Failed Convert (Decal)", [&] { return ConvertDecals(pLib); }},
      {"Failed Convert (Part Type)", [&] { return ConvertPartTypes(pLib, pPart, board); }},
      {"Failed Convert (Part List)", [&] { return ConvertParts(); }},
      {"Failed Convert (Text)", [&] { return ConvertTexts(); }},
      {"Failed Convert (Pour)", [&] { return ConvertPours(); }},
      {"Failed Convert (Lines)", [&] { return ConvertLines(); }},
      {"Failed Convert (Via)", [&] { return ConvertVias(); }},
      {"Failed Convert (Signal)", [&] { return ConvertSignals(); }},
      {nullptr,
       [&] {
         ConvertFreePins(board);
         ConvertBoardGeometry(board);
         return true;
       }},
  };
  bool ok = true;
  for (const Step& step : steps) {
    if (step.run() || step.failure == nullptr) continue;
    Fail(step.failure);
    ok = false;
    break;
  }
  pFillList = nullptr;
  if (!ok) return false;
  qeMsgReport(QE_LEVEL_MESSAGE, "QEMSG_COMMON_PROCESSEND_S", "Convert DataBase");
  return true;
}

bool qePcbTransUtilPAD::ConvertInfo(qeLibBoard* board) {
  if (board == nullptr) return false;
  nKind = board->GetDesignKind();
  nUnit = board->GetUnit();
  pMgrLayer = board->GetLayerManager();
  if (pMgrLayer == nullptr) return false;
  nMaxLayer = pMgrLayer->GetConductorLayerCount();
  static const double kToBasic[] = {38100, 1500000, 38100000, 15000000, 381000, 1500, 381000, 15};
  dToBasic = nUnit >= 0 && nUnit <= 7 ? kToBasic[nUnit] : 1;
  dToUnit = 1 / dToBasic;
  bBasic = 1;
  b250L = 0;
  bKeptLayers = 0;
  // A PADS board whose kept lines hold no layer block gets the standard
  // table (and the generated *MISC* block): without one every object off
  // the top and bottom layers would have no level.
  if (IsPadsSource(nKind) && ConvertLayersFromPads(board))
    bKeptLayers = 1;
  else
    ConvertLayers(board);
  return true;
}

// ------------------------------------------------------------ levels from the kept *MISC* lines

namespace {

// The kept lines as a keyword tree (key and value per node).
void BuildMiscTree(const qeContainerVector<qeString>& lines, qePcbTransUtilPAD& u) {
  u.FreeMiscTree();
  u.pAux2 = new qePadsMiscNode();
  u.pAux1 = u.pAux2;
  qePadsMiscNode* last = nullptr;
  // The lines come from a file: nesting stops at the reader's depth (the
  // tree is freed recursively), and a "{" that opens nothing has its "}"
  // passed over with it, so the levels above stay where they are.
  int32_t depth = 0;
  int32_t skipped = 0;
  for (int32_t i = 0; i < lines.GetCount(); ++i) {
    std::string line = static_cast<const char*>(lines.GetAt(i));
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    size_t start = 0;
    while (start < line.size() && (line[start] == '\n' || line[start] == '\r')) ++start;
    line.erase(0, start);
    if (line.empty() || (line.size() > 7 && line.compare(0, 8, "*REMARK*") == 0)) continue;
    // Tokens split on blanks.
    const size_t k0 = line.find_first_not_of(' ');
    if (k0 == std::string::npos) continue;
    const size_t k1 = line.find(' ', k0);
    std::string key = line.substr(k0, k1 == std::string::npos ? std::string::npos : k1 - k0);
    if (key == "{") {
      if (last != nullptr && skipped == 0 && depth < qePcbParserPAD::kMaxMiscDepth) {
        u.pAux1 = last;
        ++depth;
      } else {
        ++skipped;
      }
      last = nullptr;
      continue;
    }
    if (key == "}") {
      if (skipped > 0) {
        --skipped;
      } else if (u.pAux1->parent != nullptr) {
        u.pAux1 = u.pAux1->parent;
        --depth;
      }
      last = nullptr;
      continue;
    }
    std::string value;
    if (k1 != std::string::npos) {
      const size_t v0 = line.find_first_not_of(' ', k1);
      if (v0 != std::string::npos) value = line.substr(v0);
    }
    if (key.size() >= 2 && key.front() == '"' && key.back() == '"') key = key.substr(1, key.size() - 2);
    if (u.pAux1->children == nullptr) continue;
    auto* texts = new qeString[2];
    texts[0] = key.c_str();
    texts[1] = value.c_str();
    auto* node = new qePadsMiscNode();
    node->value = texts;
    node->parent = u.pAux1;
    u.pAux1->children->AddTail(node);
    last = node;
  }
  u.pAux1 = u.pAux2;
}

uint32_t DocumentationLayer(const qeString& name, int32_t n) {
  static const struct {
    const char* name;
    uint32_t id;
  } kNames[] = {{"Silkscreen Top", 0x10002001},       {"Silkscreen Bottom", 0x10002ffe},
                {"Assembly Drawing Top", 0x10003001}, {"Assembly Drawing Bottom", 0x10003ffe},
                {"Paste Mask Top", 0x10005001},       {"Paste Mask Bottom", 0x10005ffe},
                {"Solder Mask Top", 0x10006001},      {"Solder Mask Bottom", 0x10006ffe},
                {"Drill Drawing", 0x1001f000},        {"Place Outline Top", 0x1000d001},
                {"Place Outline Bottom", 0x1000dffe}};
  for (const auto& entry : kNames)
    if (name == entry.name) return entry.id;
  return static_cast<uint32_t>(n) | 0x11000000u;
}

const char* UnitWord(int32_t unit) {
  switch (unit) {
    case 0:
      return "MILS";
    case 1:
      return "METRIC";
    case 2:
      return "INCHES";
    default:
      return nullptr;
  }
}

}  // namespace

bool qePcbTransUtilPAD::ConvertLayersFromPads(qeLibBoard* board) {
  if (pMiscLines == nullptr && board != nullptr) pMiscLines = &board->GetTexts();
  if (pMiscLines == nullptr) return false;
  BuildMiscTree(*pMiscLines, *this);
  const char* unitWord = UnitWord(nUnit);
  struct Entry {
    uint32_t id;
    qeString name;
  };
  qeContainerVector<Entry> entries;
  auto children = [](const qePadsMiscNode* node) {
    return node->children != nullptr ? node->children->GetHead() : nullptr;
  };
  for (auto* top = children(pAux2); top != nullptr; top = top->next) {
    const qeString* kv = top->value->value;
    if (kv == nullptr || kv[0] != "LAYER") continue;
    if (!(kv[1] == "DATA" || (unitWord != nullptr && kv[1] == unitWord))) continue;
    for (auto* layer = children(top->value); layer != nullptr; layer = layer->next) {
      const qeString* lk = layer->value->value;
      if (lk == nullptr || lk[0] != "LAYER") continue;
      const int32_t n = lk[1].ToInt();
      for (auto* item = children(layer->value); item != nullptr; item = item->next) {
        const qeString* ik = item->value->value;
        if (ik == nullptr || ik[0] != "LAYER_NAME") continue;
        uint32_t id;
        if (n <= nMaxLayer)
          id = n == nMaxLayer ? 4094u : static_cast<uint32_t>(n);
        else
          id = DocumentationLayer(ik[1], n);
        entries.Add(Entry{id, ik[1]});
      }
    }
  }
  if (entries.GetCount() == 0) return false;
  mapLayerLevel.RemoveAll();
  mapHeaderLine.RemoveAll();
  for (int32_t k = 0; k < entries.GetCount(); ++k) {
    mapLayerLevel[entries.GetAt(k).id] = k + 1;
    mapHeaderLine[static_cast<uint32_t>(k + 1)] = entries.GetAt(k).name;
  }
  b250L = entries.GetCount() > 30 ? 1 : 0;
  return true;
}

// ------------------------------------------------------------ the standard level table

void qePcbTransUtilPAD::ConvertLayers(qeLibBoard* board) {
  qeMgrLayer* layers = board != nullptr ? board->GetLayerManager() : pMgrLayer;
  struct Conductor {
    uint32_t id;
    qeString name;
  };
  qeContainerVector<Conductor> conductors;
  if (layers != nullptr) {
    for (auto it = layers->GetLayerIterator(); it.GetNode() != nullptr; it++) {
      const qePcbLayer* layer = it.GetNode()->value;
      const uint32_t id = it.GetNode()->key;
      if (layer == nullptr || id == 0 || (id & 0x0FFFF000u) != 0) continue;
      conductors.Add(Conductor{id, layer->GetName()});
    }
  }
  const bool large = nMaxLayer > 20 || conductors.GetCount() > 20;
  if (large) b250L = 1;
  const int32_t count = large ? 250 : 30;
  const int32_t base = large ? 100 : 0;
  vecLevel.RemoveAll();
  vecLayerName.RemoveAll();
  for (int32_t i = 0; i < count; ++i) {
    vecLevel.Add(0u);
    vecLayerName.Add(qeString());
  }
  auto set = [&](int32_t level, uint32_t id, const qeString& name) {
    vecLevel.GetAt(level - 1) = id;
    vecLayerName.GetAt(level - 1) = name;
  };
  static const struct {
    int32_t level;
    uint32_t id;
    const char* name;
  } kDocs[] = {{21, 0x10006001, "Solder Mask Top"},        {22, 0x10005ffe, "Paste Mask Bottom"},
               {23, 0x10005001, "Paste Mask Top"},         {24, 0x1001f000, "Drill Drawing"},
               {26, 0x10002001, "Silkscreen Top"},         {27, 0x10003001, "Assembly Drawing Top"},
               {28, 0x10006ffe, "Solder Mask Bottom"},     {29, 0x10002ffe, "Silkscreen Bottom"},
               {30, 0x10003ffe, "Assembly Drawing Bottom"}};
  for (const auto& doc : kDocs) set(base + doc.level, doc.id, qeString(doc.name));

  // Conductor layers. The bottom layer takes the last conductor level and a
  // layer numbered below it its own number; every other layer takes a free
  // level, so that no two conductor layers ever share one (a layer whose
  // number is past the count would otherwise land on the bottom's level).
  const int32_t bottom = nMaxLayer > 0 && nMaxLayer <= count ? nMaxLayer : 0;
  qeContainerVector<int32_t> pending;
  for (int32_t i = 0; i < conductors.GetCount(); ++i) {
    const Conductor& c = conductors.GetAt(i);
    if (c.id == 4094u && bottom > 0 && vecLevel.GetAt(bottom - 1) == 0)
      set(bottom, c.id, c.name);
    else if (c.id != 4094u && static_cast<int32_t>(c.id) < nMaxLayer && static_cast<int32_t>(c.id) <= count &&
             vecLevel.GetAt(c.id - 1) == 0)
      set(static_cast<int32_t>(c.id), c.id, c.name);
    else
      pending.Add(i);
  }
  int32_t next = 1;
  for (int32_t k = 0; k < pending.GetCount(); ++k) {
    const Conductor& c = conductors.GetAt(pending.GetAt(k));
    // Free levels below the bottom first, then above it.
    while (next <= count && (vecLevel.GetAt(next - 1) != 0 || next == bottom)) ++next;
    if (next > count) break;
    set(next, c.id, c.name);
  }

  // Empty levels are named "Layer_<k>"; k follows the level number until a
  // name is taken, then runs ahead of it.
  int32_t k = 0;
  for (int32_t level = 1; level <= count; ++level) {
    ++k;
    if (vecLevel.GetAt(level - 1) != 0) continue;
    qeString name;
    for (;;) {
      name.Format("Layer_%d", k);
      bool taken = false;
      for (int32_t j = 0; j < count && !taken; ++j) taken = vecLayerName.GetAt(j) == name;
      if (!taken) break;
      ++k;
    }
    vecLayerName.GetAt(level - 1) = name;
  }

  mapLayerLevel.RemoveAll();
  for (int32_t level = 1; level <= count; ++level) {
    const uint32_t id = vecLevel.GetAt(level - 1);
    mapLayerLevel[id] = id != 0 ? level : kNoLevel;
  }
  mapLayerLevel[static_cast<uint32_t>(nMaxLayer)] = nMaxLayer;
}

}  // namespace qeLibrary
