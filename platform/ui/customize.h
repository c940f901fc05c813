// The kit's own dialogs over the frame: the ribbon and quick-access
// customisation pages (for an options sheet) and the window list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/dialog.h"
#include "platform/ui/frame.h"
#include "platform/ui/ribbon.h"

namespace qeLibrary::plat::ui {

// Control ids of the kit's pages.
constexpr int32_t kCustGroups = 0x3100;     // combo box: the command groups
constexpr int32_t kCustCommands = 0x3101;   // list box: the group's commands
constexpr int32_t kCustChosen = 0x3102;     // list box: quick-access bar, or categories shown
constexpr int32_t kCustAdd = 0x3103;
constexpr int32_t kCustRemove = 0x3104;

// A customisation page. The ribbon page shows the categories (the selected
// ones are visible); the quick-access page edits the quick-access bar.
// OK (of the sheet holding the page) applies the change to the ribbon.
class CustomizePage : public Dialog {
 public:
  CustomizePage(Ribbon& ribbon, bool quickAccess);
  // A named list of commands offered on the left.
  void AddCommandGroup(const std::string& name, const std::vector<int32_t>& ids);
  // "Commands not in the Ribbon": those of `all` that no element carries.
  static std::vector<int32_t> NotInRibbon(const Ribbon& ribbon, const std::vector<int32_t>& all);
  const std::vector<int32_t>& Chosen() const { return chosen_; }

  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;
  bool HandleControl(int32_t id, uint16_t code) override;

 private:
  std::string CommandName(int32_t id) const;
  void FillCommands();
  void FillChosen();
  Ribbon& ribbon_;
  bool quick_;
  std::vector<std::pair<std::string, std::vector<int32_t>>> groups_;
  std::vector<int32_t> shown_;    // ids listed on the left now
  std::vector<int32_t> chosen_;   // quick-access ids
};

// The window list: the MDI child frames with Activate and Close.
constexpr int32_t kWinList = 0x3110;
constexpr int32_t kWinActivate = 0x3111;
constexpr int32_t kWinClose = 0x3112;

class WindowListDialog : public Dialog {
 public:
  explicit WindowListDialog(MainFrame& frame);
  bool OnInitDialog() override;
  bool HandleControl(int32_t id, uint16_t code) override;

 private:
  void Fill();
  MainFrame& frame_;
};

}  // namespace qeLibrary::plat::ui
