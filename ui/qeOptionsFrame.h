// qeSetupFrameDlg: the "Preferences" window, the options frame of the
// program. A navigation list on the left picks one page at a time: General,
// Signature, and the hotkey pages of schematic, PCB and Gerber documents.
// The pages edit the main frame's settings directly; the frame keeps a copy
// taken at every show and hide, so that Cancel (and Esc or the cancel
// gesture on any page) puts every page's changes back. OK saves the
// signature and writes the edited settings to the settings file.
//
// The main frame owns one instance, created hidden with its tool dialogs,
// and shows it through CMainFrame::ShowSetupDialog (SelectPage, then show).
//
// User-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "foundation/qeEnvironmentINI.h"
#include "platform/ui/dialog.h"
#include "ui/qeOptionsGeneral.h"
#include "ui/qeOptionsHotkey.h"
#include "ui/qeOptionsSignature.h"
#include "view/qeStroke.h"

namespace qeLibrary {

class qeCBCGPGridCtrl;

class qeSetupFrameDlg : public plat::ui::Dialog {
 public:
  static constexpr int32_t kTemplateId = 323;
  static constexpr int32_t kOkId = 1349, kCancelId = 1350, kDisplayPreferencesId = 1242, kListId = 1351;
  static constexpr int32_t kShowWidth = 962, kShowHeight = 720;
  // Page ids, stored in the first cell of each navigation row.
  enum PageId : int32_t { kGeneral = 0, kSignature = 1, kHotkeys = 2, kSchematic = 3, kPcb = 4, kGerber = 5 };

  explicit qeSetupFrameDlg(qeViewFrame* frame, plat::ui::Widget* owner = nullptr);
  ~qeSetupFrameDlg() override;

  // Makes the row of the page current, which shows the page. The hotkeys
  // id stands for the active document's kind (the PCB page without one);
  // without a frame it does nothing.
  void SelectPage(int32_t pageId);
  // Shows the page of the current row and hides the others; nothing
  // without a current row.
  void ShowPage();
  // The page id of the current row, -1 without one.
  int32_t GetCurrentPageId() const;
  // The page window now shown (null: none).
  plat::ui::Dialog* GetShownPage() const;
  void SetFonts(const plat::ui::Font& font);
  // Run after OK saved the signature (the share-package page shows it).
  void SetSignatureSaved(std::function<void()> saved) { m_signatureSaved = std::move(saved); }

  void OnOkButton();
  void OnCancelButton();
  void OnDisplayPreferences();

  qeSetupGeneralDlg& GetGeneralPage() { return m_general; }
  qeSetupSignatureDlg& GetSignaturePage() { return m_signature; }
  // Hotkey page of a document kind (0 PCB, 1 schematic, 2 Gerber).
  qeDisplayControlHotkeyDlg& GetHotkeyPage(int32_t kind);
  qeCBCGPGridCtrl* GetList() const { return m_list; }
  const qeEnvironmentINI& GetSavedSettings() const { return m_savedSettings; }

  bool OnInitDialog() override;
  void OnOK() override { OnOkButton(); }
  void OnCancel() override { OnCancelButton(); }
  bool HandleControl(int32_t id, uint16_t code) override;
  bool PreTranslate(const plat::ui::InputEvent& event) override;
  void OnShowWindow(bool shown) override;
  void OnSize(int32_t width, int32_t height) override;

  static plat::ui::DialogTemplate MakeTemplate();

 protected:
  void BuildItems(plat::ui::Widget& window) override;

 private:
  plat::ui::Dialog* PageOf(int32_t pageId);
  void Hide();

  qeViewFrame* m_frame;
  qeEnvironmentINI m_savedSettings;
  qeSetupGeneralDlg m_general;
  qeSetupSignatureDlg m_signature;
  qeDisplayControlHotkeyDlg m_schematicKeys;
  qeDisplayControlHotkeyDlg m_pcbKeys;
  qeDisplayControlHotkeyDlg m_gerberKeys;
  qeStroke m_stroke;
  qeCBCGPGridCtrl* m_list = nullptr;
  std::function<void()> m_signatureSaved;
};

}  // namespace qeLibrary
