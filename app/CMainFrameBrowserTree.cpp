// The main frame's side of the browser tree: what the tree reaches the
// frame through, and the frame's browser slot that rebuilds it.
#include <algorithm>
#include <memory>

#include "app/CMainFrame.h"
#include "app/qeMsgBox.h"
#include "app/qeProgramFrameParts.h"
#include "ui/qeBrowserTreeDlg.h"
#include "ui/qeQBrowserDlg.h"
#include "view/qePCBView.h"

namespace qeLibrary {

namespace {

class qeMainFrameTreeHost : public qeBrowserTreeHost {
 public:
  explicit qeMainFrameTreeHost(CMainFrame& frame) : m_frame(frame) {}
  qeViewFrame* TreeFrame() override { return &m_frame; }
  std::vector<qePCBView*> TreeViews() override {
    // A view that is going away refreshes the tree on its way out.
    std::vector<qePCBView*> views = m_frame.GetDesignViews();
    std::erase_if(views, [](const qePCBView* v) { return v == nullptr || v->m_destroying.load(); });
    return views;
  }
  bool RenameTreeSheet(qeSchSheet* sheet, const qeString& name) override {
    return m_frame.RenameSheet(sheet, name, true);
  }
  bool RenameTreeLayer(qePcbLayer* layer, const qeString& name, bool refresh) override {
    return m_frame.RenameLayer(layer, name, refresh);
  }
  void CloseAllDesigns() override { m_frame.CloseAllDocuments(); }
  void CloseActiveDesign() override { m_frame.CloseActiveDocument(); }
  bool RemoveAttachmentRecord(const stAttachmentInfo& record) override {
    auto list = m_frame.lists.find(record.key);
    if (list == m_frame.lists.end()) return false;
    auto at = std::find(list->second.begin(), list->second.end(), record.file);
    if (at == list->second.end()) return false;
    list->second.erase(at);
    return true;
  }
  void RefreshAfterLayerNames() override {
    // As a rename does: the panes, the compare pages, no object shown.
    m_frame.UpdateDisplayPanes(-1);
    m_frame.Parts().FillLayerPairs();
    m_frame.Parts().RefreshComparePage();
    m_frame.ShowObjectInfo(nullptr);
  }
  bool AskYesNo(const std::string& text, bool warning) override {
    qeMsgBox box(text, "Norvane Editor", "Yes", "No", {}, {}, {}, {}, nullptr,
                 warning ? qeMsgBox::ICON_WARNING : qeMsgBox::ICON_QUESTION, &m_frame);
    return box.Run() == 0;
  }
  plat::ui::Widget* TreeDialogOwner() override { return &m_frame; }

 private:
  CMainFrame& m_frame;
};

qeBrowserLeftDlg* BrowserTree(CMainFrame& frame) {
  auto* dock = dynamic_cast<qeQuickMenuItemsDock*>(frame.GetQuickItemsPane());
  return dock && dock->GetBrowser() ? &dock->GetBrowser()->GetLeftDlg() : nullptr;
}

}  // namespace

qeBrowserLeftDlg* qeProgramFrameParts::GetBrowserTree() {
  qeBrowserLeftDlg* tree = BrowserTree(m_frame);
  if (tree == nullptr) {
    // The page is made with the list pages' first refresh.
    RefreshBrowserPages();
    tree = BrowserTree(m_frame);
  }
  if (tree == nullptr) return nullptr;
  if (!m_treeHost) m_treeHost = std::make_unique<qeMainFrameTreeHost>(m_frame);
  auto* dock = dynamic_cast<qeQuickMenuItemsDock*>(m_frame.GetQuickItemsPane());
  dock->GetBrowser()->SetTreeHost(m_treeHost.get());
  return tree;
}

void qeProgramFrameParts::RebuildBrowser() {
  qeBrowserLeftDlg* tree = GetBrowserTree();
  if (tree == nullptr) return;
  // While the tree's own choice is being shown the items stay: the frame's
  // refresh then only marks what the view shows.
  if (!tree->m_dispatching) tree->Refresh();
  tree->SyncWithView();
}

void qeProgramFrameParts::UpdateBrowserSwatches() {
  // Only a tree already made: a pane refresh does not build the page.
  if (qeBrowserLeftDlg* tree = BrowserTree(m_frame)) tree->UpdateSwatches();
}

}  // namespace qeLibrary
