/*
 * Gives a board writer a private copy of the design to work on, plus lookups and small helpers for
 * its output. The constructor writes the source board and its managers into an in-memory archive,
 * reads them back into a new managed board, links that and then calls PrepareExport. The name,
 * part and outline helpers work on this copy, not on the caller's board. Library lookups also
 * consult a second library, which the writer deletes itself along with its fills.
 */
#include "formats/framework/qePcbWriter.h"

#include <algorithm>
#include <cstring>
#include <vector>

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

// The board's record in memory for the copy: a buffer that doubles as it
// grows (a whole board is tens of megabytes) and is read back in place.
class CopyArchive : public qeArchive {
 public:
  bool Write(const void* bytes, int count) override {
    // An empty write succeeds and a negative count fails; neither touches the buffer.
    if (count <= 0) return count == 0;
    const auto* b = static_cast<const char*>(bytes);
    m_bytes.insert(m_bytes.end(), b, b + count);
    return true;
  }
  bool Read(void* bytes, int count) override {
    if (count <= 0) return count == 0;
    // A short read still fills the caller's buffer: with 10 bytes left and 16 asked for, 10 are
    // copied, the last 6 are zeroed, the failure is reported with 6 and the answer is false. Since
    // the position advances by what was taken, it never passes the end and this subtraction cannot
    // wrap.
    const size_t take = std::min(static_cast<size_t>(count), m_bytes.size() - m_position);
    std::memcpy(bytes, m_bytes.data() + m_position, take);
    m_position += take;
    if (take == static_cast<size_t>(count)) return true;
    std::memset(static_cast<char*>(bytes) + take, 0, static_cast<size_t>(count) - take);
    XFail("QEMSG_ARCHIVE_READFAILED_SD", static_cast<int64_t>(count) - static_cast<int64_t>(take));
    return false;
  }
  int64_t GetRemaining() const override { return static_cast<int64_t>(m_bytes.size() - m_position); }
  const char* GetName() const override { return "board copy"; }

 private:
  std::vector<char> m_bytes;
  size_t m_position = 0;
};

// The board with its managers through its archive form: what the copy holds
// is what a saved design would hold, and nothing points into the original.
std::unique_ptr<qeManagedBoard> CopyBoard(const qeLibBoard& source) {
  CopyArchive in;
  in.SetVersion(kCopyVersion);
  // The archive is read back in place, so the reads below must keep this order: library, parts,
  // nets, board.
  qeWriteOptionalObject(in, source.GetLibraryManager());
  qeWriteOptionalObject(in, source.GetPartManager());
  qeWriteOptionalObject(in, source.GetNetManager());
  source.Write(in);

  auto copy = std::make_unique<qeManagedBoard>();
  qeMgrPcbLib* library = &copy->library;
  qeMgrPart* parts = &copy->parts;
  qeMgrNet* nets = &copy->nets;
  qeReadOptionalObject(in, library);
  qeReadOptionalObject(in, parts);
  qeReadOptionalObject(in, nets);
  copy->board.Read(in);
  // Linking waits until all four records have been read.
  copy->library.LinkAll(&copy->board);
  copy->board.Link(&copy->board);
  // MakeBoardOutline takes its rectangle from this box of the copy.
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
    // The managed board attached all its managers when it was built, so those the design lacks are
    // detached here.
    pBoard->SetLibraryManager(pMgrPcbLib);
    pBoard->SetPartManager(pMgrPart);
    if (pMgrLayer == nullptr) pBoard->SetLayerManager(nullptr);
  }
  PrepareExport();
}

qePcbWriter::~qePcbWriter() {
  // The fills are owned here. pMgrPcbLib is not deleted, as it points into m_copy.
  for (int32_t i = 0; i < vecFill.GetCount(); ++i) delete vecFill.GetAt(i);
  delete pMgrPcbLibOwn;
}

int32_t qePcbWriter::SourceKind() const {
  // Keeps bits 16 to 23 of the design kind: 0x60007 gives 0x60000.
  return pBoard != nullptr ? (pBoard->GetDesignKind() & 0xFF0000) : 0;
}

bool qePcbWriter::IsMember(qeContainerMap<qeString, bool>& set, const qeString& name) {
  // The stored flag decides, so a name stored with false is not a member.
  return set[name];
}

qeString qePcbWriter::BoardName() const {
  if (pBoard == nullptr) return qeString("");
  // Falls back from the board's name to its source file's base name, then to "board"; the result
  // is empty just when there is no board.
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
  // The first corner is repeated to close the outline: a box from (0, 0) to (100, 50) gives five
  // points, ending at (0, 0) again.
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
  // Searches part by part for a geometry name equal to the component's name; the first match in
  // the map's order wins.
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
    // An unlisted unit leaves the text as the caller passed it.
    default: break;
  }
}

}  // namespace qeLibrary
