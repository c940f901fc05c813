// qeNetLengthReportPreferenceDlg: the net-length engine's options. A
// modeless dialog the main frame creates hidden and shows again each time;
// the options live in the engine, so every showing loads them afresh. OK
// (Enter, stroke 6) stores them and runs the report again; Cancel (Esc,
// stroke 7) hides the dialog and stores nothing.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/dialog.h"
#include "view/qeStroke.h"

namespace qeLibrary {

class qeNetLength;
class qeNetLengthHost;

class qeNetLengthReportPreferenceDlg : public plat::ui::Dialog {
 public:
  static constexpr int32_t IDD = 372;
  static constexpr int32_t IDC_PULL = 1295, IDC_SINGLE_PIN = 1526, IDC_SERIES = 1614, IDC_ORDER_LABEL = 1620,
                           IDC_ORDER = 1440, IDC_DELAY = 1615, IDC_ER_LABEL = 1621, IDC_ER = 1324,
                           IDC_VIS_LABEL = 1622, IDC_VIS = 1617;
  static constexpr int32_t kStrokeOk = 6, kStrokeCancel = 7;

  explicit qeNetLengthReportPreferenceDlg(plat::ui::Widget* owner = nullptr);
  ~qeNetLengthReportPreferenceDlg() override;

  void SetHost(qeNetLengthHost* host) { m_host = host; }
  void SetEngine(qeNetLength* engine) { m_engine = engine; }
  qeNetLength* GetEngine() const { return m_engine; }
  // The controls show the engine's options (the frame calls it before
  // every showing).
  void LoadFromEngine();
  // The two edits follow the "Propagation Delay" box.
  void OnPropagationDelay();
  // A number typed into one of the edits: an empty text is 0; a text that
  // is no whole number (read without the locale) leaves `value` as it is
  // and answers false.
  static bool ReadNumber(const std::string& text, double& value);

  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  bool HandleControl(int32_t id, uint16_t code) override;
  bool PreTranslate(const plat::ui::InputEvent& event) override;
  const qeStroke& GetStroke() const { return m_stroke; }

  static plat::ui::DialogTemplate MakeTemplate();

 private:
  void XShowEdits();

  qeNetLengthHost* m_host = nullptr;
  qeNetLength* m_engine = nullptr;
  std::string m_dielectricText;
  std::string m_visDelayText;
  qeStroke m_stroke;
};

}  // namespace qeLibrary
