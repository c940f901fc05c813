// The engine's lifecycle, log and progress, the run driver and the run
// function of the ribbon command's worker.
#include "pairpcb/qePairPcb.h"

#include <cstdarg>
#include <exception>

#include "formats/framework/qePcbParser.h"
#include "foundation/qeMsg.h"
#include "foundation/qeObject.h"
#include "model/qeCadPart.h"
#include "model/qeInstComp.h"
#include "model/qeLibBoard.h"
#include "pairpcb/qePairPointIndex.h"

namespace qeLibrary {

// Null counts as id 0. Two different objects with equal ids would be one key in every map and set
// ordered this way, so the ids must stay unique.
bool qeByObjectId::operator()(const qeObject* a, const qeObject* b) const {
  const uint32_t ia = a != nullptr ? a->GetObjectId() : 0;
  const uint32_t ib = b != nullptr ? b->GetObjectId() : 0;
  return ia < ib;
}

bool qeByText::operator()(const qeString& a, const qeString& b) const {
  return qeCompareText(static_cast<const char*>(a), static_cast<const char*>(b)) < 0;
}

// The constructors and the destructor are defined here because the header only declares
// qePairPointIndex: the unique_ptr member needs the complete type wherever it may have to delete
// the index.
qePairPcb::qePairPcb() = default;

qePairPcb::qePairPcb(qeLibBoard* target) : m_pTarBoard(target) {}

qePairPcb::~qePairPcb() = default;

void qePairPcb::Log(const qeString& text) {
  qeMsgReport(QE_LEVEL_MESSAGE, "QEMSG_COMMON_INFORMATION_S", static_cast<const char*>(text));
}

// The arguments travel as C varargs, so a caller must cast a qeString to const char* for %s and a
// container size to int for %d, as XRun does.
void qePairPcb::LogF(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const qeString text = qeMsgFormatV(format, args);
  va_end(args);
  Log(text);
}

qeInstComp* qePairPcb::PartnerOfTarget(const qeInstComp* target) const {
  const auto it = m_mapTarToRef.find(target);
  return it != m_mapTarToRef.end() ? it->second : nullptr;
}

// A component without a partner gives null and adds no entry, so lookups leave PairCount as it
// was.
qeInstComp* qePairPcb::PartnerOfReference(const qeInstComp* reference) const {
  const auto it = m_mapRefToTar.find(reference);
  return it != m_mapRefToTar.end() ? it->second : nullptr;
}

// Any side other than TARGET is taken as the reference. The match is case-sensitive, and the
// returned pointer leads into the map itself: it holds only until that entry is erased or the map
// is cleared.
const qePinList* qePairPcb::XFindNet(int side, const qeString& net) const {
  const auto& map = side == TARGET ? m_mapTarNetPins : m_mapRefNetPins;
  const auto it = map.find(net);
  return it != map.end() ? &it->second : nullptr;
}

// The count goes up first, then the observer is told, then the token is asked, so a stop the
// observer requests at check point 5 already takes effect at check point 5. The exception unwinds
// through the running step up to PairPcb.
void qePairPcb::XCheckStop() const {
  ++m_nCheckPoints;
  if (m_checkPointObserver) m_checkPointObserver(m_nCheckPoints);
  if (m_stop.StopRequested()) throw StopRequested{};
}

void qePairPcb::XProgress(int32_t position) const {
  const plat::WindowHandle window = qePcbParser::GetProgressWindow();
  if (window == 0) return;
  // The record lives on this stack: the send waits until it has been read.
  stLoadProgress record{position, PROGRESS_TOTAL, m_pTarBoard};
  plat::SendWindowMessage(window, QE_MSG_LOAD_PROGRESS, reinterpret_cast<uintptr_t>(&record), 0);
}

// Unlike XUpdateTarget this builds no guides, which are left to the end of the run, and it
// switches edit following off again because the steps that come next go on editing the board.
void qePairPcb::XRefresh() {
  qeLibBoard* board = m_pTarBoard;
  board->XGenerateNetTrace(nullptr);
  board->XLinkCadNet();
  board->XUpdateBoundBox();
  board->XUpdateQuadTree();
  // Moves and additions until the next refresh must not rebuild the whole
  // quadtree each time.
  board->SetFollowEdits(false);
}

void qePairPcb::XUpdateTarget(const qeTextMap2<bool>* skip) {
  qeLibBoard* board = m_pTarBoard;
  board->XGenerateNetTrace(nullptr);
  // The guide generator takes another map type than the engine's text map, so the names are copied
  // over. A null `skip` still hands over a map, an empty one.
  qeContainerMap<qeString, bool> exceptions;
  if (skip != nullptr)
    for (const auto& [name, value] : *skip) exceptions.SetAt(name, value);
  board->XGenerateGuide(nullptr, &exceptions);
  board->XLinkCadNet();
  board->XUpdateBoundBox();
  board->XUpdateQuadTree();
}

bool qePairPcb::PairPcb() {
  if (m_pTarBoard == nullptr) return false;
  // Saved before XRun, which switches edit following off among its first steps.
  m_bFollowEditsBefore = m_pTarBoard->IsFollowingEdits();
  m_bTargetChanged = false;
  try {
    const bool done = XRun();
    // A run that ends early has not touched the target: it follows edits as
    // before.
    if (!done && !m_bTargetChanged) m_pTarBoard->SetFollowEdits(m_bFollowEditsBefore);
    return done;
  } catch (const StopRequested&) {
    Log("PairPcb - Stopped");
    // Once the clean-up has begun, the old state cannot be had back, so the derived data is
    // rebuilt around whatever the board now holds. Before that point only the follow-edits flag
    // differs and is put back.
    if (m_bTargetChanged) {
      XUpdateTarget(nullptr);
    } else {
      m_pTarBoard->SetFollowEdits(m_bFollowEditsBefore);
    }
    return false;
  } catch (...) {
    // The caller reports the failure; the target must still be whole.
    if (m_bTargetChanged) {
      // A second failure during this update is swallowed, so that the `throw` below still passes
      // on the first error, the one that ended the run.
      try {
        XUpdateTarget(nullptr);
      } catch (...) {
      }
    } else {
      m_pTarBoard->SetFollowEdits(m_bFollowEditsBefore);
    }
    throw;
  }
}

// Each `return false` lies before m_bTargetChanged is set, which lets PairPcb answer a failed run
// by restoring one flag. A new early exit further down would need the target's derived data
// rebuilt first.
bool qePairPcb::XRun() {
  qeLibBoard* tar = m_pTarBoard;
  // 2. Reset.
  m_pMainConn = nullptr;
  m_bSameDirConn = false;
  m_mapEdgeConn.clear();
  m_mapFreeComps.clear();
  tar->SetFollowEdits(false);
  m_mapTarAnchorPin.clear();
  m_mapRefAnchorPin.clear();
  m_mapTarDicGeom.clear();
  m_mapRefDicGeom.clear();
  m_mapTarGeomComps.clear();
  m_mapRefGeomComps.clear();

  // 3.
  Log("Start PairPcb");
  XProgress(1);

  // 4.
  m_pRefBoard = m_vecRefBoards.empty() ? nullptr : m_vecRefBoards.front();
  // Only the first board of the list is used. An empty list, as after qeRunPairPcb with a null
  // reference, ends the run here.
  if (m_pRefBoard == nullptr) return false;
  XCheckStop();

  // 5 to 7.
  m_nTarCompCount = 0;
  m_nRefCompCount = 0;
  CollectComponents(TARGET);
  CollectComponents(REFERENCE);
  LogF("Component count (ref:%d, tar:%d)", m_nRefCompCount, m_nTarCompCount);
  XCheckStop();
  CollectNetPins(TARGET);
  CollectNetPins(REFERENCE);
  LogF("Net count (ref:%d, tar:%d)", static_cast<int>(m_mapRefNetPins.size()),
       static_cast<int>(m_mapTarNetPins.size()));
  XCheckStop();
  CollectGeometryGroups(TARGET);
  CollectGeometryGroups(REFERENCE);
  LogF("Geometry count (ref:%d, tar:%d)", static_cast<int>(m_mapRefGeomComps.size()),
       static_cast<int>(m_mapTarGeomComps.size()));
  XCheckStop();

  // 8, 9.
  m_strDicGeometry.Empty();
  // When the first search fails, a geometry is picked to stand in and the search runs once more.
  // With no such geometry, or after a second failure, the run ends with the target's objects
  // untouched.
  if (!SearchConnectors()) {
    XCheckStop();
    m_vecTarDic.clear();
    m_vecTarConn.clear();
    m_vecRefConn.clear();
    PickDicReplacementGeometry();
    if (m_strDicGeometry.IsEmpty()) {
      Log("Fail search connector/DIC");
      return false;
    }
    LogF("Replace DIC with connector %s", static_cast<const char*>(m_strDicGeometry));
    m_strDicGeometry.MakeUpper();
    // The second search starts from scratch: pairs and anchors of the first
    // would refuse its connector pairs.
    m_mapTarToRef.clear();
    m_mapRefToTar.clear();
    m_mapTarAnchorPin.clear();
    m_mapRefAnchorPin.clear();
    if (!SearchConnectors()) {
      Log("Fail search connector/DIC");
      return false;
    }
  }
  XCheckStop();

  // 10, 11.
  if (!PairDics()) {
    Log("Fail mapping DIC");
    return false;
  }
  XCheckStop();
  LogF("Pairing Main Component (%d)", PairCount());
  ClassifyDicOrientation();
  CollectDicAreas(REFERENCE);
  Log("Collect DIC area");
  XCheckStop();

  // 12, 13. From here on the target changes.
  Log("PairPcb - Delete target design objects");
  // Set before the first deletion, not after it: an error halfway through DeleteTargetObjects must
  // already lead to the full update in PairPcb.
  m_bTargetChanged = true;
  DeleteTargetObjects();
  CopyReferenceOutline();
  XCheckStop();
  ZeroPlace();
  LogF("Target Place Initialize %d (Zero Place)", static_cast<int>(m_vecTarComp.size()));
  XProgress(2);
  XCheckStop();

  // 14. Pairing passes.
  PairZeroPinComponents();
  XCheckStop();
  PairGaskets();
  XCheckStop();
  PairByNetLevel(1);
  XCheckStop();
  PairConnectorSide();
  XCheckStop();
  PairPowerComponents();
  XCheckStop();
  PairHalfPowerComponents(1);
  XCheckStop();
  PairOnePinComponents();
  XCheckStop();
  // Level 1 ran ahead of the power and one-pin passes; the deeper walks follow them, with a stop
  // check after each level.
  for (int level = 2; level <= 4; ++level) {
    PairByNetLevel(level);
    XCheckStop();
  }
  PairHalfPowerComponents(2);
  XCheckStop();
  CollectReversedDicBlocks();
  XCheckStop();
  FindRepeatedPattern();
  XProgress(3);
  XCheckStop();

  // 15.
  PlaceTargetComponents();
  XProgress(4);
  XCheckStop();

  // 16 to 18.
  Log("PairPcb - Initializing variables");
  m_mapTarNetNames.clear();
  m_mapNetMap.clear();
  m_mapTarNetRenames.clear();
  m_strGroundNet.Empty();
  Log("PairPcb - Get gamma net prefix");
  GetGammaNetPrefix();
  XCheckStop();
  Log("PairPcb - Create net mapping table");
  CreateNetMappingTable();
  XProgress(5);
  XCheckStop();

  // 19 to 21.
  Log("PairPcb - Copy traces");
  CopyTraces();
  // Edit following is off, so the derived data lags behind the copied traces until this refresh;
  // it has to come before the steps that work on the copied routing.
  XRefresh();
  XProgress(6);
  XCheckStop();
  Log("PairPcb - Objects Divide by area");
  DivideObjectsByArea();
  XProgress(7);
  XCheckStop();
  Log("PairPcb - Flip objects");
  FlipObjects();
  XRefresh();
  XProgress(8);
  XCheckStop();

  // 22.
  Log("PairPcb - Generate port list");
  GeneratePortList();
  XProgress(9);
  DecideSweepDirection();
  XProgress(10);
  RemoveUnpairedComponentRouting();
  XRefresh();
  XProgress(11);
  XCheckStop();

  // 23 to 25.
  Log("PairPcb - Change net");
  ChangeNet();
  XProgress(12);
  XCheckStop();
  Log("PairPcb - Reverse Segments");
  ReverseSegments();
  XRefresh();
  XProgress(13);
  XCheckStop();
  Log("PairPcb - Remove Mismatch Net Objects");
  RemoveMismatchNetObjects();
  XRefresh();
  XProgress(14);
  XCheckStop();

  // 26.
  Log("PairPcb - Connect port objects");
  {
    // Taken only after the mismatch removal, so that m_mapNetSegs holds no segment which that step
    // deleted.
    qeNetIndex<qeNetSeg> segments;
    tar->CollectSegmentsByNet(segments);
    for (auto it = segments.GetIterator(); it.GetNode() != nullptr;) {
      // The key is read before GetNext, which moves the iterator on. A net with a null list still
      // gets an empty entry.
      auto& out = m_mapNetSegs[it.GetKey()];
      qeContainerVector<qeNetSeg*>* list = it.GetNext();
      if (list == nullptr) continue;
      for (int32_t i = 0; i < list->GetCount(); ++i) out.push_back(list->GetAt(i));
      // The lists belong to the caller and are freed here; the segments in them stay with the
      // board.
      delete list;
    }
  }
  PairPortSegments();
  CreateBridges();
  XProgress(15);
  XCheckStop();
  RemoveForeignNetObjects();
  XRefresh();
  CheckNetNames();
  XProgress(16);
  XCheckStop();

  // 27. Final update of the target.
  Log("PairPcb - Update target board - XGenerateNetTrace");
  // The same update calls in the same order as in XUpdateTarget, with log lines between them and
  // the guide exceptions collected after the traces are grouped. A change to the sequence has to
  // be made in both places. No stop check follows, so a stop requested from here on no longer ends
  // the run.
  tar->XGenerateNetTrace(nullptr);
  qeTextMap2<bool> skip;
  CollectGuideExceptions(skip);
  Log("PairPcb - Update target board - XGenerateGuide");
  {
    qeContainerMap<qeString, bool> exceptions;
    for (const auto& [name, value] : skip) exceptions.SetAt(name, value);
    tar->XGenerateGuide(nullptr, &exceptions);
  }
  Log("PairPcb - Update target board - XLinkCadNet");
  tar->XLinkCadNet();
  Log("PairPcb - Update target board - XUpdateBoundBox");
  tar->XUpdateBoundBox();
  Log("PairPcb - Update target board - XUpdateQuadTree");
  tar->XUpdateQuadTree();
  ReportCompletion();
  XProgress(17);
  Log("PairPcb - End Process");
  return true;
}

// ------------------------------------------------------------------ worker

qePairPcbOutcome qeRunPairPcb(qeLibBoard* target, qeLibBoard* reference, plat::WindowHandle frame,
                              const plat::StopToken& stop) {
  bool done = false;
  try {
    qePairPcb engine(target);
    if (reference != nullptr) engine.m_vecRefBoards.push_back(reference);
    engine.SetStopToken(stop);
    done = engine.PairPcb();
  } catch (...) {
    // Raised errors were reported where they were raised; anything else
    // still ends the run as a failure, never the program.
    done = false;
  }
  // A stop that comes too late to end the run leaves `done` true and counts as Success. A run that
  // failed while a stop was pending counts as Stopped, and the frame gets no message.
  if (stop.StopRequested() && !done) return qePairPcbOutcome::Stopped;
  if (frame != 0) {
    const qeString text = qeMsgLookup(done ? "QEMSG_QED_PAIRPCB_SUCCESS" : "QEMSG_QED_PAIRPCB_FAIL");
    // The frame's message box reads the text as a qeString (the message
    // is sent, so it outlives the handler).
    plat::SendWindowMessage(frame, QE_MSG_PAIRPCB_RESULT, reinterpret_cast<uintptr_t>(&text),
                            done ? QE_PAIRPCB_STYLE_SUCCESS : QE_PAIRPCB_STYLE_FAIL);
  }
  return done ? qePairPcbOutcome::Success : qePairPcbOutcome::Failure;
}

// The lambda holds bare pointers, and the outcome becomes the thread's result in enum order: 0 for
// Success, 1 for Failure, 2 for Stopped. Reordering qePairPcbOutcome would change these values.
bool qeStartPairPcb(plat::Thread& worker, qeLibBoard* target, qeLibBoard* reference, plat::WindowHandle frame) {
  return worker.Start([target, reference, frame](const plat::StopToken& stop) -> uint32_t {
    return static_cast<uint32_t>(qeRunPairPcb(target, reference, frame, stop));
  });
}

}  // namespace qeLibrary
