// The program's own parts of the main frame: what the frame leaves to
// other subsystems, filled here as they are built.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/CMainFrame.h"

namespace qeLibrary {

class qeBrowserHost;
class qeBrowserLeftDlg;
class qeBrowserTreeHost;
class qeMainFrameTranslators;
class qeRibbonPaletteButton;
class qeSchNet;

class qeProgramFrameParts : public qeFrameParts {
 public:
  explicit qeProgramFrameParts(CMainFrame& frame);
  ~qeProgramFrameParts() override;

  // The re-save of the running package: the frame's builder writes the
  // current design with the package record it was opened with, locked with
  // the key it was unlocked with, over `destination`.
  bool BuildPackage(qeFrameView& view, const std::string& documentPath, const std::string& destination) override;
  // The properties pane shows one object (null or the design itself:
  // nothing), or counts a selection.
  void ShowPropertiesOf(const void* object) override;
  void ShowPropertiesOfList(const std::vector<const qeObjCad*>& list) override;
  // The display-control dialog follows the active view
  // (CMainFrameDisplayControl.cpp).
  void RefreshDisplayControl() override;
  // A schematic's black (Show Guides) or white (Mirror View) colours, run
  // through the display-control dialog's colour page.
  void SetSchematicColourScheme(qeFrameView& view, bool black) override;

  // The browser's list pages and the connected-net window
  // (CMainFrameBrowser.cpp).
  void RefreshBrowserPages() override;
  void SetBrowserRefresh(bool on) override;
  void SetBrowserActiveSheetOnly(bool on) override;
  plat::ui::Widget* ConnectedNetWindow() override;
  std::vector<qeString> SelectedNetNames(qeFrameView& view) override;
  void FillConnectedNets(const std::vector<qeString>& names) override;
  // The Compare Design dialog's layer grid (CMainFrameCompare.cpp).
  void FillLayerPairs() override;
  // The cross-probe window (CMainFrameCrossProbeWindow.cpp): message 0xCF hands
  // OrCAD Capture's window handle to its reader.
  bool HasCrossProbeWindow() override;
  void ReadCaptureSelection(const void* buffer, bool fitSelected) override;
  // The browser tree (CMainFrameBrowserTree.cpp): rebuilt and marked for
  // the active view; null before the quick-menu pane exists.
  void RebuildBrowser() override;
  void UpdateBrowserSwatches() override;
  qeBrowserLeftDlg* GetBrowserTree();
  // The ribbon's layer galleries (command 117) follow the active view
  // (CMainFrameLayerGallery.cpp); made at the first call after the ribbon.
  void UpdateLayerPalettes() override;
  // The design compare's run and results (CMainFrameCompareResults.cpp).
  void StartDesignCompare(const stDesignCompareSetup& setup) override;
  void ClearCompareResults() override;
  bool TakeCompareResult() override;
  void RefreshComparePage() override;
  std::vector<int> CompareErrorCounts() override;
  int CompareMaxErrors() override;
  void ShowFirstCompareLayer(qeFrameView& reference, qeFrameView& target) override;
  void ClearCompareSelection() override;
  // The review page (CMainFrameReview.cpp): refilled for the active board,
  // shown while it is the quick pane's page, and its grid's choice cleared
  // by the frame's Cancel.
  void ShowReviews(const void* board) override;
  bool IsReviewPageActive(qeFrameView& view) override;
  void ClearReviewGridItem() override;
  // The quick menu's layer page (CMainFrameQuickMenu.cpp).
  void RefreshLayerPage(int bits) override { m_frame.BindQuickLayerPage(m_frame.GetActiveDesignView(), bits); }
  void ApplyLayerSet(const qeString& name) override { m_frame.ApplyQuickLayerSet(name); }
  void SetTabViewIcon(int32_t icon) override { m_frame.SetQuickTabViewIcon(icon); }
  // The translator and pair-PCB sync dialogs and the saved-file box
  // (CMainFrameTranslators.cpp).
  void InstallTranslators();
  void ShowSavedFile(const std::string& text, const std::string& path) override;
  // The find page (CMainFrameFind.cpp): reset when the active view goes,
  // reset and enabled for the new active design.
  void ClearFindPage() override;
  void RefillFindPage() override;

 private:
  CMainFrame& m_frame;
  std::unique_ptr<qeBrowserHost> m_browserHost;
  // The net the schematic selection led to when its name was asked for.
  qeSchNet* m_selectedNet = nullptr;
  bool m_browserShown = false;
  std::vector<std::unique_ptr<qeRibbonPaletteButton>> m_layerGalleries;
  std::unique_ptr<qeBrowserTreeHost> m_treeHost;
  // Shared: its type stays private to CMainFrameTranslators.cpp.
  std::shared_ptr<qeMainFrameTranslators> m_translators;
};

}  // namespace qeLibrary
