// The matrix step of the ODB++ reader: the step to read, one layer record
// per layer block, and one board layer per record.
#include "formats/manufacturing/qeOdbVocabulary.h"
#include "formats/manufacturing/qePcbParserODBView.h"
#include "foundation/qeMsg.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrLayer.h"
#include "model/qePcbLayer.h"

namespace qeLibrary {

namespace {

// Leading blanks and trailing line feeds go, then leading and trailing tabs.
qeString TrimMatrixLine(const qeString& line) {
  std::string text(static_cast<const char*>(line));
  size_t first = text.find_first_not_of(' ');
  text.erase(0, first == std::string::npos ? text.size() : first);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  first = text.find_first_not_of('\t');
  text.erase(0, first == std::string::npos ? text.size() : first);
  while (!text.empty() && text.back() == '\t') text.pop_back();
  return qeString(text.c_str());
}

constexpr int32_t kBottomLayer = 4094;
constexpr int32_t kDrillLayer = 0x60003000;
constexpr int32_t kDocumentBase = 0x1000A000;

struct stOdbSideLayer {
  uint32_t type;
  int32_t topId;
  int32_t bottomId;
  const char* topName;     // null: the layer's own name
  const char* bottomName;
};

constexpr stOdbSideLayer kSideLayers[] = {
    {ODB_KW_SILK_SCREEN, 0x10002001, 0x10002FFE, "Silkscreen Top", "Silkscreen Bottom"},
    {ODB_KW_SOLDER_MASK, 0x10006001, 0x10006FFE, "Solder Mask Top", "Solder Mask Bottom"},
    {ODB_KW_SOLDER_PASTE, 0x10005001, 0x10005FFE, "Paste Mask Top", "Paste Mask Bottom"},
    {ODB_KW_ROUT, 0x10011001, 0x10011FFE, nullptr, nullptr},
};

}  // namespace

void qePcbParserODBView::ReadMatrix() {
  qeContainerLinear<qeString> lines;
  if (!LoadJobFile("matrix/matrix", lines)) return;
  qePcbTransUtilODB* current = nullptr;
  bool stepRead = false;
  for (auto it = lines.GetIterator(); it.GetNode() != nullptr;) {
    const qeString line = TrimMatrixLine(it.GetNext());
    const uint32_t code = GetKeywordCode(line);
    if (code == ODB_KW_STEP_OPEN) {
      // Only the first step block names the step; later ones are skipped.
      while (it.GetNode() != nullptr) {
        const qeString inner = TrimMatrixLine(it.GetNext());
        if (GetKeywordCode(inner) == ODB_KW_CLOSE) break;
        if (!stepRead && SplitLine(inner, "=") >= 2 && GetToken(0) == "NAME") strStepName = GetToken(1);
      }
      stepRead = true;
    } else if (code == ODB_KW_LAYER_OPEN) {
      current = new qePcbTransUtilODB();
      vecLayerRecord.Add(current);  // owned even when its block never closes
    } else if (code == ODB_KW_CLOSE && current != nullptr) {
      CloseLayerBlock(current);
    } else if (current != nullptr) {
      SetMatrixField(current, line);
    }
  }
  FinishMatrix();
}

void qePcbParserODBView::SetMatrixField(qePcbTransUtilODB* record, const qeString& line) {
  if (SplitLine(line, "=") < 2 || GetToken(1).IsEmpty()) return;
  const qeString& value = GetToken(1);
  switch (GetKeywordCode(GetToken(0))) {
    case ODB_KW_ROW: record->nRow = value.ToInt(); break;
    case ODB_KW_NAME: record->strName = value; record->strName.MakeUpper(); break;
    case ODB_KW_TYPE: record->strType = value; break;
    case ODB_KW_CONTEXT: record->strContext = value; break;
    case ODB_KW_POLARITY: record->strPolarity = value; break;
    case ODB_KW_START_NAME: record->strStartName = value; break;
    case ODB_KW_END_NAME: record->strEndName = value; break;
    case ODB_KW_OLD_NAME: record->strOldName = value; break;
    case ODB_KW_ADD_TYPE: record->strAddType = value; break;
    case ODB_KW_COLOR: record->nColor = value.ToInt(); break;
    default:
      qeMsgReport(QE_LEVEL_DEBUG, "QEMSG_COMMON_DEBUGMESSAGE_S",
                  qeMsgFormat("Undefined Type - Matrix Parser!\t%s", static_cast<const char*>(line)).GetText());
      break;
  }
}

void qePcbParserODBView::CloseLayerBlock(qePcbTransUtilODB* record) {
  const uint32_t type = GetKeywordCode(record->strType);
  record->strDisplayName = record->strName;
  record->bComponentLayer = false;
  record->bBoardSignal = false;
  const bool topSide = nSignalCount == 0;
  if (type == ODB_KW_COMPONENT) {
    record->bComponentLayer = true;
    if (record->nRow == 1) {
      record->nLayerId = 0x1000D001;
      record->strDisplayName = "Place Outline Top";
      nCompTopRow = record->nRow;
    } else {
      record->nLayerId = 0x1000DFFE;
      record->strDisplayName = "Place Outline Bottom";
      nCompBottomRow = record->nRow;
    }
  } else if (type == ODB_KW_SIGNAL || type == ODB_KW_POWER_GROUND || type == ODB_KW_MIXED) {
    if (GetKeywordCode(record->strContext) == ODB_KW_BOARD) {
      record->bBoardSignal = true;
      record->nLayerId = ++nSignalCount;
    } else {
      record->nLayerId = kDocumentBase + nDocumentCount++;
    }
  } else if (type == ODB_KW_DRILL) {
    record->nLayerId = kDrillLayer;
  } else if (type == ODB_KW_DOCUMENT) {
    record->nLayerId = kDocumentBase + nDocumentCount++;
  } else {
    const stOdbSideLayer* match = nullptr;
    for (const stOdbSideLayer& side : kSideLayers)
      if (side.type == type) match = &side;
    if (match != nullptr) {
      record->nLayerId = topSide ? match->topId : match->bottomId;
      const char* name = topSide ? match->topName : match->bottomName;
      if (name != nullptr) record->strDisplayName = name;
      if (type == ODB_KW_SILK_SCREEN) (topSide ? nSilkTopRow : nSilkBottomRow) = record->nRow;
    } else {
      // Dielectrics and other layers without a place of their own conduct
      // nothing: each takes a documentation id of its own, so that the
      // board keeps every one of them under its own name instead of one
      // shared id where the last would replace the others.
      record->nLayerId = kDocumentBase + nDocumentCount++;
    }
  }
  // A later record of the same row or name takes the entry.
  mapLayerByRow.SetAt(record->nRow, record);
  mapLayerByName.SetAt(record->strName, record);
}

void qePcbParserODBView::FinishMatrix() {
  nTopLayerId = 1;
  if (pMgrLayer == nullptr) return;
  for (auto it = mapLayerByRow.GetIterator(); it.GetNode() != nullptr;) {
    qePcbTransUtilODB* record = it.GetNext();
    if (record == nullptr) continue;
    if (nSignalCount > 0 && record->bBoardSignal && record->nLayerId == nSignalCount) record->nLayerId = kBottomLayer;
    auto* layer = new qePcbLayer(pBoard);
    layer->SetName(record->strDisplayName);
    layer->SetLayer(record->nLayerId);
    pMgrLayer->AddLayer(layer);
  }
}

}  // namespace qeLibrary
