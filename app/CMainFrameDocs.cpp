// The frame's documents: the open dispatcher with its kind table and content
// tests, the loading workers, the loaded and second-design messages, the
// active view and its lookups, saving into the running package and the
// caption.
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "app/CEditorApp.h"
#include "app/CMainFrame.h"
#include "app/qeChildFrame.h"
#include "app/qeFileSniff.h"
#include "app/qeMsgBox.h"
#include "formats/boardstation/qePcbParserMBS.h"
#include "formats/zuken/qePcbParserZKN.h"
#include "foundation/qeMsg.h"
#include "model/qeLibBoard.h"
#include "model/qePcbLayer.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "view/qeFilterDlg.h"
#include "view/qePCBView.h"
#include "view/qeKeyInDlg.h"

namespace qeLibrary {

namespace {

// A key without a text gives an empty string, so a message box would then show no text rather than
// the key.
std::string MsgText(const char* key) {
  qeString text = qeMsgLookup(key);
  return text.IsEmpty() ? std::string() : std::string(static_cast<const char*>(text));
}

// The dot has to come after the last slash: "/a.b/file" has no extension, while "/a.b/Main.BRD"
// gives "brd". The result has no dot and is in lower case, which the kind table and the other
// comparisons expect.
std::string LowerExtension(const std::string& name) {
  size_t slash = name.find_last_of('/');
  size_t dot = name.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = name.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Where SaveActiveDocument moved the running program to. While it is set and differs from the
// program's path, later saves skip the move and the copy.
std::string g_movedProgramPath;

}  // namespace

// -------------------------------------------------------------- the kinds

int32_t qeDesignKindOfExtension(const std::string& path) {
  static const struct {
    const char* ext;
    int32_t kind;
  } kTable[] = {
      {"qed", QE_KIND_QED},          {"asc", QE_KIND_PADS},          {"gds", QE_KIND_GDS},
      {"brd", QE_KIND_ALLEGRO},      {"mcm", QE_KIND_ALLEGRO},       {"extracta", QE_KIND_ALLEGRO},
      {"tgz", QE_KIND_ODB},          {"pcf", QE_KIND_ZUKEN_DESIGN},  {"ftf", QE_KIND_ZUKEN_DESIGN},
      {"prf", QE_KIND_ZUKEN_DESIGN}, {"dsgn", QE_KIND_ZUKEN_DESIGN}, {"dsgf", QE_KIND_ZUKEN_DESIGN},
      {"cdf", QE_KIND_ZUKEN_DESIGN}, {"hkp", QE_KIND_XPEDITION},     {"qea", QE_KIND_XPEDITION},
      {"edif", QE_KIND_SCHEMATIC},   {"edf", QE_KIND_SCHEMATIC},     {"eds", QE_KIND_SCHEMATIC},
      {"prj", QE_KIND_SCHEMATIC},    {"dproj", QE_KIND_SCHEMATIC},   {"sht", QE_KIND_SCHEMATIC},
      {"sdm", QE_KIND_SCHEMATIC},
  };
  std::string ext = LowerExtension(path);
  for (const auto& row : kTable)
    if (ext == row.ext) return row.kind;
  // Two kinds of design share this extension, so the file's content decides and not its name.
  if (ext == "pcb") return qeIsZukenPcbFile(qeString(path.c_str())) ? QE_KIND_ZUKEN_DESIGN : QE_KIND_XPEDITION;
  if (ext == "attr") {
    // sheet.mgc_schematic.attr: the name without ".attr" ends in ".mgc_schematic".
    std::string rest = BaseName(path);
    // Five is the length of ".attr". The extension was found behind the last slash, so the base
    // name is at least that long.
    rest = rest.substr(0, rest.size() - 5);
    // The 0 here is not the same as the -1 below: FindDesignKind takes 0 as the final answer and
    // does not go on to the Gerber and drill tests.
    return LowerExtension(rest) == "mgc_schematic" ? QE_KIND_SCHEMATIC : 0;
  }
  return -1;  // not in the table
}

int32_t CMainFrame::FindDesignKind(const qeString& path, bool& handled) {
  // When handled comes back true, the path went through the Gerber import and the caller must open
  // nothing more. A result of 0 with handled false means the kind was not recognised, and
  // OpenDocument goes on with kind 0.
  handled = false;
  std::string p = static_cast<const char*>(path);
  if (plat::IsFolder(p)) {
    // A folder is probed as a design first; its files are looked at as Gerber data only when the
    // probe finds nothing.
    qePcbParserMBS probe{qeFile(path)};
    int32_t kind = probe.qeProbeDesignFolder();
    if (kind != 0) return kind;
    if (qeFolderHasGerberFiles(p)) {
      // OpenDocument has already set TOOL_LOADING when it calls here. The Gerber import calls
      // OpenDocument again, which would refuse to open in that mode, so the mode is released
      // first.
      m_toolMode = TOOL_SELECT;
      if (!OpenGerberFolder(path)) {
        qeMsgReport(0x40000, "QEMSG_QED_MAX_OPEN_COUNT");
        m_toolMode = TOOL_SELECT;
      }
      // Set after a failed import as well: the failure has been reported, and the outer
      // OpenDocument must not try the folder as a document.
      handled = true;
    }
    return 0;
  }
  int32_t kind = qeDesignKindOfExtension(p);
  if (kind >= 0) return kind;
  if (qeIsGerberFile(p) || qeIsExcellonFile(p)) {
    m_toolMode = TOOL_SELECT;
    // The picked list may hold files of an earlier choice; the import is to see this one file
    // only.
    m_pickedFiles.clear();
    m_pickedFiles.push_back(path);
    if (!ImportGerberFiles("")) {
      qeMsgReport(0x40000, "QEMSG_QED_MAX_OPEN_COUNT");
      m_toolMode = TOOL_SELECT;
    }
    handled = true;
  }
  return 0;
}

// ------------------------------------------------------------- dispatcher

void CMainFrame::RemoveStartPagePane() {
  // Once the pane is removed, later calls end here and leave the title alone.
  if (!m_startPane) return;
  m_startPane->Show(false);
  Remove(m_startPane);
  m_startPane = nullptr;
  // The caption no longer names the start page: it is the frame's own
  // again, as it stays while documents are open (the running program is
  // found by it).
  SetTitle(CAPTION);
}

void CMainFrame::OpenDocument(const qeString& path, int32_t kind, const qeString& displayName) {
  if (m_toolMode == TOOL_LOADING) {
    qeMsgReport(0x20000, "QEMSG_QED_ALREADYLOAGING");
    return;
  }
  // Set before any other work, so that an open request arriving meanwhile is refused. The exits
  // below that start no load have to give TOOL_SELECT back, or no further document could be
  // opened.
  m_toolMode = TOOL_LOADING;
  RemoveStartPagePane();
  if (kind == 0) {
    bool handled = false;
    kind = FindDesignKind(path, handled);
    // The mode is not reset here, because the nested import may already have started a load that
    // owns it.
    if (handled) return;
  }
  if (m_openDocuments >= MAX_DOCUMENTS) {
    if (VisibleByCommandLine()) {
      qeMsgBox box(MsgText("QEMSG_QED_MAXDOCUMENTS"), CAPTION, "OK", "", "", "", "", "", &m_font, 0, m_activeView);
      box.Run();
    }
    qeMsgReport(0x40000, "QEMSG_QED_MAX_OPEN_COUNT");
    m_toolMode = TOOL_SELECT;
    return;
  }
  plat::ui::Application* app = plat::ui::Application::Current();
  plat::ui::Document* doc = app && !app->DocTemplates().empty()
                                ? app->DocTemplates().front()->OpenDocument(static_cast<const char*>(path))
                                : nullptr;
  // A document without a qeFrameView as its first view cannot be loaded; the open is given up
  // before the count and the view pointers change.
  qeFrameView* view = doc && !doc->Views().empty() ? dynamic_cast<qeFrameView*>(doc->Views().front()) : nullptr;
  if (!view) {
    m_toolMode = TOOL_SELECT;
    return;
  }
  // OnViewDestroyed takes this back when the view goes, which is also how a failed load is
  // uncounted once its window closes.
  ++m_openDocuments;
  doc->SetTitle("");
  // A PADS ASCII file written for an import goes once it is read: its
  // window shows the PADS Layout design it stands for.
  if (((kind >> 16) & 0xFF) == 4 && !m_padsSourcePath.IsEmpty())
    if (auto* child = dynamic_cast<plat::ui::ChildFrame*>(view->Parent()))
      child->SetTitle(BaseName(static_cast<const char*>(m_padsSourcePath)));
  m_activeView = view;
  m_loadingView = view;
  view->SetInputPath(path);
  // The input path names only the first Gerber file, so the view needs the whole list as well.
  if (kind == QE_KIND_GERBER) view->SetGerberFiles(m_gerberFiles);
  view->SetDocumentNumber(m_documentCounter);
  view->SetDesignKind(kind);
  if (!displayName.IsEmpty()) view->SetDisplayName(displayName);
  // Set before the worker starts. WaitWhileLoading watches this value, and a load that failed at
  // once would otherwise have its LOAD_IDLE overwritten and leave the wait without an end.
  view->m_loading = qeFrameView::LOAD_LOADING;
  view->UpdateTitle();
  Parts().RebuildBrowser();
  // The previous worker has to be finished before m_loader is started again.
  JoinLoader();
  m_loader.Start([this, view](const plat::StopToken&) { return OpenDocumentThread(view); });
  ++m_documentCounter;
}

namespace {

// The waits for a load handle the messages its threads post. The load runs on
// threads of its own; a wait that only yielded kept this thread on a
// processor the whole time, which a busy machine took from the load. With
// nothing to handle it rests a quarter of a millisecond of real time (not the
// platform clock's, which tests drive).
void HandleOneMessageOrRest() {
  if (!plat::DispatchOneMessage()) std::this_thread::sleep_for(std::chrono::microseconds(250));
}

}  // namespace

void CMainFrame::JoinLoader() {
  // The join below polls and handles messages between the tries. A worker that sends a message to
  // the frame waits until this thread has handled it, so a plain blocking join could leave both
  // waiting for each other.
  if (!m_loader.Started()) return;
  while (!m_loader.Join(0)) HandleOneMessageOrRest();
}

// Waits for the tool mode first and then for the active view. The view pointer is read again in
// each round, since a handled message can change or clear it. OnMsgOpenFileList uses this to open
// its files one after another.
void CMainFrame::WaitWhileLoading() {
  while (m_toolMode == TOOL_LOADING) HandleOneMessageOrRest();
  while (m_activeView && m_activeView->m_loading.load() == qeFrameView::LOAD_LOADING) HandleOneMessageOrRest();
}

// ---------------------------------------------------------------- workers

void CMainFrame::XFailLoad(qeFrameView* view, bool openWorker) {
  // Only an open records its view in m_loadingView; an import into an existing view never set it
  // and so leaves it alone.
  if (openWorker) m_loadingView = nullptr;
  view->m_loadState = 1;
  plat::KillTimer(view->Handle(), qeFrameView::PROGRESS_TIMER);
  if (openWorker) {
    view->m_progressPos = -1;
    view->m_progressRange = -1;
    view->m_progressThird = 0;
    view->m_progressStart = -1.0;
    view->m_progressLast = -1.0;
  }
  if (!view->m_noTaskbarProgress) plat::PostWindowMessage(Handle(), QE_MSG_LOAD_FAILED, 0, 0);
  view->m_loading = qeFrameView::LOAD_IDLE;
  // The view and the tool mode are both released before the close message goes out, because a
  // window that is still loading may refuse to close.
  m_toolMode = TOOL_SELECT;
  plat::WindowHandle frame = view->Parent() ? view->Parent()->Handle() : 0;
  // The open worker posts the close and can end at once, while the import worker waits until the
  // window has handled it. Either way, a failed load closes the view's window.
  if (openWorker)
    plat::PostWindowMessage(frame, plat::kMsgClose, 0, 0);
  else
    plat::SendWindowMessage(frame, plat::kMsgClose, 0, 0);
}

uint32_t CMainFrame::OpenDocumentThread(qeFrameView* view) {
  try {
    view->LoadDesign(*this);
    // Sending blocks this worker until the frame has handled the message, so m_loadingView still
    // names the view during that handling and is cleared only afterwards.
    plat::SendWindowMessage(Handle(), QE_MSG_DOCUMENT_LOADED, 0, 0);
    m_loadingView = nullptr;
  } catch (...) {
    // A load ends in its thrown level word once the failure was reported;
    // anything else thrown by a reader ends the same way rather than the
    // program.
    XFailLoad(view, true);
  }
  // The value is 1 after a failure too; a failed load shows in the view's state and the messages
  // of XFailLoad.
  return 1;
}

uint32_t CMainFrame::ImportGerberThread(qeFrameView* view) {
  try {
    view->ImportGerber(*this);
  } catch (...) {
    XFailLoad(view, false);
  }
  return 1;
}

// ----------------------------------------------------------------- Gerber

bool CMainFrame::CollectGerberFiles() {
  // Keeps the picked order. The first file that passes becomes the path of a new document, so the
  // order decides what that document is opened as.
  m_gerberFiles.clear();
  for (const qeString& f : m_pickedFiles)
    if (qeIsGerberFile(static_cast<const char*>(f)) || qeIsExcellonFile(static_cast<const char*>(f)))
      m_gerberFiles.push_back(f);
  return !m_gerberFiles.empty();
}

static bool qeIsGerberDocumentOpen(const CMainFrame& frame) {
  for (qeFrameView* v : frame.DesignViews())
    if (v->ShowsBoard() && (v->GetDesignKind() & QE_KIND_GERBER)) return true;
  return false;
}

// True means the request was dealt with, even if the user chose no target in the Add Existing
// case. False means nothing was opened or imported, and FindDesignKind then reports it.
bool CMainFrame::ImportGerberFiles(const qeString& displayName) {
  bool visible = VisibleByCommandLine();
  if (!CollectGerberFiles()) {
    if (!visible) return false;
    qeMsgBox box(MsgText("QEMSG_QED_NOGERBERFILE"), CAPTION, "Ok", "", "", "", "", "", &m_font);
    box.Run();
    return false;
  }
  if (qeIsGerberDocumentOpen(*this) && visible) {
    qeMsgBox box(MsgText("QEMSG_QED_GERBEREXISTS"), CAPTION, "Add Existing", "Create New", "", "", "", "", &m_font);
    intptr_t answer = box.Run();
    // The answer is the position of the button: 0 adds to an open Gerber document, 1 goes on to a
    // new one, and any other ends the import. A hidden run is not asked and goes straight on to a
    // new document.
    if (answer == 0) {
      // The user picks the Gerber document (none asked when only one is
      // open).
      if (qeFrameView* target = RunImportGerberTarget()) {
        ImportGerberIntoView(target);
        RefreshAllPanes(false, true);
      }
      return true;
    }
    if (answer != 1) return false;
  }
  // A new Gerber document is opened only while at most one view is open.
  if (CountOpenViews() < 2) {
    OpenDocument(m_gerberFiles.front(), QE_KIND_GERBER, displayName);
    return true;
  }
  if (visible) {
    qeMsgBox box(MsgText("QEMSG_QED_MAXDOCUMENTS"), CAPTION, "OK", "", "", "", "", "", &m_font, 0, m_activeView);
    box.Run();
  }
  return false;
}

bool CMainFrame::OpenGerberFolder(const qeString& folder) {
  // The folder's Gerber and drill files open as one Gerber document.
  m_pickedFiles.clear();
  std::string base = static_cast<const char*>(folder);
  // Without this, BaseName would give an empty display name: "/jobs/a/" becomes "/jobs/a" and is
  // shown as "a".
  if (!base.empty() && base.back() == '/') base.pop_back();
  // Subfolders are not entered. Each plain file is picked here, and CollectGerberFiles drops those
  // that are neither Gerber nor drill files.
  for (const plat::FolderEntry& e : plat::ListFolder(base))
    if (!e.folder) m_pickedFiles.push_back(qeString((base + "/" + e.name).c_str()));
  return ImportGerberFiles(qeString(BaseName(base).c_str()));
}

// Loads m_gerberFiles into a view that is already open, so CollectGerberFiles has to have filled
// the list before. The document count, the document number and the active view stay as they are,
// unlike in OpenDocument.
void CMainFrame::ImportGerberIntoView(qeFrameView* view) {
  if (!view) return;
  if (m_toolMode == TOOL_LOADING) {
    qeMsgReport(0x20000, "QEMSG_QED_ALREADYLOAGING");
    return;
  }
  m_toolMode = TOOL_LOADING;
  RemoveStartPagePane();
  view->SetGerberFiles(m_gerberFiles);
  view->m_loading = qeFrameView::LOAD_LOADING;
  Parts().RebuildBrowser();
  JoinLoader();
  m_loader.Start([this, view](const plat::StopToken&) { return ImportGerberThread(view); });
}

// ------------------------------------------------------- after the load

void CMainFrame::OnDocumentLoaded(qeFrameView* view) {
  EnsureShareWorkFolder();
  m_fitSelected = true;
  // Every loaded document turns cross-probing on again, even if the user had switched it off.
  m_settings.m_crossProbeFlags |= 2u;
  std::vector<qeFrameView*> views = DesignViews();
  // With a single view there is no pair to arrange, and the panes are not refreshed from here.
  if (views.size() < 2) return;
  qeFrameView *schematic = nullptr, *v1 = nullptr, *v2 = nullptr;
  for (qeFrameView* v : views) {
    if (!schematic && v->ShowsSchematic()) {
      schematic = v;
      continue;
    }
    // v1 ends as the first and v2 as the last view besides the schematic; with one such view both
    // are the same. Only the first schematic is set apart, and a further one counts among these.
    if (!v1) v1 = v;
    v2 = v;
  }
  qeFrameView* activate = nullptr;
  if (schematic) {
    activate = v1;
  } else {
    // The last view normally wins. If the pair's target file is the first view's and the two files
    // differ, the first is activated instead: with A and B open and A as the target, A comes
    // forward.
    activate = v2;
    if (!m_pairTargetFile.IsEmpty() && v1 && v2 && !v1->GetInputPath().IsEqual(v2->GetInputPath(), true) &&
        v1->GetInputPath().IsEqual(m_pairTargetFile, true))
      activate = v1;
  }
  if (activate) {
    ActivateView(activate);
    activate->RedrawFully();
  }
  if (Client()) Client()->NewTabGroup(true);
  // The loaded view comes to the front too, unless that would hide the
  // board behind its schematic.
  if (view && !(schematic && view == schematic && activate)) {
    ActivateView(view);
    view->RedrawFully();
  }
  RefreshAllPanes(false, true);
}

intptr_t CMainFrame::OnMsgLoadArchive() {
  // Read before m_activeView is replaced below: the new view shows the same file as the one that
  // was active. No worker is started here and the tool mode stays untouched.
  qeString path = m_activeView ? m_activeView->GetInputPath() : qeString();
  plat::ui::Application* app = plat::ui::Application::Current();
  plat::ui::Document* doc = app && !app->DocTemplates().empty()
                                ? app->DocTemplates().front()->OpenDocument(static_cast<const char*>(path))
                                : nullptr;
  qeFrameView* view = doc && !doc->Views().empty() ? dynamic_cast<qeFrameView*>(doc->Views().front()) : nullptr;
  if (!view) return 0;
  doc->SetTitle("");
  m_activeView = view;
  m_loadingView = view;
  view->SetInputPath(path);
  view->SetDocumentNumber(m_documentCounter);
  view->SetDesignKind(QE_KIND_QED);
  view->UpdateTitle();
  LockUpdate();
  Parts().RebuildBrowser();
  Parts().RefreshBrowserPages();
  UnlockUpdate();
  ++m_openDocuments;
  ++m_documentCounter;
  return 0;
}

// Takes ownership of the list and its entries, which are deleted here, so both have to come from
// new and must not be used by the sender afterwards.
intptr_t CMainFrame::OnMsgOpenFileList(std::vector<stOpenFileEntry*>* list) {
  if (!list) return 0;
  m_openingList = true;
  for (stOpenFileEntry* e : *list) {
    if (((e->kind >> 16) & 0xFF) == 4)
      m_padsSourcePath = e->second;
    else
      m_padsSourcePath = qeString();
    OpenDocument(e->path, e->kind, qeString());
    // OpenDocument refuses while another load runs, so without this wait the files after the first
    // would be turned away.
    WaitWhileLoading();
    delete e;
  }
  m_openingList = false;
  delete list;
  return 0;
}

// ------------------------------------------------------------------ views

std::vector<qeFrameView*> CMainFrame::DesignViews() const {
  std::vector<qeFrameView*> out;
  plat::ui::Application* app = plat::ui::Application::Current();
  if (!app) return out;
  for (plat::ui::View* v : app->AllViews())
    if (auto* fv = dynamic_cast<qeFrameView*>(v); fv && fv->Alive()) out.push_back(fv);
  return out;
}

int CMainFrame::CountOpenViews() const { return static_cast<int>(DesignViews().size()); }

qeFrameView* CMainFrame::GetOtherPCBView(qeFrameView* view) const {
  // Gives the first other view whatever it shows, a schematic included; a caller that needs a
  // board has to test for it, as RedrawLinkedViews does.
  if (m_openDocuments < 2) return nullptr;
  for (qeFrameView* v : DesignViews())
    if (v != view) return v;
  return nullptr;
}

qeFrameView* CMainFrame::FindViewByDesign(const void* design) const {
  // A view without a design would match a null pointer, so null is turned away first.
  if (!design) return nullptr;
  for (qeFrameView* v : DesignViews())
    if (v->GetDesign() == design) return v;
  return nullptr;
}

void CMainFrame::ActivateView(qeFrameView* view) {
  if (!view) return;
  // Raised only around the activation, so that the view can tell a change made by the frame from
  // one made by the user.
  view->m_activatingFromFrame = true;
  if (auto* frame = dynamic_cast<plat::ui::ChildFrame*>(view->Parent()); frame && Client()) Client()->Activate(frame);
  m_activeView = view;
  view->m_activatingFromFrame = false;
}

void CMainFrame::RemoveChildFrame(qeChildFrame* frame) {
  // A frame that is not listed is ignored. CloseAllDocuments judges by the size of this list
  // whether a window really closed.
  auto it = std::find(m_childFrames.begin(), m_childFrames.end(), frame);
  if (it != m_childFrames.end()) m_childFrames.erase(it);
}

void CMainFrame::OnViewDestroyed(qeFrameView* view) {
  if (m_loadingView.load() == view) m_loadingView = nullptr;
  // The counterpart of the increments in OpenDocument and OnMsgLoadArchive; the test keeps the
  // count from going below zero.
  if (m_openDocuments > 0) --m_openDocuments;
  // With no document left the panes show nothing (the view forgot itself
  // as the active view on its way out, before this). Otherwise the tree
  // lists the documents that are left, and the one brought forward in the
  // closed one's place fills the panes as it is activated.
  if (m_openDocuments == 0 || m_activeView == view ||
      (m_activeView != nullptr && m_activeView->GetDesign() == nullptr))
    ClearActiveView();
  else
    RefreshBrowser();
  ResetReportsForActiveView();
  UpdateWindowTitle(false);
  // The page comes back from the message loop, once the window of this
  // view is gone from the frame's lists.
  if (m_openDocuments == 0 && !m_closing) plat::PostWindowMessage(Handle(), QE_MSG_SHOW_START_PAGE, 0, 0);
}

void CMainFrame::ClearActiveView() {
  // Cleared first, so that the panes are refreshed below with no active view set.
  m_activeView = nullptr;
  if (m_propertiesPane) {
    Parts().ShowPropertiesOf(nullptr);
    if (m_propertiesPane->Visible()) m_propertiesPane->Show(false);
  }
  SetStatusText("");
  LockUpdate();
  Parts().RebuildBrowser();
  Parts().RefreshBrowserPages();
  UnlockUpdate();
  Parts().ClearFindPage();
  UpdateLayerPalettes();
  BindQuickLayerPage(nullptr, 0x04);
  // The review list lists the reviews of no board.
  Parts().ShowReviews(nullptr);
  ShowQuickMenuPage(2);
  if (m_outputBar && m_outputBar->Visible()) m_outputBar->Show(false);
  Invalidate();
}

void CMainFrame::RefreshAllPanes(bool keepFind, bool allBits) {
  // Starts from empty properties. Only a board fills them again further down, so a schematic
  // leaves them empty.
  Parts().ShowPropertiesOf(nullptr);
  SetStatusText("");
  Parts().ResetReports();
  Parts().UpdateFilterDialog();
  UpdateFilterDialog(false);
  // -1 has all bits set, while -33 has all but 0x20, the bit that makes UpdateDisplayPanes rebuild
  // the browser tree.
  UpdateDisplayPanes(allBits ? -1 : -33);
  if (m_quickItemsPane) {
    if (!keepFind) Parts().ClearFindPage();
    Parts().ShowReviews(m_activeView && m_activeView->ShowsBoard() ? m_activeView->GetDesign() : nullptr);
    LockUpdate();
    Parts().RefreshBrowserPages();
    UnlockUpdate();
    if (m_activeView && m_activeView->ShowsSchematic() && m_quickItemsPane->Visible() && m_quickPane)
      ShowQuickMenuPage(5);
  }
  if (!keepFind) Parts().RefillFindPage();
  if (m_activeView && m_activeView->ShowsBoard()) {
    Parts().ShowPropertiesOf(m_activeView->GetDesign());
    // The board's unit (0 mil, 1 mm, 2 inch) becomes the design unit of the
    // settings (0 mm, 1 inch, 2 mil) and is named in the status bar.
    if (const qePCBView* view = GetActiveDesignView(); view != nullptr && view->GetBoardPtr() != nullptr) {
      const int32_t unit = view->GetBoardPtr()->GetUnit();
      // Turns 0 into 2, 1 into 0 and 2 into 1. A unit outside this range leaves the setting alone.
      if (unit >= 0 && unit <= 2) m_settings.m_designUnit = unit == 0 ? 2 : unit - 1;
      ShowUnit(unit);
    }
    m_activeView->UpdateTitle();
  }
  UpdateLayerPalettes();
}

void CMainFrame::UpdateDisplayPanes(int bits) {
  // Without an active view nothing is refreshed. With one, the bits select only some of the work:
  // the swatches, the ribbon, the layer name and the linked views are brought up to date even for
  // bits of 0.
  if (!m_activeView) return;
  if (bits & 0x20) Parts().RebuildBrowser();
  // Whatever else changed, the tree's layer swatches follow the colours
  // (the Layer page and the colour dialog refresh their panes this way).
  Parts().UpdateBrowserSwatches();
  if (bits & 0x06) Parts().RefreshLayerPage(bits);
  if (bits & 0x01) Parts().RefreshDisplayControl();
  if (bits & 0x10) UpdateActiveLayerPicker();
  if (bits & 0x08) UpdateLayerPalettes();
  UpdateRibbonState();
  // The status bar names the board's active layer.
  qeString layerName;
  if (const qePCBView* view = GetActiveDesignView(); view != nullptr && view->GetBoardPtr() != nullptr)
    if (const qePcbLayer* layer = view->GetBoardPtr()->FindLayer(view->GetCurrentLayer())) layerName = layer->GetName();
  // The name is empty without a board or a matching layer, so the status bar does not keep the
  // name from before.
  ShowActiveLayerName(layerName);
  // The mask covers the tab view bit and the compare bit, but not bit 2, which switches
  // cross-probing itself.
  if (m_settings.m_crossProbeFlags & 5u) CrossProbeView(m_activeView);
  FollowPadsLink(GetActiveDesignView(), true);
}

void CMainFrame::ShowKeyIn(int code) {
  // Only the capital letters A to Z are taken; they are handed to the box in lower case, so 'A'
  // starts it with "a".
  if (code < 'A' || code > 'Z' || !m_activeView || !VisibleByCommandLine()) return;
  plat::ui::Dialog* keyIn = GetToolDialog(339);
  if (!keyIn || !keyIn->Window()) return;
  plat::ui::Widget* win = keyIn->Window();
  win->Show(false);
  win->SetProp("start", std::string(1, static_cast<char>(code - 'A' + 'a')));
  // The cursor is a screen point: the view's area on the screen, not within
  // its parent, or the box went to the screen's corner.
  const plat::WindowRect v = m_activeView->ScreenRect();
  const plat::CursorPoint cursor = plat::GetCursorPosition();
  // Keeps the 242 by 78 box off the right and bottom edges. With the right edge at 1000 and the
  // cursor at 900 only 100 remain, so the box starts at 758. In a narrower view it reaches past
  // the left edge instead.
  int32_t left = v.right - cursor.x < 242 ? v.right - 242 : std::max(cursor.x, v.left);
  int32_t top = v.bottom - cursor.y < 78 ? v.bottom - 78 : std::max(cursor.y, v.top);
  win->SetRect({left, top, left + 242, top + 78});
  win->Show(true);
  if (auto* box = dynamic_cast<qeKeyInDlg*>(keyIn)) box->ShowAt(static_cast<char>(code - 'A' + 'a'));
}

void CMainFrame::UpdateFilterDialog(bool show) {
  if (auto* filter = dynamic_cast<qeFilterDlg*>(GetToolDialog(qeFilterDlg::kTemplateId))) filter->Update(show, Rect());
}

// ---------------------------------------------------------------- saving

const std::string& CMainFrame::GetMovedProgramPath() { return g_movedProgramPath; }
// After this the next save moves and copies the program again.
void CMainFrame::ForgetMovedProgramPath() { g_movedProgramPath.clear(); }

namespace {

// Copies `from` to `to` in large blocks with `from`'s permission bits, so a
// package copied back still starts. False on any read or write error.
bool CopyProgram(const std::string& from, const std::string& to) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st {};
  if (::fstat(in, &st) != 0) {
    ::close(in);
    return false;
  }
  int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, st.st_mode & 07777);
  if (out < 0) {
    ::close(in);
    return false;
  }
  std::vector<char> block(1 << 20);
  bool ok = true;
  for (;;) {
    ssize_t n = ::read(in, block.data(), block.size());
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0) break;
    // A write may take fewer bytes than asked for: if 600000 of 1048576 go out, the next round
    // writes the remaining 448576. A result of zero counts as an error, so the loop cannot stand
    // still.
    for (ssize_t done = 0; done < n;) {
      ssize_t w = ::write(out, block.data() + done, n - done);
      if (w <= 0) {
        ok = false;
        break;
      }
      done += w;
    }
    if (!ok) break;
  }
  // The mode given to open is reduced by the process's umask, so the bits are set once more on the
  // finished file. The call stands in front of "&& ok" so that it runs after a failed write too.
  ok = ::fchmod(out, st.st_mode & 07777) == 0 && ok;
  // A write error may show only when the file is closed, so this result counts. After a failure
  // the incomplete target stays behind, and the caller removes it.
  ok = ::close(out) == 0 && ok;
  ::close(in);
  return ok;
}

}  // namespace

