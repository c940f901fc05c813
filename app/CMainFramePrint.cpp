// The backstage's pages as the main frame serves them: the kit backstage
// asks for the page of an entry when it is shown; the Print page reaches
// the open design views through the frame.
#include <memory>

#include "app/CMainFrame.h"
#include "ui/CBackStageFilePrint.h"
#include "view/qePCBView.h"

namespace qeLibrary {

namespace {

// Positions of the backstage's File entries.
constexpr int32_t kPrintPosition = 4;

class qeFramePrintHost : public qePrintPageHost {
 public:
  explicit qeFramePrintHost(CMainFrame& frame) : m_frame(frame) {}
  std::vector<qePCBView*> DesignViews() const override { return m_frame.GetDesignViews(); }
  qePCBView* ActiveDesignView() const override { return m_frame.GetActiveDesignView(); }
  void ActivateDesignView(qePCBView* view) override {
    if (view == nullptr) return;
    m_frame.ActivateView(*view);
    m_frame.RefreshAllPanes(false, true);
  }
  void SetPrintPage(CBackStageFilePrint* page) override { m_frame.m_backstagePrintPage = page; }
  void CloseBackstage() override {
    // The page asks from inside its own click: it goes once that is over.
    if (plat::ui::Ribbon* ribbon = m_frame.GetRibbonBar()) ribbon->CloseBackstageLater();
  }

 private:
  CMainFrame& m_frame;
};

}  // namespace

void CMainFrame::InstallBackstagePages() {
  if (m_ribbon == nullptr) return;
  m_printHost = std::make_shared<qeFramePrintHost>(*this);
  m_ribbon->SetBackstagePageFactory([this](int32_t position) -> std::unique_ptr<plat::ui::Dialog> {
    if (position == kPrintPosition) return std::make_unique<CBackStageFilePrint>(m_printHost.get());
    return MakeBackstagePage(position);
  });
  SetUpBackstagePages();
}

}  // namespace qeLibrary
