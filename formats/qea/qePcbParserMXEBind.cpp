// Bind: turns the records into the board's objects, in five stages.
//
// Objects placed on the board are handed to it through the board services.
#include "foundation/qeMsg.h"
#include "formats/qea/qePcbParserMXE.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrLayer.h"
#include "model/qePcbLayer.h"

namespace qeLibrary {

namespace {

void Stage(const char* name) { qeMsgReport(QE_REPORT_TRANSCRIPT, "QEMSG_COMMON_PROCESSSTART_S", name); }
void StageEnd(const char* name) { qeMsgReport(QE_REPORT_TRANSCRIPT, "QEMSG_COMMON_PROCESSEND_S", name); }

}  // namespace

bool qePcbParserMXE::Bind() {
  GetBoardServices()->SetUnit(pBoard, static_cast<int32_t>(utilQEA.layout.eUnit));

  Stage("Binding Stackup");
  BindStackup();
  StageEnd("Binding Stackup");
  StepProgress();

  Stage("Binding Library");
  BindLibrary();
  StageEnd("Binding Library");
  StepProgress();

  Stage("Binding Board");
  BindBoard();
  StageEnd("Binding Board");
  StepProgress();

  Stage("Binding Component");
  BindComponents();
  StageEnd("Binding Component");
  StepProgress();
  // The net stage takes four steps of its own, one per pass over the nets.
  Stage("Binding Net");
  BindNets();
  StageEnd("Binding Net");
  return true;
}

void qePcbParserMXE::BindStackup() {
  nLayerCount = utilQEA.layers.GetCount();
  if (pMgrLayer == nullptr) return;
  for (int32_t i = 0; i < nLayerCount; ++i) {
    const stLAYER_QEA& r = utilQEA.layers.GetAt(i);
    auto* layer = new qePcbLayer(pBoard);
    layer->SetLayer(BoardLayer(static_cast<uint32_t>(r.nLayer)));
    layer->SetName(r.strName);
    layer->SetDescription(r.strDesc);
    layer->SetThickness(r.nThickness);
    layer->SetPlane(r.eLayerType == 2);
    layer->SetPositive(!r.bNegative);
    pMgrLayer->AddLayer(layer);  // replaces a layer a layer field made earlier
  }
}

}  // namespace qeLibrary