// Renames the running program to a hidden copy and copies it back to its old place, so that
// BuildPackage works on a file other than the one being executed. The move happens once; later
// saves reuse the state in g_movedProgramPath.
bool CMainFrame::SaveActiveDocument() {
  qeFrameView* view = m_activeView;
  if (!view || (!view->ShowsBoard() && !view->ShowsSchematic())) {
    qeMsgBox box(MsgText("QEMSG_QED_NODOCUMENT"), CAPTION, "OK", "", "", "", "", "", &m_font);
    box.Run();
    return false;
  }
  // A view that is loading or already being saved is refused without a message.
  if (view->m_loading.load() != qeFrameView::LOAD_IDLE) return false;
  view->m_loading = qeFrameView::LOAD_SAVING;
  struct Idle {
    qeFrameView* v;
    // Releases the view on every way out below, an exception included; a view left in LOAD_SAVING
    // could not be saved again.
    ~Idle() { v->m_loading = qeFrameView::LOAD_IDLE; }
  } idle{view};

  CEditorApp* app = App();
  std::string program = app ? static_cast<const char*>(app->GetProgramPath()) : "";
  if (program.empty()) return false;
  bool moved = !g_movedProgramPath.empty() && strcasecmp(g_movedProgramPath.c_str(), program.c_str()) != 0;
  if (!moved) {
    std::string folder = program.substr(0, program.find_last_of('/') + 1);
    std::string name = BaseName(program);
    std::string copy;
    for (int n = 1; n < 10000; ++n) {
      std::string candidate = folder + name + "~" + std::to_string(n);
      // A leftover copy of an earlier run is removed and its number used again; if it cannot be
      // removed, the next number is tried. "/opt/app/viewer" becomes "/opt/app/viewer~1" or, with
      // that one held, "/opt/app/viewer~2".
      if (!plat::PathExists(candidate) || ::unlink(candidate.c_str()) == 0) {
        copy = candidate;
        break;
      }
    }
    if (copy.empty() || ::rename(program.c_str(), copy.c_str()) != 0) {
      qeMsgBox box(MsgText("QEMSG_QED_RUNASADMIN"), CAPTION, "OK", "", "", "", "", "", &m_font, 8);
      box.Run();
      return false;
    }
    plat::SetHidden(copy);
    g_movedProgramPath = copy;
    if (!CopyProgram(copy, program)) {
      // The hidden copy is whole; it goes back to the program's place so the
      // package still starts.
      ::unlink(program.c_str());
      // Forgotten only if the program is back in its place. Otherwise the hidden copy is the whole
      // program, and GetMovedProgramPath still has to name it.
      if (::rename(copy.c_str(), program.c_str()) == 0) g_movedProgramPath.clear();
      return false;
    }
  }
  EnsureShareWorkFolder();
  std::string logo;
  if (m_extractor.FindLogoEntry(logo) >= 0 && !m_shareWorkFolder.empty()) {
    // The two parts are joined without a separator, so the slash has to come from one of them.
    m_logoPath = m_shareWorkFolder + logo;
    m_extractor.ExtractEntry(m_extractor.FindLogoEntry(logo), m_shareWorkFolder);
  }
  std::string documentPath = static_cast<const char*>(view->GetInputPath());
  if (m_packageSettings)
    for (int kind = 0; kind < 3; ++kind) m_packageSettings->SetPreset(kind, m_settings.GetCadStyle(kind));
  return Parts().BuildPackage(*view, documentPath, program);
}

