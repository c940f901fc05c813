// Loading a design into the view on a worker thread, the post-load step and
// the view's record in a ".qed" document.
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <utility>

#include "formats/framework/qeLibBoardServices.h"
#include "formats/framework/qePcbParser.h"
#include "foundation/qeEnvironmentINI.h"
#include "foundation/qeMsg.h"
#include "foundation/qeObject.h"
#include "foundation/qeObjectFilter.h"
#include "foundation/qeSlotPool.h"
#include "model/qeArchiveFileHeader.h"
#include "model/qeChildWalk.h"
#include "model/qeLibBoard.h"
#include "model/qePcbLayer.h"
#include "model/qeSchematic.h"
#include "model/qeTypedObject.h"
#include "platform/files.h"
#include "platform/window.h"
#include "view/qeDesignReaders.h"
#include "view/qePCBView.h"
#include "view/qeViewFrame.h"
#include "view/qeViewManagers.h"

namespace qeLibrary {

namespace {

constexpr uint32_t kCodeTranscriptMessage = QE_REPORT_TRANSCRIPT | QE_LEVEL_MESSAGE;  // 0x02040000
constexpr uint32_t kCodeTranscript = QE_REPORT_TRANSCRIPT;                            // 0x02000000
constexpr uint32_t kCodeUnknownFormat = QE_LEVEL_ERROR | 0x30;                        // 0x00010030
constexpr uint32_t kCodeError = QE_LEVEL_ERROR;                                       // 0x00010000
// The design kind of a Gerber import (its reader's kind bit).
constexpr int32_t kGerberDesignKind = 0x4000000;
constexpr uint32_t kLayerBoardOutline = 0x10001000;
constexpr uint32_t kVersionTitle = 20181216;
constexpr uint32_t kVersionDoubles = 20190324;

bool IsNearZero(const qeRect& r) {
  return std::fabs(r.x1) < 4e-6 && std::fabs(r.y1) < 4e-6 && std::fabs(r.x2) < 4e-6 && std::fabs(r.y2) < 4e-6;
}

bool IsSchematicKind(int32_t kind) { return ((kind >> 16) & 0xFF) == 6; }

std::atomic<qePCBView::PackedDocumentReader> g_packedReader{nullptr};

[[noreturn]] void ThrowKey(uint32_t code, const char* key, const char* argument = nullptr) {
  const qeString text = qeMsgLookup(key);
  if (argument != nullptr) qeMsgThrow(code, qeMsgFormat(static_cast<const char*>(text), argument));
  qeMsgThrow(code, text);
}

// The folder a path names: its own name when it is a folder, else the name
// of the folder that holds it.
qeString FolderName(const qeFile& file, bool pathIsFolder) {
  if (pathIsFolder) return file.GetFileName();
  qeFile folder(file.GetDirectory());
  qeString name = folder.GetFileName();
  return name;
}

// True when `path` lies inside `folder` (both non-empty, compared by their
// resolved forms, so ".." cannot leave the folder).
bool IsInsideFolder(const std::string& path, const std::string& folder) {
  if (path.empty() || folder.empty()) return false;
  std::error_code error;
  const std::filesystem::path p = std::filesystem::weakly_canonical(path, error);
  if (error) return false;
  const std::filesystem::path f = std::filesystem::weakly_canonical(folder, error);
  if (error) return false;
  auto pi = p.begin();
  for (auto fi = f.begin(); fi != f.end(); ++fi, ++pi) {
    if (fi->empty()) continue;
    if (pi == p.end() || *pi != *fi) return false;
  }
  return pi != p.end();
}

}  // namespace

// ------------------------------------------------------------ the workers

void qePCBView::SetPackedDocumentReader(PackedDocumentReader reader) { g_packedReader.store(reader); }

void qePCBView::XStartWorker(bool gerberImport) {
  m_drawReady.store(false, std::memory_order_release);
  if (m_frame != nullptr) m_frame->SendCreateDialogs();
  m_progressText = "Loading";
  m_spinnerTime = m_loadStartTime = GetTimeOfDayMs();
  XSetLoadState(LOAD_RUNNING);
  plat::SetTimer(Handle(), QE_VIEW_TIMER_PROGRESS, 10);
  if (gerberImport && m_board != nullptr) m_board->GetSelectionManager().ClearMode(1);
  m_loading.store(BUSY_LOADING, std::memory_order_release);
  qeMsgReport(kCodeTranscriptMessage, "QEMSG_COMMON_PROCESSSTART_S",
              !gerberImport && m_designKind == QE_VIEW_KIND_QED ? "Loading" : "Parsing");
}

void qePCBView::XApplyPreset(int style, int kind) {
  if (m_frame == nullptr || !m_frame->Settings().m_autoSetHotkey) return;
  m_frame->Settings().ApplyPreset(style, kind);
}

void qePCBView::LoadDocument() {
  if (!m_inputFile) {
    m_drawReady.store(false, std::memory_order_release);
    return;
  }
  XStartWorker(false);
  const int32_t kind = m_designKind;
  if (kind == QE_VIEW_KIND_QED) {
    if (PackedDocumentReader reader = g_packedReader.load())
      reader(*this);
    else
      ReadPackedDocument();
    return;
  }
  if (kind == 0) {
    ThrowKey(kCodeUnknownFormat, "QEMSG_QED_UNKNOWN_FILE_FORMAT");
  }
  if (IsSchematicKind(kind)) {
    // No schematic import exists here: an empty schematic shown as loaded
    // would lose the user's design silently.
    ThrowKey(kCodeUnknownFormat, "QEMSG_VIEW_NOREADER_S", static_cast<const char*>(m_inputFile->GetPath()));
  }

  stReaderInput input;
  input.file = m_inputFile.get();
  input.gerberFiles = &m_gerberFiles;
  input.pointBuffer = &PointBuffer();
  m_reader = qeCreateDesignReader(kind, input);
  if (!m_reader)
    ThrowKey(kCodeUnknownFormat, "QEMSG_VIEW_NOREADER_S", static_cast<const char*>(m_inputFile->GetPath()));

  struct Preset {
    int32_t kind, style, documentKind;
  };
  static const Preset kPresets[] = {{QE_VIEW_KIND_ALLEGRO, 0, 0}, {QE_VIEW_KIND_BOARDSTATION, 1, 0},
                                    {QE_VIEW_KIND_QEA, 2, 0},     {QE_VIEW_KIND_PADS, 3, 0},
                                    {QE_VIEW_KIND_ZUKEN, 7, 0},   {QE_VIEW_KIND_GDS, 3, 0},
                                    {QE_VIEW_KIND_ODB, 4, 0},     {QE_VIEW_KIND_GERBER, 5, 2}};
  for (const Preset& p : kPresets)
    if (p.kind == kind) XApplyPreset(p.style, p.documentKind);
  if (kind == QE_VIEW_KIND_GDS) m_displayDB.SetOption(QE_OPT_OBJECT_STYLE, 0);
  if (kind == QE_VIEW_KIND_GERBER && m_objectFilter != nullptr) {
    for (uint32_t key : {0xFFFFFFFFu, 5u, 1u, 2u, 3u, 4u}) m_objectFilter->SetAt(0x01020103, key, true);
    m_objectFilter->SetAt(0x01020421, 0xFFFFFFFFu, false);
    for (uint32_t type : {0x01020503u, 0x01020502u, 0x01020501u}) m_objectFilter->SetAt(type, 0xFFFFFFFFu, true);
  }

  // The board is built aside and handed to the view only once complete.
  auto managers = std::make_unique<stOwnedManagers>();
  managers->library = std::make_unique<qeMgrPcbLib>();
  managers->parts = std::make_unique<qeMgrPart>();
  managers->layers = std::make_unique<qeMgrLayer>();
  managers->nets = std::make_unique<qeMgrNet>();
  auto board = std::make_unique<qeLibBoard>();
  board->SetLibraryManager(managers->library.get());
  board->SetPartManager(managers->parts.get());
  board->SetLayerManager(managers->layers.get());
  board->SetNetManager(managers->nets.get());
  try {
    m_reader->Parse(board.get());
  } catch (uint32_t) {
    m_reader.reset();
    board->Reset();
    throw;  // the reader has reported why
  } catch (...) {
    m_reader.reset();
    board->Reset();
    ThrowKey(kCodeError, "QEMSG_VIEW_READFAILED_S", static_cast<const char*>(m_inputFile->GetPath()));
  }
  // Deleting a reader may run its post-read steps on the board.
  m_reader.reset();
  if (m_frame != nullptr) m_frame->SendLoadProgress(1, 1, board.get());

  if (kind == QE_VIEW_KIND_PADS) XRemovePadsExport();

  m_managers->library = std::move(managers->library);
  m_managers->parts = std::move(managers->parts);
  m_managers->layers = std::move(managers->layers);
  m_managers->nets = std::move(managers->nets);
  m_board = board.release();
  if (m_board->GetLayerManager() != nullptr) {
    qeDisplayLayerMap layers;
    for (auto it = m_board->GetLayerManager()->GetLayerIterator(); it.GetNode() != nullptr; it++)
      layers.SetAt(it.GetKey(), stDisplayLayer{});
    m_displayDB.ResetForDesign(std::max(1, m_board->GetConductorLayerCount()), layers);
  }
  FinishLoad();
}

void qePCBView::XRemovePadsExport() {
  if (m_frame == nullptr) return;
  const qeString source = m_frame->TakeSourceDesignPath();
  if (source.IsEmpty()) return;
  const std::string input = static_cast<const char*>(m_inputFile->GetPath());
  const std::string folder = static_cast<const char*>(m_inputFile->GetDirectory());
  const std::string exports = static_cast<const char*>(m_frame->GetExportFolder());
  // The export file and its folder are the program's own only inside its
  // export folder; anything else is the user's and stays.
  if (!m_frame->HasDeveloperFolders() && IsInsideFolder(input, exports)) {
    std::error_code error;
    std::filesystem::remove(input, error);
    if (IsInsideFolder(folder, exports)) plat::RemoveTree(folder);
  }
  m_inputFile->SetPath(source);
  if (!plat::IsFolder(static_cast<const char*>(m_inputFile->GetDirectory()))) {
    const char* home = std::getenv("HOME");
    m_inputFile->SetDirectory(qeString(home != nullptr ? home : "/"));
  }
}

void qePCBView::ImportGerber() {
  if (!m_inputFile) {
    m_drawReady.store(false, std::memory_order_release);
    return;
  }
  XStartWorker(true);
  stReaderInput input;
  input.file = m_inputFile.get();
  input.gerberFiles = &m_gerberFiles;
  input.pointBuffer = &PointBuffer();
  m_reader = qeCreateDesignReader(QE_VIEW_KIND_GERBER, input);
  XApplyPreset(2, 2);
  if (m_board == nullptr) {
    m_reader.reset();
    ThrowKey(kCodeError, "QEMSG_QED_OPEN_FAILED_S", static_cast<const char*>(m_inputFile->GetPath()));
  }
  if (!m_reader)
    ThrowKey(kCodeUnknownFormat, "QEMSG_VIEW_NOREADER_S", static_cast<const char*>(m_inputFile->GetPath()));
  try {
    m_reader->Parse(m_board);
  } catch (uint32_t) {
    m_reader.reset();
    throw;
  } catch (...) {
    m_reader.reset();
    ThrowKey(kCodeError, "QEMSG_VIEW_READFAILED_S", static_cast<const char*>(m_inputFile->GetPath()));
  }
  m_reader.reset();
  if (m_board->GetLayerManager() != nullptr) {
    qeDisplayLayerMap layers;
    for (auto it = m_board->GetLayerManager()->GetLayerIterator(); it.GetNode() != nullptr; it++)
      layers.SetAt(it.GetKey(), stDisplayLayer{});
    m_displayDB.ResetForDesign(std::max(1, m_board->GetConductorLayerCount()), layers);
  }
  m_stackup->SetDesign(m_board, &m_displayDB);
  XSetExtentsFromBoard();
  m_displayDB.UpdateVisibleObjects();
  if (m_board->FindLayer(static_cast<int32_t>(kLayerBoardOutline)) == nullptr || m_extentRect.GetArea() == 0)
    m_displayDB.SetOption(QE_OPT_GRADIENT, 0);
  XFitWithMargin(m_extentRect);
  qeMsgReport(kCodeTranscriptMessage, "QEMSG_COMMON_PROCESSEND_S", "Parsing");
  XFinishSteps(false);
}

// ------------------------------------------------- the frame's loader threads

namespace {

qeContainerVector<qeString> GerberList(const std::vector<qeString>& files) {
  qeContainerVector<qeString> out;
  for (const qeString& f : files) out.Add(f);
  return out;
}

}  // namespace

void qePCBView::LoadDesign(qeViewFrame& frame) {
  SetFrame(&frame);
  const qeString path = GetInputPath();
  SetInput(path, qeFrameView::GetDesignKind());
  SetGerberFiles(GerberList(qeFrameView::GetGerberFiles()));
  LoadDocument();
}

void qePCBView::ImportGerber(qeViewFrame& frame) {
  SetFrame(&frame);
  SetGerberFiles(GerberList(qeFrameView::GetGerberFiles()));
  ImportGerber();
}

bool qePCBView::ShowsBoard() const { return m_board != nullptr; }

bool qePCBView::ShowsSchematic() const { return m_schematic != nullptr; }

const void* qePCBView::GetDesign() const {
  if (m_board != nullptr) return m_board;
  return m_schematic;
}

void qePCBView::ShowWorldRect(const qeRect& rect) { ZoomToRect(rect.x1, rect.y1, rect.x2, rect.y2); }

uint32_t qePCBView::RunLoader(bool gerberImport) {
  try {
    if (gerberImport)
      ImportGerber();
    else
      LoadDocument();
    return 1;
  } catch (...) {
    // The failure was reported when it was thrown; anything else a reader
    // throws ends the load the same way rather than the program.
    if (!gerberImport) {
      if (m_frame != nullptr) m_frame->ClearLoadingView(*this);
      m_progressPos.store(-1);
      m_progressRange.store(-1);
      m_spinnerStep = 0;
      m_spinnerTime = m_loadStartTime = -1.0;
    }
    XSetLoadState(LOAD_DONE);
    plat::KillTimer(Handle(), QE_VIEW_TIMER_PROGRESS);
    if (m_frame != nullptr && !m_destroying) m_frame->SetTaskbarProgress(0, 0);
    m_loading.store(BUSY_IDLE, std::memory_order_release);
    if (m_frame != nullptr) {
      m_frame->SetToolMode(0);
      m_frame->CloseViewWindow(*this, !gerberImport);
    }
    return 0;
  }
}

// ------------------------------------------------------------ post-load

void qePCBView::XSetExtentsFromBoard() {
  if (m_board == nullptr) return;
  qeRect rect;
  if (!m_board->GetBoardOutlineRect(rect)) rect = m_board->GetBoundBox();
  if (IsNearZero(rect)) rect = qeRect(-1, -1, 1, 1);
  m_extentRect = rect;
}

void qePCBView::UpdateExtents() {
  if (m_board == nullptr) return;
  XSetExtentsFromBoard();
  m_extentRect.Inflate(20, 20, 1);
  XCollectOutlineShapes();
}

void qePCBView::FirstFit() {
  m_firstFitPending.store(false, std::memory_order_release);
  if (m_firstFitPacked) {
    m_viewRect = m_firstFitRect;
    const qePoint centre(std::trunc(m_clientWidth * 0.5), std::trunc(m_clientHeight * 0.5));
    AnchorView(centre, m_viewRect.GetCenter());
    m_fitScale = m_scale;
    return;
  }
  XFitWithMargin(m_firstFitRect);
}

void qePCBView::XFitWithMargin(const qeRect& design) {
  m_viewRect = m_extentRect;
  ZoomAll(false);
  if (m_scale == 0) return;
  qeRect grown = design;
  grown.Inflate(15.0 / m_scale, 15.0 / m_scale, 0);
  m_extentRect = m_viewRect = grown;
  ZoomAll(false);
}

void qePCBView::FinishLoad() {
  const bool packed = m_designKind == QE_VIEW_KIND_QED;
  if (m_board != nullptr) {
    m_stackup->SetDesign(m_board, &m_displayDB);
    if (!packed && m_inputFile) {
      const bool isFolder = plat::IsFolder(static_cast<const char*>(m_inputFile->GetPath()));
      // The loader thread names the design without the pane refresh: the
      // panes belong to the user-interface thread and are refreshed when
      // the load's messages arrive there.
      // A Gerber set is read from its first file; its name is the set's
      // (the folder the files lie in), not that file's.
      qeString name;
      if (m_designKind == QE_VIEW_KIND_GERBER || (m_board->GetFlags() & QE_BOARD_FLAG_GERBER) != 0)
        name = FolderName(*m_inputFile, isFolder);
      else
        name = isFolder ? m_inputFile->GetFileName() : m_inputFile->GetBaseName();
      if (!name.IsEmpty()) XNameDesign(name);
    }
    XSetExtentsFromBoard();
    XCollectOutlineShapes();
    m_displayDB.UpdateVisibleObjects();
  }
  m_reviewProc.Bind(this);
  if (m_board == nullptr || m_board->FindLayer(static_cast<int32_t>(kLayerBoardOutline)) == nullptr ||
      m_extentRect.GetArea() == 0)
    m_displayDB.SetOption(QE_OPT_GRADIENT, 0);
  m_firstFitRect = packed ? m_viewRect : m_extentRect;
  m_firstFitPacked = packed;
  m_extentRect.Inflate(20, 20, 1);
  // A window of no size yet (the view is made before the screen lays it
  // out) has no scale to fit with: the fit waits for the first real size.
  if (m_clientWidth > 0 && m_clientHeight > 0)
    FirstFit();
  else
    m_firstFitPending.store(true, std::memory_order_release);
  if (m_designKind == QE_VIEW_KIND_PADS) m_displayDB.SetOption(QE_OPT_USED_LAYER_ONLY, 1);
  if (m_designKind == QE_VIEW_KIND_ODB && m_board != nullptr) {
    const int32_t source = m_board->GetDesignKind();
    m_board->SetDesignKind(0);
    const int style = source == QE_VIEW_KIND_PADS           ? 3
                      : source == QE_VIEW_KIND_ALLEGRO      ? 0
                      : source == QE_VIEW_KIND_BOARDSTATION ? 1
                      : source == QE_VIEW_KIND_QEA          ? 2
                                                            : -1;
    if (style >= 0) XApplyPreset(style, 0);
  }
  qeMsgReport(kCodeTranscriptMessage, "QEMSG_COMMON_PROCESSEND_S", packed ? "Loading" : "Parsing");
  XFinishSteps(false);
}

void qePCBView::XFinishSteps(bool keepProgress) {
  if (m_frame != nullptr) {
    m_frame->SetToolMode(8);
    m_frame->Settings().m_crossProbeFlags |= 0x2;
    m_frame->InstallCaptureCrossProbe();
    m_frame->SetFitSelected(true);
    m_frame->SetToolMode(0);
  }
  m_relayer = true;
  if (m_frame != nullptr) {
    m_frame->SendDesignLoaded(*this);
    // The modeless dialogs are made by the 0xCE sent at the start; a view
    // that goes away meanwhile stops waiting.
    while (m_frame->GetDialogsState() != 2 && !m_destroying) plat::WaitPumpingMessages(50);
    m_frame->ShowTipOfTheDay(true);
    m_frame->SendGridIndicators();
  }
  ResetLoadState(!keepProgress);
  m_drawReady.store(true, std::memory_order_release);
  m_loading.store(BUSY_IDLE, std::memory_order_release);
}

void qePCBView::ResetLoadState(bool progressToo) {
  if (progressToo) {
    m_progressPos.store(-1);
    m_progressRange.store(-1);
    m_spinnerStep = 0;
    m_spinnerTime = m_loadStartTime = -1.0;
  }
  plat::KillTimer(Handle(), QE_VIEW_TIMER_PROGRESS);
  if (m_frame != nullptr && !m_destroying) m_frame->SetTaskbarProgress(0, 0);
  XSetLoadState(LOAD_DONE);
}

// ------------------------------------------------------------ view record

namespace {

void WriteDisplayMap(qeArchive& archive, const qeContainerMap<qeString, qeDisplayDB*>& map) {
  archive << static_cast<int32_t>(map.GetCount());
  for (auto it = map.GetIterator(); it.GetNode() != nullptr;) {
    const qeString key = it.GetKey();
    qeDisplayDB* display = it.GetNext();
    archive.WriteString(key);
    qeWriteOptionalObject(archive, display);
  }
}

void ReadDisplayMap(qeArchive& archive, qeContainerMap<qeString, qeDisplayDB*>& map, qePCBView* owner) {
  // Each entry holds at least its key's length and its presence word.
  const int32_t count = archive.ReadCount(6);
  for (int32_t i = 0; i < count && !archive.HasFailed(); ++i) {
    qeString key;
    archive.ReadString(key);
    qeDisplayDB* display = nullptr;
    qeReadOptionalObject(archive, display);
    if (display != nullptr) display->SetOwner(owner);
    qeDisplayDB* before = map.Lookup(key);
    if (before != display) delete before;
    map.SetAt(key, display);
  }
}

}  // namespace

void qePCBView::WriteDesign(qeArchive& archive) const {
  if (archive.GetVersion() == 0) return;
  const qeMgrSchLib* schLibrary = m_schematic != nullptr ? m_schematic->GetLibraryManager() : nullptr;
  archive << static_cast<uint32_t>(schLibrary != nullptr ? 1 : 0);
  if (schLibrary != nullptr) schLibrary->Write(archive);
  qeWriteOptionalObject(archive, m_board != nullptr ? m_board->GetLibraryManager() : nullptr);
  const qeMgrPart* parts = m_board != nullptr       ? m_board->GetPartManager()
                           : m_schematic != nullptr ? m_schematic->GetPartManager()
                                                    : nullptr;
  const qeMgrNet* nets = m_board != nullptr       ? m_board->GetNetManager()
                         : m_schematic != nullptr ? m_schematic->GetNetManager()
                                                  : nullptr;
  qeWriteOptionalObject(archive, parts);
  qeWriteOptionalObject(archive, nets);
  WriteOptionalObject(archive, m_schematic);
  WriteOptionalObject(archive, m_board);
  qeWriteOptionalObject(archive, m_objectFilter);
  const bool doubles = archive.GetVersion() >= kVersionDoubles;
  if (doubles) {
    archive << m_scale;
    archive.WritePoint(m_viewRect);
  } else {
    // Documents before doubles kept the scale and the rectangle as floats.
    archive << static_cast<float>(m_scale);
    for (double v : {m_viewRect.x1, m_viewRect.y1, m_viewRect.x2, m_viewRect.y2}) archive << static_cast<float>(v);
  }
  WriteDisplayMap(archive, m_savedViews);
  m_displayDB.Write(archive);
  m_stackup->Write(archive);
  WriteDisplayMap(archive, m_reviewViews);
  if (archive.GetVersion() >= kVersionTitle) archive.WriteString(m_title);
}

void qePCBView::ReadDesign(qeArchive& archive) {
  qeMsgReport(kCodeTranscript, "QEMSG_COMMON_PROCESSSTART_S", "Loading Binary");
  if (m_frame != nullptr) m_frame->SendLoadProgress(1, 3, nullptr);
  if (archive.GetVersion() == 0) return;

  auto managers = std::make_unique<stOwnedManagers>();
  // The records make the board's objects by the hundred thousand: their
  // pools' next blocks are made ahead, beside the reading. Spares of 2 MB,
  // the least that is huge pages: the 500k-object board loaded about a
  // quarter faster than with 1 MB spares of small pages, for some 4 MB
  // more at the peak; a document's many pools each hold one, and 4 MB ones
  // bought no more time.
  std::optional<qeSlotPoolsAhead> blocksAhead(std::in_place, size_t{2} << 20);
  // The records' objects take their ids a run at a time, not each from
  // the count the texts' measuring threads share.
  std::optional<qeObjectIdRun> idRun(std::in_place);
  // Each item is named while it is read, for the report of a damaged one.
  std::optional<qeArchiveRecord> item;
  auto enter = [&item, &archive](const char* name) {
    item.reset();
    item.emplace(archive, name);
  };
  enter("schematic library");
  qeMgrSchLib* schLibrary = nullptr;
  qeMgrSchLib::ReadOptional(archive, schLibrary);
  managers->schLibrary.reset(schLibrary);
  enter("board library");
  qeMgrPcbLib* library = nullptr;
  qeReadOptionalObject(archive, library);
  managers->library.reset(library);
  enter("part list");
  qeMgrPart* parts = nullptr;
  qeReadOptionalObject(archive, parts);
  enter("net list");
  qeMgrNet* nets = nullptr;
  qeReadOptionalObject(archive, nets);

  enter("schematic");
  uint32_t code = 0;
  archive >> code;
  if (code != 0 && !archive.HasFailed()) {
    if (m_schematic != nullptr)
      m_schematic->Reset();
    else
      m_schematic = new qeSchematic();
    m_schematic->Read(archive);
  }
  enter("board");
  code = 0;
  archive >> code;
  if (code != 0 && !archive.HasFailed()) {
    if (m_board != nullptr)
      m_board->Reset();
    else
      m_board = new qeLibBoard();
    // The tree is built once, when the board has been linked.
    m_board->HoldQuadTree(true);
    m_board->Read(archive);
  }
  enter("object filter");
  archive.ReadOptionalFilter(m_objectFilter);
  enter("view scale and rectangle");
  if (archive.GetVersion() >= kVersionDoubles) {
    archive >> m_scale;
    archive.ReadPoint(m_viewRect);
  } else {
    float scale = 0, r[4] = {};
    archive >> scale;
    for (float& v : r) archive >> v;
    m_scale = scale;
    m_viewRect = qeRect(r[0], r[1], r[2], r[3]);
  }
  enter("saved display views");
  ReadDisplayMap(archive, m_savedViews, this);
  enter("display settings");
  m_displayDB.Clear();
  {
    // The list of what is shown is made once the board is linked
    // (FinishLoad); made here too, from the board just read, it walked every
    // object of a large document only to be dropped. Cleared above, it stays
    // empty until then.
    struct Hold {
      qeDisplayDB& display;
      const bool autoUpdate = display.GetAutoUpdate();
      ~Hold() { display.SetAutoUpdate(autoUpdate); }
    } hold{m_displayDB};
    m_displayDB.SetAutoUpdate(false);
    m_displayDB.Read(archive);
  }
  enter("layer stack-up");
  m_stackup->Read(archive);
  enter("review display views");
  ReadDisplayMap(archive, m_reviewViews, this);
  enter("title");
  if (archive.GetVersion() >= kVersionTitle) archive.ReadString(m_title);
  item.reset();
  blocksAhead.reset();
  idRun.reset();
  // The content may still be coming (a stream inflated beside the reading):
  // nothing is linked before all of it has come whole.
  archive.WaitWhole();

  // Whatever of the design a damaged record left is not linked or shown.
  if (archive.HasFailed()) {
    delete m_schematic;
    m_schematic = nullptr;
    delete m_board;
    m_board = nullptr;
    delete parts;
    delete nets;
    return;
  }
  qeMsgReport(kCodeTranscript, "QEMSG_COMMON_PROCESSEND_S", "Loading Binary");
  const void* design = m_board != nullptr ? static_cast<const void*>(m_board) : m_schematic;
  if (m_frame != nullptr) m_frame->SendLoadProgress(2, 3, design);

  if (m_schematic != nullptr) {
    managers->schParts.reset(parts);
    managers->schNets.reset(nets);
    parts = nullptr;
    nets = nullptr;
    m_schematic->SetManagers(managers->schLibrary.get(), managers->schParts.get(), managers->schNets.get());
    m_schematic->XUpdateBoundBox();
    if (managers->schLibrary) managers->schLibrary->UpdateBoundBoxes();
  }
  if (m_board != nullptr) {
    if (parts != nullptr) managers->parts.reset(parts);
    if (nets != nullptr) managers->nets.reset(nets);
    parts = nullptr;
    nets = nullptr;
    m_board->SetLibraryManager(managers->library.get());
    m_board->SetPartManager(managers->parts.get());
    m_board->SetNetManager(managers->nets.get());
    // Managers are handed over before the steps: the steps reach them
    // through the board.
    m_managers->library = std::move(managers->library);
    m_managers->parts = std::move(managers->parts);
    m_managers->nets = std::move(managers->nets);
    XLinkBoard();
  }
  delete parts;
  delete nets;
  if (m_schematic != nullptr) {
    m_managers->schLibrary = std::move(managers->schLibrary);
    m_managers->schParts = std::move(managers->schParts);
    m_managers->schNets = std::move(managers->schNets);
  }
  if (m_frame != nullptr) m_frame->SendLoadProgress(3, 3, design);
}

void qePCBView::XLinkBoard() {
  qeLibBoardServices services;
  qeLibBoard* board = m_board;
  // A step that throws leaves a board whose tree is built on its next
  // rebuild, as any board's.
  struct Release {
    qeLibBoard* board;
    ~Release() { board->HoldQuadTree(false); }
  } release{board};
  // Steps that read nothing the steps they overlap write run side by side,
  // the later one's work started on a thread of its own ahead of its turn
  // and its step waiting for it: the same results, the steps' messages in
  // the same order.
  // - The power net rules read the pins' net names and the net list and
  //   mark nets (their power flag and the ground and power lists), while
  //   the library and the layout are linked (library items, boxes and
  //   each segment's net looked up, none of it a name or a power mark)
  //   and the angles are brought into range.
  // - Once the traces are made, the quadtree (the root box and the
  //   children with their boxes) is built, and on a second thread the
  //   nets are handed to objects by name and the attribute names in use
  //   are gathered, while the pins, vias and ends are joined at their
  //   points. A Gerber board's boxes change after the steps, so its tree,
  //   nets and attributes wait.
  // Declared after `release`, the threads are waited for before the hold
  // goes, also when a step throws.
  const bool gerber = (board->GetFlags() & QE_BOARD_FLAG_GERBER) != 0;
  qeSideWork side;
  qeSideWork names;
  bool powerOnSide = false;
  bool treeOnSide = false;
  bool namesOnSide = false;
  struct Step {
    const char* name;
    uint32_t code;
    std::function<void()> work;
  };
  const Step steps[] = {
      {"Link Library", kCodeTranscript,
       [&] {
         powerOnSide = side.Start([&] { services.UpdatePowerNetNames(board); });
         if (board->GetLibraryManager() != nullptr) board->GetLibraryManager()->LinkAll(board);
       }},
      {"Link Layout", kCodeTranscript, [&] { board->Link(board); }},
      {"Validate Minus Angle", kCodeTranscript,
       [&] { services.NormalizeAngles(board, board->GetLibraryManager()); }},
      {"UpdatePowerNetNames", kCodeTranscriptMessage,
       [&] {
         if (powerOnSide)
           side.Finish();
         else
           services.UpdatePowerNetNames(board);
       }},
      {"Create Trace", kCodeTranscriptMessage,
       [&] {
         board->XGenerateNetTrace();
         if (gerber) return;
         board->HoldQuadTree(false);
         treeOnSide = side.Start([board] { board->XUpdateQuadTree(); });
         if (!treeOnSide) board->HoldQuadTree(true);
         namesOnSide = names.Start([board] {
           board->XLinkCadNet();
           board->AddUsingAttributes();
         });
       }},
      {"Update NetConnection", kCodeTranscriptMessage, [&] { board->UpdateNetConnections(); }},
      {"Link CadNet", kCodeTranscriptMessage,
       [&] {
         if (treeOnSide) side.Finish();
         if (namesOnSide)
           names.Finish();
         else
           board->XLinkCadNet();
       }},
  };
  for (const Step& step : steps) {
    qeMsgReport(step.code, "QEMSG_COMMON_PROCESSSTART_S", step.name);
    step.work();
    qeMsgReport(step.code, "QEMSG_COMMON_PROCESSEND_S", step.name);
  }
  if (!treeOnSide) {
    if (gerber) {
      board->ConnectGerberObjects();
      board->XUpdateBoundBox();
    }
    board->HoldQuadTree(false);
    board->XUpdateQuadTree();
  }
  // A Gerber design read back from a document carries no box of its own:
  // its reader's bind made it, and no step above does. Linking gave every
  // flash, draw and region its box, so the board's is their merge.
  if (!gerber && (board->GetDesignKind() & kGerberDesignKind) != 0 && board->GetBoundBox().IsEmpty())
    board->XUpdateBoundBox();
  if (!namesOnSide) board->AddUsingAttributes();
}

}  // namespace qeLibrary
