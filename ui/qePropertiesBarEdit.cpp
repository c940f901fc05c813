// Edits in the properties pane: a board label's rotation, line width,
// justification, right-reading mode and place, and the line colour of a
// review dimension.
#include <charconv>
#include <cmath>
#include <cstring>

#include "foundation/qeMsg.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrObjCad.h"
#include "model/qePcbDim.h"
#include "model/qePcbGraphicLabel.h"
#include "model/qeTypeCodes.h"
#include "ui/qePropertiesBar.h"
#include "view/qePCBView.h"
#include "view/qeViewFrame.h"

namespace qeLibrary {

namespace {

// The whole text as one finite number (blanks around it allowed); a typo,
// "nan" or an overflowing exponent is no number.
bool ParseFinite(const std::string& text, double& value) {
  size_t from = text.find_first_not_of(" \t");
  size_t to = text.find_last_not_of(" \t");
  if (from == std::string::npos) return false;
  if (text[from] == '+') ++from;
  if (from > to) return false;
  const char* first = text.data() + from;
  const char* last = text.data() + to + 1;
  auto [end, ec] = std::from_chars(first, last, value);
  return ec == std::errc() && end == last && std::isfinite(value);
}

int32_t OptionCode(const std::string& text, std::initializer_list<std::pair<const char*, int32_t>> options) {
  for (const auto& [word, code] : options)
    if (text == word) return code;
  return 0;
}

}  // namespace

bool qePropertiesBar::EditNumber(int32_t row, double& field) {
  const std::string text = m_list->Value(row);
  double value = 0;
  if (!ParseFinite(text, value)) {
    // The value stays as it was; the row shows it again and the status
    // bar says why.
    m_list->SetValue(row, qeFormatNumber(field));
    if (m_frame) m_frame->SetStatusText(qeMsgFormat(qeMsgLookup("QEMSG_VIEW_NOTNUMBER_S"), text.c_str()));
    return false;
  }
  field = value;
  m_list->SetValue(row, qeFormatNumber(value));
  return true;
}

void qePropertiesBar::Restroke(qePcbLabel& label) {
  qeRect box = label.GetBoundBox();
  label.BuildStrokes(&box);
  label.SetBoundBox(box);
}

void qePropertiesBar::OnPropertyChanged(int32_t row) {
  qePCBView* view = ActiveView();
  qeLibBoard* board = view ? view->GetBoardPtr() : nullptr;
  if (!m_list || !board) return;
  const qeMgrObjCad::ObjectList* selection = board->GetSelectionManager().GetList(1);
  if (!selection || selection->GetCount() != 1 || selection->GetHead() == nullptr) return;
  qeObjCad* object = selection->GetHead()->value;
  if (!object) return;
  const uint32_t id = m_list->Data(row);

  if (id == ID_DIM_LINECOLOR) {
    auto* dimension = dynamic_cast<qePcbDim*>(object);
    const std::string text = m_list->Value(row);
    uint32_t rgb = 0;
    if (!dimension || text.size() != 7 ||
        std::from_chars(text.data() + 1, text.data() + 7, rgb, 16).ptr != text.data() + 7)
      return;
    // The row holds red, green, blue; the model keeps red in the low byte
    // and its own alpha.
    const uint32_t alpha = dimension->GetColor().GetValue() & 0xFF000000u;
    dimension->SetColor(qeColor(alpha | ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF)));
    view->Invalidate();
    return;
  }

  auto* label = object->GetTypeCode() == QE_TYPE_PCBLABEL ? dynamic_cast<qePcbLabel*>(object) : nullptr;
  if (!label) return;
  const std::string text = m_list->Value(row);
  bool restroke = true, moved = false;
  switch (id) {
    case ID_LABEL_ROTATION:
      if (!EditNumber(row, label->angle)) return;
      break;
    case ID_LABEL_LINEWIDTH:
      if (!EditNumber(row, label->strokeWidth)) return;
      restroke = false;
      break;
    case ID_LABEL_X:
      if (!EditNumber(row, label->position.x)) return;
      moved = true;
      break;
    case ID_LABEL_Y:
      if (!EditNumber(row, label->position.y)) return;
      moved = true;
      break;
    case ID_LABEL_HORIZONTAL:
      if (int32_t code = OptionCode(text, {{"Left", 1}, {"Center", 2}, {"Right", 4}}); code != 0)
        label->hJustify = code;
      else
        return;
      break;
    case ID_LABEL_VERTICAL:
      if (int32_t code = OptionCode(text, {{"Top", 16}, {"Center", 32}, {"Bottom", 64}}); code != 0)
        label->vJustify = code;
      else
        return;
      break;
    case ID_LABEL_RIGHTREADING:
      if (int32_t code = OptionCode(text, {{"Orthogonal", 1}, {"Angled", 2}, {"None", 3}}); code != 0)
        label->angleMode = code;
      else
        return;
      break;
    default:
      return;  // rows that show and do not edit
  }
  view->Redraw();
  if (!restroke) return;
  Restroke(*label);
  if (moved) {
    // The label is picked through the board's bounds and quadtree: both
    // follow it to its new place, as after the move tool.
    board->SetBoundBox(board->GetBoundBox().GetMerged(label->GetBoundBox()));
    board->XUpdateQuadTree();
  }
}

}  // namespace qeLibrary