void CMainFrame::SaveWithStatus(bool onlyNative) {
  SetStatusText(MsgText("QEMSG_QED_SAVING").c_str());
  plat::ui::Application* app = plat::ui::Application::Current();
  if (app) app->BeginWaitCursor();
  bool saved = false;
  qeFrameView* view = m_activeView;
  // A view that cannot be saved ends in the "not saved" status without the box that
  // SaveActiveDocument shows. A view still loading passes here and is refused there.
  bool eligible =
      view && (view->ShowsBoard() || view->ShowsSchematic()) && view->m_loading.load() != qeFrameView::LOAD_SAVING;
  if (eligible && onlyNative) {
    std::string path = static_cast<const char*>(view->GetInputPath());
    // With onlyNative set, just an existing .qed file is saved; a design read from another format
    // or from a folder is left alone.
    eligible = plat::PathExists(path) && !plat::IsFolder(path) && LowerExtension(path) == "qed";
  }
  if (eligible) saved = SaveActiveDocument();
  SetStatusText(MsgText(saved ? "QEMSG_QED_SAVED" : "QEMSG_QED_NOTSAVED").c_str());
  if (app) app->EndWaitCursor();
}

void CMainFrame::OpenRecentDocument(const qeString& path, plat::ui::Widget* window) {
  if (!RecentPathOpens(path)) return;
  bool hadViews = CountOpenViews() > 0;
  if (window && window->Alive()) plat::SendWindowMessage(window->Handle(), plat::kMsgClose, 0, 0);
  // The count is taken again because closing the window above may have closed the last view. Only
  // a .qed file replaces the open documents; other kinds open beside them.
  if (LowerExtension(static_cast<const char*>(path)) == "qed" && hadViews && CountOpenViews() > 0) CloseAllDocuments();
  OpenDocument(path, 0, qeString());
}

