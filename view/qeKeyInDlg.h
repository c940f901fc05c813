// qeKeyInDlg: the key-in box, a one-line command field the user types into
// while a design view has the focus.
//
// Typing a letter in the view opens the box at the mouse cursor with that
// letter entered (ShowAt); Enter runs the command on the frame's active
// view and gives the focus back to it. Commands locate or select parts and
// pins by name, put the cursor on coordinates, set the grid, switch the
// active layer, toggle label and outline display, start a measurement and
// close the document or the program. A few developer words set the design
// compare's debugging mode or are accepted and ignored.
//
// Command words are matched on a lower-cased copy from the first
// character (a leading blank matches nothing); arguments are taken from the
// text as typed. Nothing is reported: unknown names empty the selection,
// malformed numbers and wrong word counts do nothing.
//
// User-interface thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"

namespace qeLibrary {

class qePCBView;
class qeViewFrame;

// Frame commands the key-in runs.
constexpr int32_t QE_CMD_COMPARE = 1135;      // IDC_BTN_COMPARE
constexpr int32_t QE_CMD_SHOW_GUIDES = 1120;  // IDC_BTN_GUIDE
constexpr int32_t QE_CMD_GOTO = 1497;

class qeKeyInDlg : public plat::ui::Dialog {
 public:
  static constexpr int32_t kTemplateId = 339;
  static constexpr int32_t kEditId = 1045;
  // Pixel size the frame shows the box at.
  static constexpr int32_t kWidth = 242, kHeight = 78;

  // `frame` is the main frame whose active view the commands work on.
  explicit qeKeyInDlg(qeViewFrame* frame, plat::ui::Widget* owner = nullptr);
  ~qeKeyInDlg() override;

  // Shows the box with the letter alone in the field, the caret after it
  // and the focus in the field (the frame has placed the window).
  void ShowAt(char letter);
  // Enter: hides the box and runs the typed text.
  void OnOK() override;
  // Escape: the focus back to the view, then the box hides.
  void OnCancel() override;
  void DoDataExchange(plat::ui::DataExchange& dx) override;

  // Runs a lower-cased command text (`typed` is the text as typed, for the
  // arguments). True only for the developer words that keep the focus
  // where it is; false for every command and every other text.
  bool ParseCommand(const std::string& lowered, const std::string& typed);

  plat::ui::Edit* GetEdit() const { return ItemAs<plat::ui::Edit>(kEditId); }
  // The words of the last argument cleaned up (blanks trimmed and merged).
  const std::vector<std::string>& GetWords() const { return m_words; }

  static plat::ui::DialogTemplate MakeTemplate();

 private:
  qePCBView* XActiveView() const;
  void XFocusView() const;
  bool XCompareDebug(const std::string& lowered);
  // Argument clean-up into the word list.
  void XSplitWords(const std::string& argument);
  // A word that is a number (digits, one '.', a leading '-') whose value a
  // design can hold; a number beyond that is refused with a status text.
  bool XNumber(const std::string& word, double& value) const;
  void XLocate(const std::string& argument, bool clearFirst);
  void XLocateBoard(qePCBView& view, const std::string& ref, const std::string* pin, bool clearFirst);
  void XLocateSchematic(qePCBView& view, const std::string& ref, const std::string* pin, bool clearFirst);
  void XCursorAxis(const std::string& argument, bool xAxis);
  void XLayer(const std::string& argument);
  void XWidth(const std::string& argument);
  void XSetGrid(const std::string& argument);
  void XQuickMeasure();
  void XQuit(const std::string& argument);
  void XToggleOption(int32_t which);

  qeViewFrame* m_frame;
  std::string m_command;
  std::vector<std::string> m_words;
  std::vector<std::string> m_parts;
};

}  // namespace qeLibrary
