// qePcbParser: the base of every board reader.
//
// A caller constructs the reader of a design kind on the input path, calls
// Parse with an empty board whose managers are attached, and deletes the
// reader. Deleting it runs the post-read pipeline on the board (seven steps,
// each reported to the transcript and counted as one progress step); a
// reader that never got a board runs nothing and reports nothing.
//
// Progress: every StepProgress sends the load-progress message (0x0A16,
// wparam pointing at an stLoadProgress that lives for the call) to the
// registered progress window, and reports "Loading... n%" on the status bar
// whenever the rounded percentage changes.
#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/qeContainerMap.h"
#include "foundation/qeFile.h"
#include "foundation/qeString.h"
#include "formats/framework/qeBoardServices.h"
#include "platform/window.h"

namespace qeLibrary {

constexpr uint32_t QE_MSG_LOAD_PROGRESS = 0x0A16;

// Design-kind codes the framework itself names.
constexpr int32_t QE_KIND_ODB = 0x2000000;
constexpr int32_t QE_KIND_BOARDSTATION = 0x20000;
constexpr int32_t QE_KIND_SCH_FOLDER = 0x60007;

struct stLoadProgress {
  int32_t nStep = 0;
  int32_t nTotal = 0;
  qeLibBoard* pBoard = nullptr;
};

class qePcbParser {
 public:
  qePcbParser(int32_t kind, const qeFile& file);
  // Runs the post-read pipeline when a board was attached.
  virtual ~qePcbParser();
  qePcbParser(const qePcbParser&) = delete;
  qePcbParser& operator=(const qePcbParser&) = delete;

  // Reads the input into the board; a null board does nothing.
  virtual void Parse(qeLibBoard* board) = 0;
  // Turns what was read into the board's objects.
  virtual bool Bind() = 0;

  // The window that receives the load-progress message (0: none). The main
  // window registers itself once; readers on any thread send to it.
  static void SetProgressWindow(plat::WindowHandle window);
  static plat::WindowHandle GetProgressWindow();

  // Design kind of the design a folder holds: ODB++, BoardStation, the
  // schematic design folder, or 0. Never reports.
  int32_t qeProbeDesignFolder() const;

  int32_t GetKind() const { return nKind; }
  bool IsDebug() const { return bDebug; }
  int32_t GetCurStep() const { return nCurStep; }
  int32_t GetTotalStep() const { return nTotalStep; }
  qeLibBoard* GetBoard() const { return pBoard; }
  const qeFile& GetInputFile() const { return fileInput; }
  // Coordinates and sizes this read moved into the physical range so far.
  int32_t GetOutOfRangeCount() const { return nOutOfRange.load(); }
  // A coordinate or length read from the file, in `unit`, moved into the
  // design's physical range (qePhysicalRange; NaN reads 0). Every value
  // moved is counted, from any thread, and the count is reported once as a
  // warning when the read ends: a reader (or a helper of its own it hands itself to) calls this wherever a number from
  // the file becomes a position or a size.
  double PhysicalLength(double value, int unit) const;

  // The board services this reader uses (the default ones unless set).
  void SetBoardServices(qeBoardServices* services);
  qeBoardServices* GetBoardServices() const { return pServices; }

  // How the BoardStation design test is answered, registered by the
  // BoardStation reader (without one, no folder is a BoardStation design).
  using FolderTest = bool (*)(const qeString& folder);
  static void SetBoardStationTest(FolderTest test);

 protected:
  // Advances one step (never beyond the total) and reports it. Readers call
  // it from several threads at once: each call takes its own step.
  void StepProgress();
  // Stores the board and takes its managers from the board services.
  void AttachBoard(qeLibBoard* board);

  int32_t nKind = 0;
  qeContainerMap<qeString, uint32_t> mapKeyword;
  qeContainerMap<qeString, bool> mapKeywordFlag;
  qeFile fileInput;
  qeLibBoard* pBoard = nullptr;
  qeMgrPcbLib* pMgrPcbLib = nullptr;
  qeMgrPart* pMgrPart = nullptr;
  qeMgrLayer* pMgrLayer = nullptr;
  qeMgrNet* pMgrNet = nullptr;
  bool bDebug = false;
  int32_t nTotalStep = 7;
  std::atomic<int32_t> nCurStep{0};
  int32_t nPostStep = 7;
  // Set by a reader that filled an empty board without nets with objects
  // that no post-read step reads or makes (Gerber draws, flashes and
  // regions): the steps then skip their walks over the children, which find
  // nothing on such a board and cost seconds on one of millions of objects.
  // Their reports, their progress and what they leave behind stay the same.
  bool bLinkFreeBoard = false;

 private:
  void PostProcess();
  bool InitDebugFlag();
  void SendProgress(int32_t step, int32_t total) const;
  bool IsOdbFolder() const;
  bool IsBoardStationFolder() const;
  bool IsDrcExtFrameFolder() const;

  qeBoardServices* pServices = nullptr;
  mutable std::atomic<int32_t> nOutOfRange{0};
};

// The developer marker whose presence makes readers keep their intermediate
// files: "Norvane/debug/_xmember" in the user's temporary folder.
qeString qeDebugMarkerPath();

}  // namespace qeLibrary
