// CBackStageFileSaveAs: the backstage's Save As page.
//
// Export targets: the running ECAD applications and the Allegro, Board
// Station and PADS translators of the main frame. "Browse" only makes room.
//
// User-interface thread only.
#pragma once

#include <cstdint>

#include "ui/qeBackStagePage.h"

namespace qeLibrary {

// What the page asks of the main frame.
class qeSaveAsPageHost {
 public:
  virtual ~qeSaveAsPageHost() = default;
  virtual void ExportToRunningApplication() = 0;
  // Hands the active board to the translator of a design kind.
  virtual void ExportToTarget(int32_t kind) = 0;
  // The active view shows a board.
  virtual bool ActiveViewHasBoard() = 0;
};

class CBackStageFileSaveAs : public qeBackStagePage {
 public:
  static constexpr int32_t kTemplateId = 303;
  static constexpr int32_t kPlacesId = 1543, kTargetsId = 1017, kTitleId = 1544, kSeparatorId = 108;
  static constexpr int32_t kPlaceExport = 0, kPlaceBrowse = 2;
  static constexpr int32_t kTargetRunning = 0, kTargetAllegro = 2, kTargetBoardStation = 3, kTargetPads = 4;
  // The design kinds the translators take.
  static constexpr int32_t kKindAllegro = 0x10000, kKindBoardStation = 0x20000, kKindPads = 0x40000;

  explicit CBackStageFileSaveAs(qeSaveAsPageHost* host, plat::ui::Widget* owner = nullptr);

  bool OnInitDialog() override;
  void OnWindowDestroyed() override;

  void OnPlaceChange();
  void OnTargetChange();

  plat::ui::ListBox* Places() const { return m_places; }
  plat::ui::ListBox* Targets() const { return m_targets; }

 protected:
  void BuildItems(plat::ui::Widget& window) override;
  void LayoutPage(int32_t cx, int32_t cy) override;
  void DropFonts() override;

 private:
  static plat::ui::DialogTemplate MakeTemplate();

  qeSaveAsPageHost* m_host;
  plat::ui::ListBox* m_places = nullptr;
  plat::ui::ListBox* m_targets = nullptr;
  plat::ui::Font m_font, m_fontTitle, m_fontMedium;
};

}  // namespace qeLibrary
