// The frame's record inside a ".qed" document: package settings, the designs
// of the document windows, the user's settings and two option bytes.
#include "app/CMainFrame.h"
#include "app/qeChildFrame.h"
#include "foundation/qeArchive.h"
#include "foundation/qeMsg.h"
#include "platform/clock.h"
#include "view/qePCBView.h"

namespace qeLibrary {

std::vector<qeFrameView*> CMainFrame::OrderedDocumentViews() const {
  std::vector<qeFrameView*> schematics, boards, others;
  for (qeChildFrame* f : m_childFrames) {
    auto* v = dynamic_cast<qeFrameView*>(f->GetView());
    if (!v) continue;
    if (v->ShowsSchematic())
      schematics.push_back(v);
    else if (v->ShowsBoard())
      boards.push_back(v);
    else
      others.push_back(v);
  }
  schematics.insert(schematics.end(), boards.begin(), boards.end());
  schematics.insert(schematics.end(), others.begin(), others.end());
  return schematics;
}

void CMainFrame::Write(qeArchive& archive, const ViewPartWriter& writeView) {
  archive << static_cast<int32_t>(m_packageSettings ? 1 : 0);
  if (m_packageSettings) m_packageSettings->Write(archive);
  if (archive.GetVersion() < VERSION_DOCUMENT_COUNT) {
    archive << static_cast<int32_t>(m_activeView ? 1 : 0);
    if (m_activeView && writeView) writeView(archive, *m_activeView);
  } else {
    std::vector<qeFrameView*> views = OrderedDocumentViews();
    archive << static_cast<int32_t>(views.size());
    for (qeFrameView* v : views) {
      archive << static_cast<int32_t>(1);
      if (writeView) writeView(archive, *v);
    }
  }
  m_settings.Write(archive);
  archive << static_cast<uint8_t>(1);
  archive << static_cast<uint8_t>(m_propertiesPane && m_propertiesPane->Visible() ? 1 : 0);
}

bool CMainFrame::Read(qeArchive& archive, const ViewPartReader& readView, const ViewPostLoad& postLoad) {
  qeMsgReport(0x1040000, "QEMSG_PCBPARSER_OPENING");
  int32_t present = 0;
  {
    const qeArchiveRecord record(archive, "package settings");
    archive >> present;
    if (present != 0) {
      // Made only for a document that carries them: an empty set made here
      // would be written into the next save of a document that had none.
      if (!m_packageSettings) m_packageSettings = std::make_unique<qeSharePackageINI>();
      m_packageSettings->Reset();
      m_packageSettings->Read(archive);
    }
  }
  // More designs than windows is damage: no frame writes such a record.
  const int32_t count = [&archive] {
    const qeArchiveRecord record(archive, "design count");
    return ReadDocumentCount(archive);
  }();
  if (archive.HasFailed()) return false;
  std::vector<qeFrameView*> remembered;
  bool overflow = false;
  for (int32_t i = 0; i < count && !archive.HasFailed(); ++i) {
    auto findTarget = [&]() -> qeFrameView* {
      for (qeChildFrame* f : m_childFrames) {
        auto* v = dynamic_cast<qeFrameView*>(f->GetView());
        if (!v || v->ShowsBoard() || v->ShowsSchematic()) continue;
        if (std::find(remembered.begin(), remembered.end(), v) != remembered.end()) continue;
        return v;
      }
      return nullptr;
    };
    qeFrameView* target = findTarget();
    if (!target && static_cast<int>(m_childFrames.size()) < MAX_DOCUMENTS) {
      plat::SendWindowMessage(Handle(), QE_MSG_LOAD_ARCHIVE);
      target = findTarget();
    }
    const qeArchiveRecord record(archive, "design", i + 1);
    int32_t hasPart = 0;
    if (target) {
      target->m_loadState = 2;
      plat::SetTimer(target->Handle(), qeFrameView::PROGRESS_TIMER, 10);
      double now = static_cast<double>(plat::GetClock().NowMs());
      target->m_progressStart = now;
      target->m_progressLast = now;
      archive >> hasPart;
      if (hasPart != 0 && readView) readView(archive, target);
      target->m_loading = qeFrameView::LOAD_LOADING;
      remembered.push_back(target);
    } else {
      archive >> hasPart;
      if (hasPart != 0 && readView) readView(archive, nullptr);
      overflow = true;
    }
  }
  {
    const qeArchiveRecord record(archive, "user settings");
    m_settings.Read(archive);
  }
  // A design record that did not read whole fails the load: no post-load
  // step runs on views read from a damaged record.
  if (archive.HasFailed()) return false;
  if (postLoad)
    for (qeFrameView* v : remembered) postLoad(*v);
  if (overflow && VisibleByCommandLine()) {
    qeString text = qeMsgLookup("QEMSG_QED_MAXDOCUMENTS");
    plat::SendWindowMessage(Handle(), QE_MSG_SHOW_MESSAGE, reinterpret_cast<uintptr_t>(&text), 0);
  }
  // Builds stamped 161208 or earlier did not read the two option bytes.
  if (!qePCBView::ReadsTrailingOptionBytes()) return true;
  uint8_t fit = 0, properties = 0;
  {
    const qeArchiveRecord record(archive, "option bytes");
    archive >> fit >> properties;
  }
  if (archive.HasFailed()) return false;
  m_fitSelected = fit != 0;
  if (properties != 0) plat::SendWindowMessage(Handle(), QE_MSG_SHOW_PROPERTIES);
  return true;
}

bool CMainFrame::WriteDocumentRecord(qeArchive& archive) {
  Write(archive, [](qeArchive& a, qeFrameView& v) {
    if (auto* design = dynamic_cast<qePCBView*>(&v)) design->WriteDesign(a);
  });
  return !archive.HasFailed();
}

bool CMainFrame::ReadDocumentRecord(qeArchive& archive, qePCBView& opening) {
  (void)opening;  // a free document window, found again among the windows
  const auto readView = [this](qeArchive& a, qeFrameView* target) {
    if (auto* design = dynamic_cast<qePCBView*>(target)) {
      // A window opened for this slot has not loaded anything yet, so it
      // does not know its frame; without it the design could not be saved
      // or painted with the frame's settings.
      design->SetFrame(this);
      design->ReadDesign(a);
      return;
    }
    // A design beyond the windows is read through and dropped, so the
    // record after it stays in step.
    qePCBView temporary;
    temporary.SetFrame(this);
    temporary.ReadDesign(a);
  };
  const auto postLoad = [](qeFrameView& v) {
    auto* design = dynamic_cast<qePCBView*>(&v);
    if (design == nullptr) return;
    if (design->HasBoard() || design->HasSchematic()) {
      design->FinishLoad();
      return;
    }
    // An empty slot ends its window's load here: left loading, the window
    // would hold up every wait for the load and every close.
    design->ResetLoadState(true);
    design->m_loading.store(qeFrameView::LOAD_IDLE, std::memory_order_release);
  };
  return Read(archive, readView, postLoad) && !archive.HasFailed();
}

}  // namespace qeLibrary