void CMainFrame::CloseActiveDocument() {
  if (m_activeView && m_activeView->Parent())
    plat::SendWindowMessage(m_activeView->Parent()->Handle(), plat::kMsgClose, 0, 0);
}

void CMainFrame::CloseAllDocuments() {
  // A window may refuse (it loads, saves, or a pair run is busy): the
  // request ends once a round closes nothing, instead of asking again
  // without end.
  while (!m_childFrames.empty()) {
    size_t before = m_childFrames.size();
    // The message is sent and not posted, so the window has handled the close before the sizes are
    // compared.
    plat::SendWindowMessage(m_childFrames.front()->Handle(), plat::kMsgClose, 0, 0);
    if (m_childFrames.size() >= before) break;
  }
}

void CMainFrame::UpdateWindowTitle(bool showStartPage) {
  std::string product = PRODUCT;
  std::string caption = product;
  if (!m_childFrames.empty() && m_openDocuments > 0) {
    std::string title = m_activeView ? static_cast<const char*>(m_activeView->GetTitleName()) : "";
    std::string document;
    // The document name comes from the first child frame and the bracketed title from the active
    // view, so the two can belong to different documents.
    if (auto* v = dynamic_cast<qeFrameView*>(m_childFrames.front()->GetView())) {
      std::string name = BaseName(static_cast<const char*>(v->GetInputPath()));
      if (!name.empty()) {
        size_t dot = name.find_last_of('.');
        // Only the last extension is replaced: "main.rev2.brd" becomes "main.rev2.exe".
        document = (dot == std::string::npos ? name : name.substr(0, dot)) + ".exe";
      }
    }
    if (document.empty()) document = "Untitled";
    // With the file "main.brd" and the title "Top" the caption is "main.exe [Top] - " followed by
    // the product name. Without a title it stays the bare product name.
    if (!title.empty()) caption = document + " [" + title + "] - " + product;
  } else if ((m_startPane && m_startPane->Visible()) || showStartPage) {
    caption = static_cast<const char*>(qeMsgFormat(MsgText("QEMSG_QED_STARTPAGE_S").c_str(), product.c_str()));
  }
  SetTitle(caption);
}

}  // namespace qeLibrary
