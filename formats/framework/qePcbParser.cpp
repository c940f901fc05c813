#include "formats/framework/qePcbParser.h"

#include <atomic>
#include <iterator>

#include "foundation/qeMsg.h"
#include "geometry/qeMath.h"
#include "geometry/qePhysicalRange.h"
#include "model/qeChildWalk.h"
#include "model/qeLibBoard.h"
#include "platform/files.h"

namespace qeLibrary {

namespace {

std::atomic<plat::WindowHandle> g_progressWindow{0};
std::atomic<qePcbParser::FolderTest> g_boardStationTest{nullptr};

int RoundedPercent(int32_t step, int32_t total) {
  return static_cast<int>(qeRoundValue(1, static_cast<double>(step) / total * 100.0));
}

bool Exists(const qeString& folder, const char* name) {
  qeFile file;
  file.SetPath(folder, name);
  return file.Exists();
}

}  // namespace

qeString qeDebugMarkerPath() {
  qeString path(plat::TempFolder().c_str());
  path += "Norvane/debug/_xmember";
  return path;
}

qePcbParser::qePcbParser(int32_t kind, const qeFile& file) : nKind(kind) {
  fileInput.SetPath(file.GetPath());
  pServices = qeGetDefaultBoardServices();
  InitDebugFlag();
  nCurStep = 0;
  nPostStep = 7;
  nTotalStep = 7;
}

qePcbParser::~qePcbParser() {
  if (const int32_t moved = nOutOfRange.load(); moved > 0 && pBoard != nullptr)
    qeMsgReport(QE_LEVEL_WARNING, "QEMSG_PCBPARSER_BEYONDRANGE_DF", moved, QE_PHYSICAL_RANGE_MM / 1e6);
  PostProcess();
}

double qePcbParser::PhysicalLength(double value, int unit) const {
  bool clamped = false;
  const double kept = qeClampPhysical(value, unit, clamped);
  if (clamped) nOutOfRange.fetch_add(1, std::memory_order_relaxed);
  return kept;
}

void qePcbParser::SetProgressWindow(plat::WindowHandle window) { g_progressWindow = window; }

plat::WindowHandle qePcbParser::GetProgressWindow() { return g_progressWindow; }

void qePcbParser::SetBoardStationTest(FolderTest test) { g_boardStationTest = test; }

void qePcbParser::SetBoardServices(qeBoardServices* services) {
  pServices = services != nullptr ? services : qeGetDefaultBoardServices();
}

bool qePcbParser::InitDebugFlag() {
  bDebug = plat::PathExists(static_cast<const char*>(qeDebugMarkerPath()));
  return bDebug;
}

void qePcbParser::AttachBoard(qeLibBoard* board) {
  pBoard = board;
  const stBoardManagers managers = pServices->GetManagers(board);
  pMgrPcbLib = managers.pMgrPcbLib;
  pMgrPart = managers.pMgrPart;
  pMgrLayer = managers.pMgrLayer;
  pMgrNet = managers.pMgrNet;
}

void qePcbParser::SendProgress(int32_t step, int32_t total) const {
  const plat::WindowHandle window = g_progressWindow;
  if (window == 0) return;
  // The record lives on this stack: the send is synchronous, so the receiver
  // has read it before the call returns.
  stLoadProgress record{step, total, pBoard};
  plat::SendWindowMessage(window, QE_MSG_LOAD_PROGRESS, reinterpret_cast<uintptr_t>(&record), 0);
}

void qePcbParser::StepProgress() {
  // The step this call takes, so that two threads never report the same one.
  int32_t step = 0;
  int32_t previous = nCurStep.load();
  do {
    step = previous + 1 > nTotalStep ? nTotalStep : previous + 1;
  } while (!nCurStep.compare_exchange_weak(previous, step));
  SendProgress(step, nTotalStep);
  if (nTotalStep <= 0) return;
  const int now = RoundedPercent(step, nTotalStep);
  const int before = RoundedPercent(step - 1, nTotalStep);
  if (now == before) return;
  qeString percent;
  percent.Format("%d%%", now);
  qeMsgReport(QE_REPORT_STATUS, "QEMSG_PCBPARSER_LOADING_S", static_cast<const char*>(percent));
}

void qePcbParser::PostProcess() {
  if (pBoard == nullptr) return;
  qeBoardServices& s = *pServices;
  qeLibBoard* board = pBoard;
  struct Step {
    const char* name;
    void (*work)(qeBoardServices&, qeLibBoard*, qeMgrPcbLib*);
  };
  static const Step kSteps[] = {
      {"Validate Minus Angle",
       [](qeBoardServices& sv, qeLibBoard* b, qeMgrPcbLib* lib) { sv.NormalizeAngles(b, lib); }},
      {"UpdatePowerNetNames",
       [](qeBoardServices& sv, qeLibBoard* b, qeMgrPcbLib*) { sv.UpdatePowerNetNames(b); }},
      {"Create Trace", [](qeBoardServices& sv, qeLibBoard* b, qeMgrPcbLib*) { sv.GenerateNetTrace(b); }},
      {"Create Guide", [](qeBoardServices& sv, qeLibBoard* b, qeMgrPcbLib*) { sv.GenerateGuide(b); }},
      {"Link CadNet", [](qeBoardServices& sv, qeLibBoard* b, qeMgrPcbLib*) { sv.LinkCadNet(b); }},
      {"Update CQCadPcb", [](qeBoardServices& sv, qeLibBoard* b, qeMgrPcbLib*) { sv.UpdateQuadTree(b); }},
      {"Add Using Attributes",
       [](qeBoardServices& sv, qeLibBoard* b, qeMgrPcbLib*) { sv.AddUsingAttributes(b); }},
  };
  // The same steps on a board that holds no pin, via, component, label,
  // net object, trace or guide and has no nets: the library's angles still
  // need normalising, the guide step's empty connection index still takes
  // the board's layer count, and the quadtree is still checked.
  static const Step kLinkFreeSteps[] = {
      {"Validate Minus Angle",
       [](qeBoardServices& sv, qeLibBoard*, qeMgrPcbLib* lib) { sv.NormalizeAngles(nullptr, lib); }},
      {"UpdatePowerNetNames", [](qeBoardServices&, qeLibBoard*, qeMgrPcbLib*) {}},
      {"Create Trace", [](qeBoardServices&, qeLibBoard*, qeMgrPcbLib*) {}},
      {"Create Guide",
       [](qeBoardServices&, qeLibBoard* b, qeMgrPcbLib*) {
         b->GetConnectionManager().Reset();
         b->GetConnectionManager().SetLayerCount(b->GetConductorLayerCount());
       }},
      {"Link CadNet", [](qeBoardServices&, qeLibBoard*, qeMgrPcbLib*) {}},
      {"Update CQCadPcb", [](qeBoardServices& sv, qeLibBoard* b, qeMgrPcbLib*) { sv.UpdateQuadTree(b); }},
      {"Add Using Attributes", [](qeBoardServices&, qeLibBoard*, qeMgrPcbLib*) {}},
  };
  static_assert(std::size(kLinkFreeSteps) == std::size(kSteps));
  // The steps' places in both tables.
  enum : size_t { kAngles, kPower, kTrace, kGuide, kLinkNets, kTree, kAttributes, kStepCount };
  static_assert(std::size(kSteps) == kStepCount);
  const Step* steps = bLinkFreeBoard ? kLinkFreeSteps : kSteps;
  // On the real board steps that read nothing the steps they overlap write
  // run side by side: the later one's work is started on a thread of its
  // own ahead of its turn and its step waits for it. The same results, the
  // steps' Process lines in the same order (what a step reports on its way
  // may come among another step's lines).
  // - The power net rules read the pins' net names and mark nets while the
  //   angles are brought into range. (Listing the pins is most of their
  //   work and must end before the trace step adds children, so they wait
  //   in their own turn.)
  // - Once the guides are made, the nets are handed to objects by name and
  //   the quadtree is built (the root box and the children with their
  //   boxes), and on a second thread the attribute names in use are
  //   gathered, while the pins, vias and ends are joined at their points.
  // A document's load pairs the same steps (qePCBView::XLinkBoard): a change
  // to what a step reads or writes is checked against both.
  // Declared after everything the work reads, the side threads are waited
  // for before a step that threw goes on failing, as it did before.
  const bool overlap = !bLinkFreeBoard && s.OverlapsSteps();
  qeSideWork side;
  qeSideWork attributes;
  bool powerOnSide = false;
  bool treeOnSide = false;
  bool attributesOnSide = false;
  auto work = [&](size_t k) {
    if (!overlap) {
      steps[k].work(s, board, pMgrPcbLib);
      return;
    }
    const auto inTurn = [&](size_t step) { steps[step].work(s, board, pMgrPcbLib); };
    switch (k) {
      case kAngles:
        powerOnSide = side.Start([&s, board] { s.UpdatePowerNetNames(board); });
        s.NormalizeAngles(board, pMgrPcbLib);
        break;
      case kPower:
        if (powerOnSide)
          side.Finish();
        else
          inTurn(k);
        break;
      case kGuide:
        s.MakeGuides(board);
        treeOnSide = side.Start([&s, board] {
          s.LinkCadNet(board);
          s.UpdateQuadTree(board);
        });
        attributesOnSide = attributes.Start([&s, board] { s.AddUsingAttributes(board); });
        s.UpdateNetConnections(board);
        break;
      case kLinkNets:
        if (treeOnSide)
          side.Finish();
        else
          inTurn(k);
        break;
      case kTree:
        if (!treeOnSide) inTurn(k);
        break;
      case kAttributes:
        if (attributesOnSide)
          attributes.Finish();
        else
          inTurn(k);
        break;
      default:
        inTurn(k);
        break;
    }
  };
  bool first = true;
  for (size_t k = 0; k < std::size(kSteps); ++k) {
    const Step& step = steps[k];
    // The first step reaches the transcript only; the others also the log.
    const uint32_t level = first ? QE_REPORT_TRANSCRIPT : (QE_REPORT_TRANSCRIPT | QE_LEVEL_MESSAGE);
    first = false;
    qeMsgReport(level, "QEMSG_COMMON_PROCESSSTART_S", step.name);
    work(k);
    qeMsgReport(level, "QEMSG_COMMON_PROCESSEND_S", step.name);
    StepProgress();
  }
  SendProgress(nTotalStep, nTotalStep);
}

bool qePcbParser::IsOdbFolder() const {
  const qeString folder = fileInput.GetPath();
  return Exists(folder, "matrix") && Exists(folder, "steps");
}

bool qePcbParser::IsBoardStationFolder() const {
  const FolderTest test = g_boardStationTest;
  return test != nullptr && test(fileInput.GetPath());
}

bool qePcbParser::IsDrcExtFrameFolder() const {
  const qeString folder = fileInput.GetPath();
  for (const char* name : {"drc", "ext", "frame"})
    if (!Exists(folder, name)) return false;
  return true;
}

int32_t qePcbParser::qeProbeDesignFolder() const {
  if (IsOdbFolder()) return QE_KIND_ODB;
  if (IsBoardStationFolder()) return QE_KIND_BOARDSTATION;
  if (IsDrcExtFrameFolder()) return QE_KIND_SCH_FOLDER;
  return 0;
}

}  // namespace qeLibrary
