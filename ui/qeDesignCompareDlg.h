// qeDesignCompareDlg: the modeless "Compare Design" dialog, a tab window
// with the "Graphical Compare" page (qeDesignCompareSetupDlg) and the OK
// and Cancel buttons. The main frame makes it once, hidden, and shows it
// for the Compare command; each showing refills the page's design lists
// and layer grid from the board views open at that moment.
//
// OK (also Enter and the OK stroke) validates the page; when it is in
// order the dialog hides and hands the page's choice to `onAccepted`.
// Cancel, Esc and the cancel stroke only hide it.
//
// User-interface thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/ui/dialog.h"
#include "platform/window.h"
#include "ui/qeDesignCompareSetupDlg.h"
#include "view/qeStroke.h"

namespace qeLibrary {

class qeViewFrame;

class qeDesignCompareDlg : public plat::ui::Dialog {
 public:
  static constexpr int32_t kTemplateId = 456;
  static constexpr int32_t kTabId = 1808, kOkId = 1793, kCancelId = 1794;
  static constexpr int32_t kShowWidth = 680, kShowHeight = 650;
  // The page lies below the tab row.
  static constexpr int32_t kPageTop = 30;

  explicit qeDesignCompareDlg(qeViewFrame* frame, plat::ui::Widget* owner = nullptr);
  ~qeDesignCompareDlg() override;

  qeDesignCompareSetupDlg& Page() { return m_page; }
  const qeDesignCompareSetupDlg& Page() const { return m_page; }

  // The Compare command: refills the page, then shows the dialog
  // kShowWidth x kShowHeight with its left edge 340 and its top 300 pixels
  // from the centre of `mainWindow` (a shown dialog keeps its place and
  // takes the focus). False when no board view is open.
  bool Open(const plat::WindowRect& mainWindow);
  void Hide();
  // OK: the page's Execute when its tab is the active one.
  void OnOK() override;
  void OnCancel() override { Hide(); }
  bool OnInitDialog() override;
  void OnSize(int32_t width, int32_t height) override;
  bool PreTranslate(const plat::ui::InputEvent& event) override;
  void SetFonts(const plat::ui::Font& font);
  const qeStroke& GetStroke() const { return m_stroke; }

  static plat::ui::DialogTemplate MakeTemplate();

  // Runs after a successful OK with the page's choice.
  std::function<void(const stDesignCompareSetup&)> onAccepted;

 private:
  qeViewFrame* m_frame;
  qeDesignCompareSetupDlg m_page;
  qeStroke m_stroke;
};

}  // namespace qeLibrary
