// qeTipOfTheDayDlg: the modeless "Tip of the day" window, shown while a
// document loads (once per run, unless the user asked not to see it) and on
// F1. Two tips, Back and Forward between them, a link to the hotkey page of
// the options and "Do not show this message again".
//
// The frame builds it once and shows and hides it; every showing starts on
// the first tip. Closing (Close, Enter, Esc, strokes 6 and 7) stores the tip
// index and the check box in the settings object, which writes
// TIPOFTHEDAY_STARTUP to the settings file when the program ends.
//
// User-interface thread only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/dialog.h"
#include "ui/CDialogHeader.h"
#include "view/qeStroke.h"

namespace qeLibrary {

class CFontStatic;
class qeEnvironmentINI;
class qeViewFrame;

class qeTipOfTheDayDlg : public plat::ui::Dialog {
 public:
  static constexpr int32_t kTemplateId = 337;
  static constexpr int32_t kCheckId = 1040, kBodyId = 1041, kBackId = 1042, kForwardId = 1043, kTitleId = 1044,
                           kFooterId = 1045, kSeparatorId = 1337, kLinkId = 1488;
  static constexpr int32_t kWidth = 440, kHeight = 300;

  // `frame` opens the options on the hotkey page for the link and gives the
  // stroke settings; `settings` (may be null) keeps the choice.
  qeTipOfTheDayDlg(qeViewFrame* frame, qeEnvironmentINI* settings, plat::ui::Widget* owner = nullptr);
  ~qeTipOfTheDayDlg() override;

  bool OnInitDialog() override;
  void OnShowWindow(bool shown) override;
  void DoDataExchange(plat::ui::DataExchange& dx) override;
  void OnOK() override;
  void OnCancel() override;
  bool PreTranslate(const plat::ui::InputEvent& event) override;

  // The frame's user-interface font for the dialog and its buttons; the
  // statics keep their own sizes and colours.
  void SetControlsFont(const plat::ui::Font& font);
  // Shows tip `index` (anything but 0 and 1 shows tip 0).
  void ShowTip(int32_t index);
  void OnBack();
  void OnForward();
  void OnLink();
  // Places the controls for the window's fixed size.
  void Layout();

  int32_t GetTipIndex() const { return m_nTipIndex; }
  const CDialogHeader& GetHeader() const { return m_header; }
  CFontStatic* GetStatic(int32_t id) const;
  // The tip texts: English, or Korean when the language setting is 0.
  struct Tip {
    const char* title;
    const char* body;
    const char* extra;  // the link's text (tip 0) or the footer (tip 1)
  };
  static Tip TipText(int32_t index, bool korean);
  static plat::ui::DialogTemplate MakeTemplate();

 private:
  qeViewFrame* m_frame;
  qeEnvironmentINI* m_pSettings;
  int32_t m_nTipIndex = 0;
  int32_t m_bDoNotShow = 0;
  std::string m_strTitle, m_strBody, m_strFooter;
  CFontStatic* m_title = nullptr;
  CFontStatic* m_body = nullptr;
  CFontStatic* m_footer = nullptr;
  CDialogHeader m_header;
  qeStroke m_stroke;
};

}  // namespace qeLibrary
