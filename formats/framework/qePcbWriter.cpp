#include "formats/framework/qePcbWriter.h"

#include "foundation/qeArchive.h"
#include "formats/framework/qeManagedBoard.h"
#include "geometry/qePolygon.h"
#include "model/qeCadPart.h"
#include "model/qeInstComp.h"
#include "model/qeLibBoard.h"
#include "model/qeLibPad.h"
#include "model/qeMgrLayer.h"
#include "model/qeMgrPart.h"
#include "model/qeMgrPcbLib.h"
#include "model/qeNetFill.h"
#include "model/qePcbGraphicShape.h"

namespace qeLibrary {

namespace {

// Any date past the last record change reads every record in today's form.
constexpr uint32_t kCopyVersion = 20200101;

// The board with its managers through its archive form: what the copy holds
// is what a saved design would hold, and nothing points into the original.
std::unique_ptr<qeManagedBoard> CopyBoard(const qeLibBoard& source) {
  qeArchiveString out;
  out.SetVersion(kCopyVersion);
  qeWriteOptionalObject(out, source.GetLibraryManager());
  qeWriteOptionalObject(out, source.GetPartManager());
  qeWriteOptionalObject(out, source.GetNetManager());
  source.Write(out);

  auto copy = std::make_unique<qeManagedBoard>();
  qeArchiveString in;
  in.Load(out.GetData(), out.GetLength());
  in.SetVersion(kCopyVersion);
  qeMgrPcbLib* library = &copy->library;
  qeMgrPart* parts = &copy->parts;
  qeMgrNet* nets = &copy->nets;
  qeReadOptionalObject(in, library);
  qeReadOptionalObject(in, parts);
  qeReadOptionalObject(in, nets);
  copy->board.Read(in);
  copy->library.LinkAll(&copy->board);
  copy->board.Link(&copy->board);
  copy->board.XUpdateBoundBox();
  // Traces are derived, not stored: the copy builds its own.
  copy->board.XGenerateNetTrace();
  return copy;
}

}  // namespace

qePcbWriter::qePcbWriter(int32_t kind, const qeLibBoard* board) : nKind(kind) {
  if (board != nullptr) {
    m_copy = CopyBoard(*board);
    pBoard = &m_copy->board;
    // A manager the design does not have stays absent in the copy too.
    pMgrPcbLib = board->GetLibraryManager() != nullptr ? &m_copy->library : nullptr;
    pMgrPart = board->GetPartManager() != nullptr ? &m_copy->parts : nullptr;
    pMgrLayer = board->GetLayerManager() != nullptr ? &m_copy->layers : nullptr;
    pBoard->SetLibraryManager(pMgrPcbLib);
    pBoard->SetPartManager(pMgrPart);
    if (pMgrLayer == nullptr) pBoard->SetLayerManager(nullptr);
  }
  PrepareExport();
}

qePcbWriter::~qePcbWriter() {
  for (int32_t i = 0; i < vecFill.GetCount(); ++i) delete vecFill.GetAt(i);
  delete pMgrPcbLibOwn;
}

int32_t qePcbWriter::SourceKind() const {
  return pBoard != nullptr ? (pBoard->GetDesignKind() & 0xFF0000) : 0;
}

bool qePcbWriter::IsMember(qeContainerMap<qeString, bool>& set, const qeString& name) {
  return set[name];
}

qeString qePcbWriter::BoardName() const {
  if (pBoard == nullptr) return qeString("");
  qeString name = pBoard->GetName();
  if (name.IsEmpty()) name = pBoard->GetSourceFile().GetBaseName();
  if (name.IsEmpty()) name = "board";
  return name;
}

bool qePcbWriter::IsLibraryNameTaken(const qeString& name) const {
  return (pMgrPcbLib != nullptr && pMgrPcbLib->FindLib(name) != nullptr) ||
         (pMgrPcbLibOwn != nullptr && pMgrPcbLibOwn->FindLib(name) != nullptr);
}

bool qePcbWriter::HasCompNamed(const qeString& name) const {
  return (pMgrPcbLib != nullptr && pMgrPcbLib->FindComp(name) != nullptr) ||
         (pMgrPcbLibOwn != nullptr && pMgrPcbLibOwn->FindComp(name) != nullptr);
}

qePcbShape* qePcbWriter::MakeBoardOutline(qePcbShape* shape) const {
  if (shape == nullptr) return nullptr;
  const qeRect box = pBoard != nullptr ? pBoard->GetBoundBox() : qeRect();
  const double x1 = box.GetMinX(), x2 = box.GetMaxX();
  const double y1 = box.GetMinY(), y2 = box.GetMaxY();
  auto* outline = new qePolygon();
  outline->AddPointXY(x1, y1, false);
  outline->AddPointXY(x2, y1, false);
  outline->AddPointXY(x2, y2, false);
  outline->AddPointXY(x1, y2, false);
  outline->AddPointXY(x1, y1, false);
  outline->UpdateBounds();
  shape->SetOutline(outline);
  shape->SetLayer(0x10001000);
  shape->XUpdateBoundBox();
  return shape;
}

qeCadPart* qePcbWriter::FindPartOfComp(const qeLibComp* component) const {
  if (component == nullptr || pMgrPart == nullptr) return nullptr;
  const qeString name = component->GetName();
  for (auto it = pMgrPart->GetParts().GetIterator(); it.GetNode() != nullptr; it++) {
    qeCadPart* part = it.GetNode()->value;
    if (part == nullptr) continue;
    for (auto g = part->GetGeometryIterator(); g.GetNode() != nullptr; g++)
      if (g.GetNode()->value == name) return part;
  }
  return nullptr;
}

void qePcbWriter::GetUnitSuffix(int32_t unit, qeString& text) {
  switch (unit) {
    case 0: text = "mil"; break;
    case 1: text = "mm"; break;
    case 2: text = "in"; break;
    case 5: text = "um"; break;
    case 8: text = "bas"; break;
    default: break;
  }
}

}  // namespace qeLibrary
