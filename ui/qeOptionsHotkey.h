// qeDisplayControlHotkeyDlg: a hotkey page of the options frame, which
// binds the mouse buttons, the wheel and four paging keys (alone and with
// Ctrl or Shift) to view actions for one kind of document. The frame holds
// three: schematic, PCB and Gerber. Each choice is stored at once in the
// settings as the index of the entry in that slot's list; the preset
// buttons load a CAD tool's bindings; the check box lets the program pick
// the bindings from the data format.
//
// User-interface thread only.
#pragma once

#include <cstdint>

#include "foundation/qeEnvironmentINI.h"
#include "ui/qeOptionsPage.h"

namespace qeLibrary {

class qeDisplayControlHotkeyDlg : public qeOptionsPage {
 public:
  static constexpr int32_t kTemplateId = 326;
  static constexpr int32_t kPictureId = 1877, kHeaderId = 1878, kAutoSetId = 1203, kSetAsId = 1204;
  static constexpr int32_t kSettingsTitleId = 1360, kMiddleTitleId = 1368, kRightTitleId = 1358,
                           kKeyboardTitleId = 1361;
  static constexpr int32_t kSlotCount = qeEnvironmentINI::ACTION_COUNT;
  static constexpr int32_t kPresetCount = 7;
  // The box of each slot, in the settings' key order (MCLICK .. ENDSHIFT).
  static const int32_t kBoxIds[kSlotCount];
  // The preset buttons in their row, and the CAD style each passes on.
  static const int32_t kPresetIds[kPresetCount];
  static const int32_t kPresetStyles[kPresetCount];
  // The seventh button, which the PCB page never shows.
  static constexpr int32_t kSeventhPresetId = 1214;

  explicit qeDisplayControlHotkeyDlg(qeViewFrame* frame);

  // Set by the options frame before each show: 0 PCB, 1 schematic, 2 Gerber.
  void SetDocKind(int32_t kind) { m_kind = kind; }
  int32_t GetDocKind() const { return m_kind; }
  // The settings edited (not owned; null: every handler does nothing).
  void SetSettings(qeEnvironmentINI* settings) { m_settings = settings; }
  // Shows the kind's bindings, the automatic flag and the preset captions.
  void Refresh();
  void SetChildFont(const plat::ui::Font& font) { SetPageFont(font); }

  void OnActionChange(int32_t slot);
  void OnPreset(int32_t index);
  void OnAutoSet();

  bool OnInitDialog() override;
  void OnSize(int32_t width, int32_t height) override;

 private:
  void FillActionLists();

  int32_t m_kind = qeEnvironmentINI::KIND_PCB;
  qeEnvironmentINI* m_settings = nullptr;
};

}  // namespace qeLibrary
