// The output pane at the bottom of the main frame: a tab window with the
// transcript of every report since start-up and the pages of the net-length,
// part-list and compare reports. Only the transcript tab shows at start.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/panes.h"

namespace qeLibrary {

class qeOutputTranscriptDlg : public plat::ui::Dialog {
 public:
  static constexpr int32_t IDD = 360;
  static constexpr int32_t IDC_EDIT = 1005, IDC_SAVE = 1044, IDC_COPY = 1045;
  // The transcript keeps at most this many characters; older text is dropped
  // from the front.
  static constexpr size_t CAPACITY = 10000;

  qeOutputTranscriptDlg();

  // Appends one line (its text carries time, level and message).
  void AppendLine(const std::string& line);
  const std::string& GetText() const { return m_text; }

  // Writes the transcript to `path` with CR LF line ends; false when the
  // file cannot be written.
  bool SaveTo(const std::string& path) const;
  // The Save button: asks for a file and writes it; the saved-file notice
  // follows through the slot.
  void OnSave();
  // The Copy button: the whole text on the clipboard as plain text.
  void OnCopy();
  // Where the saved-file notice goes (message, path); none by default.
  void SetSavedFileNotice(std::function<void(const std::string&, const std::string&)> notice) {
    m_savedNotice = std::move(notice);
  }
  void OnSize(int32_t cx, int32_t cy);

  bool OnInitDialog() override;
  bool HandleControl(int32_t id, uint16_t code) override;

 private:
  std::string m_text;
  std::function<void(const std::string&, const std::string&)> m_savedNotice;
};

class COutputBar : public plat::ui::Pane {
 public:
  static constexpr int32_t COMMAND_ID = 32803;
  enum { TAB_TRANSCRIPT = 0, TAB_NETLENGTH = 1, TAB_PARTLIST = 2, TAB_COMPARE = 3, TAB_COUNT = 4 };

  explicit COutputBar(plat::ui::Widget* frame);
  ~COutputBar() override;

  // Makes the tab window and the four pages; false when a page fails.
  bool CreatePages();
  void SetPaneFont(const plat::ui::Font& font);
  // Shows the tab when hidden and activates it.
  void ShowPage(int index);
  // Hides the tab (the transcript becomes active when it was).
  void HidePage(int index);
  bool IsTabVisible(int index) const { return index >= 0 && index < TAB_COUNT && m_tabVisible[index]; }
  int ActiveTab() const { return m_tabs ? m_tabs->CurSel() : -1; }
  qeOutputTranscriptDlg* GetTranscript() const { return m_transcript.get(); }
  plat::ui::Dialog* GetPage(int index) const;
  void OnSize(int32_t cx, int32_t cy) override;

  // Hiding the pane ends the compare colouring; the frame supplies what
  // that does to the open views.
  void SetHiddenHandler(std::function<void(bool compareTabVisible)> handler) { m_onHidden = std::move(handler); }
  void Show(bool on) override;
  // The tab row's height above the pages: GTK's tabs with their mark of
  // the chosen one, as the browser's tabs are.
  static constexpr int32_t TAB_ROW = 36;
  // A tab picked on the screen shows its page.
  intptr_t OnMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) override;

 private:
  // Only the active tab's page shows, under the tab row.
  void XShowActivePage();
  plat::ui::TabControl* m_tabs = nullptr;
  std::unique_ptr<qeOutputTranscriptDlg> m_transcript;
  std::unique_ptr<plat::ui::Dialog> m_pages[3];
  bool m_tabVisible[TAB_COUNT] = {true, false, false, false};
  std::function<void(bool)> m_onHidden;
};

}  // namespace qeLibrary
