// CImportGerberDlg: the modal "Import from Gerber" dialog. It lists the open
// Gerber documents by design name and answers the view the user picked to
// receive newly opened Gerber files. With exactly one Gerber document it
// picks that one and closes at once, unseen; with none OK answers no view.
//
// The views are those of the application's documents (or the list the
// caller gives). A view that closes while the dialog runs leaves the list
// (OnViewDestroyed), so the answer is never a view that has gone.
// User-interface thread only.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"

namespace qeLibrary {

class qePCBView;

class CImportGerberDlg : public plat::ui::Dialog {
 public:
  static constexpr int32_t IDD = 448;
  static constexpr int32_t IDC_LABEL = 1762, IDC_DOCUMENTS = 1440;
  // The design-kind bit of a Gerber document.
  static constexpr int32_t kGerberKind = 0x4000000;

  explicit CImportGerberDlg(plat::ui::Widget* owner = nullptr);
  // The views to choose from, in place of the application's documents.
  CImportGerberDlg(plat::ui::Widget* owner, std::vector<qePCBView*> views);
  ~CImportGerberDlg() override;

  bool OnInitDialog() override;
  void OnOK() override;
  void OnSize(int32_t width, int32_t height) override;
  // A view goes away: it leaves the list; when it was selected, nothing is.
  void OnViewDestroyed(const qePCBView& view);

  // Whether a view is a board view of a Gerber document.
  static bool IsGerberView(const qePCBView& view);
  // Every design view of the application's documents, in opening order.
  static std::vector<qePCBView*> ApplicationViews();

  qePCBView* GetChosenView() const { return m_pChosenView; }
  plat::ui::ComboBox* GetList() const { return ItemAs<plat::ui::ComboBox>(IDC_DOCUMENTS); }

  // The frame's user-interface font; null keeps the template's.
  const plat::ui::Font* m_pFont = nullptr;

  static plat::ui::DialogTemplate MakeTemplate();

 private:
  void FillList();

  std::optional<std::vector<qePCBView*>> m_givenViews;
  qePCBView* m_pChosenView = nullptr;
  // List position to view.
  std::map<int32_t, qePCBView*> m_views;
};

}  // namespace qeLibrary
