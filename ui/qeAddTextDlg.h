// qeAddTextDlg: "Add Text". Edits the look of a review text, a review shape
// or a measured comment's dimension through a property list: the text,
// its height, the line width and the text, line and fill colours.
//
// Two uses. The review shape tool prepares it without an object and runs it
// to ask for a new text; after OK it copies the values into the new shape
// (ApplyToShape). The view prepares it with the object the user
// double-clicked; every change then takes effect at once and Cancel undoes
// them (RevertTarget).
//
// A new text never takes an object of the design as its target: typing
// only changes the values kept for the new text, whatever is selected.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/qePcbGraphicShape.h"
#include "platform/ui/dialog.h"
#include "platform/ui/proplist.h"

namespace qeLibrary {

class qeLibBoard;
class qePCBView;
class qePcbDim;

// What the dialog needs of the main frame.
class qeAddTextHost {
 public:
  virtual ~qeAddTextHost() = default;
  // The active design view (null when none).
  virtual qePCBView* GetAddTextView() = 0;
  // The last line width the user gave a review shape (-1: none).
  virtual double GetLastLineWidth() const { return -1; }
  virtual void SetLastLineWidth(double width) { (void)width; }
  // A length in the design's unit as the frame writes it; empty: the
  // dialog's own "%f".
  virtual std::string FormatLength(double value) const {
    (void)value;
    return {};
  }
  // The user-interface font (null: the kit's).
  virtual const plat::ui::Font* GetInterfaceFont() const { return nullptr; }
};

class qeAddTextDlg : public plat::ui::Dialog {
 public:
  static constexpr int32_t IDD = 347;
  static constexpr int32_t IDC_OK = 1560, IDC_CANCEL = 1561, IDC_TEXT = 1440, IDC_LIST = 1;
  enum { MODE_SHAPE = 0, MODE_TEXT = 1, MODE_DIMENSION = 2 };
  enum { PROP_TEXT_HEIGHT = 1, PROP_TEXT_COLOR = 2, PROP_LINE_WIDTH = 3, PROP_LINE_COLOR = 4, PROP_FILL_COLOR = 5 };
  static constexpr const char* kNoLine = "No Line";
  static constexpr const char* kNoFill = "No Fill";
  // A text box's frame is this fraction of its text height.
  static constexpr double kTextLineRatio = 0.04;

  explicit qeAddTextDlg(plat::ui::Widget* owner = nullptr);
  ~qeAddTextDlg() override;

  void SetHost(qeAddTextHost* host) { m_host = host; }

  // The object to edit (a review text or shape), or null for a new shape
  // of `newKind` (a text by default), which takes the review tool's style
  // of its kind.
  void Prepare(qePcbShape* target, int32_t newKind = 0);
  // A measured comment's dimension: mode 2, its colour saved.
  void PrepareDimension(qePcbDim* dimension);
  // The saved values into a new shape (the tool's new text after OK).
  void ApplyToShape(qePcbShape* shape) const;
  // The saved values back into the target, undoing the live edits.
  void RevertTarget();

  int32_t GetMode() const { return m_mode; }
  qePcbShape* GetTarget() const { return m_target; }
  const qePcbShape& GetSaved() const { return m_saved; }
  plat::ui::PropertyList* GetList() const { return m_list; }
  // The property row of an id (0: not shown).
  int32_t RowOf(int32_t property) const;
  // The choices offered under "Line Width": the last width, then every
  // distinct trace width of the board, ascending.
  std::vector<double> LineWidthChoices() const;
  static std::vector<double> TraceWidths(const qeLibBoard* board);
  // OK is enabled: always but in text mode, where the text must hold more
  // than spaces.
  bool IsOkEnabled() const;

  // The text edit changed, a property changed (the kit's value text).
  void OnTextChanged(const std::string& text);
  void OnPropertyChanged(int32_t property, const std::string& value);

  bool OnInitDialog() override;
  void OnShowWindow(bool shown) override;
  void OnSize(int32_t width, int32_t height) override;
  bool OnIdle(int32_t count) override;
  bool HandleControl(int32_t id, uint16_t code) override;
  void OnWindowDestroyed() override;
  void LayoutControls(int32_t width, int32_t height);

  // "#RRGGBB" of a colour, and a colour from it keeping `alpha`.
  static std::string ColourText(qeColor colour);
  static bool ParseColour(const std::string& text, uint32_t alpha, qeColor& colour);

 protected:
  void BuildItems(plat::ui::Widget& window) override;

 private:
  qePCBView* View() const;
  void XBuildProperties();
  void XRefreshTarget();
  std::string XFormatLength(double value) const;
  void XCopyValues(const qePcbShape& from, qePcbShape& to, bool text) const;

  qeAddTextHost* m_host = nullptr;
  plat::ui::PropertyList* m_list = nullptr;
  qePcbShape* m_target = nullptr;
  qePcbDim* m_dimension = nullptr;
  qePcbShape m_saved;
  int32_t m_mode = MODE_TEXT;
  int32_t m_kind = 0;
  bool m_building = false;
};

}  // namespace qeLibrary
