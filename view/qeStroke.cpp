// The mouse-stroke recogniser: cells of a 3 x 3 grid over the path's own
// bounds, looked up in the built-in table.
#include "view/qeStroke.h"

#include <string>
#include <utility>

#include "foundation/qeEnvironmentINI.h"

namespace qeLibrary {

namespace {

std::function<int()>& KindSource() {
  static std::function<int()> source;
  return source;
}

// The built-in strokes: id, then its digit strings in matching order.
struct stStrokeRow {
  uint32_t id;
  std::initializer_list<uint32_t> cells;
};
const stStrokeRow kStrokeTable[] = {
    {1, {5, 1}},
    {2, {951, 91, 98541, 96521, 9851, 9541, 9651, 9521}},
    {3, {159, 14589, 1459, 12569, 1259, 1589, 1569, 19}},
    {4, {357, 36587, 3257, 3657, 3547, 3587, 37}},
    {5, {753, 74523, 78563, 7563, 7523, 7853, 7453, 73}},
    {6, {456, 46}},
    {7, {654, 64}},
    {8, {1474123, 147423, 1474523, 14756, 147453, 1474563, 147456, 47423, 147856, 474523, 147853, 474123}},
    {9, {96541}},
    {10,
     {32478965, 32147898, 3247898, 32147895, 3247865, 214789654, 21478965, 3214789654u, 3247896, 32147896, 321478987,
      32478987, 21478987, 321478965}},
    {11, {14789}},
    {12, {1478963, 148963, 147863, 478963, 147896}},
    {13, {32147}},
    {14, {14569}},
    {15, {36987}},
    {16, {7414589, 741459, 7412569, 741259, 741589, 741569, 74159}},
    {17, {7415963, 741258963, 74125896, 74147863, 74158963, 741458963}},
    {18, {852, 82}},
    {19, {7412687, 74123687, 74126987, 741236987}},
    {20, {258, 28}},
};

}  // namespace

qeStroke::qeStroke() { XFillTable(); }

qeStroke::~qeStroke() {
  ReleaseDialogCapture();
  m_cells.Empty();
  m_points.RemoveAll();
  m_strokes.RemoveAll();
  m_names.RemoveAll();
}

void qeStroke::XFillTable() {
  for (const stStrokeRow& row : kStrokeTable) {
    qeContainerVector<uint32_t>& cells = m_strokes[row.id];
    for (uint32_t value : row.cells) cells.Add(value);
  }
}

void qeStroke::AddPoint(const qePoint& point) {
  const qePoint p(point.x, point.y);
  m_points.Add(p);
  // The first point sets the bounds, so a stroke through the window corner
  // (0, 0) is measured like any other.
  if (m_points.GetCount() == 1) {
    m_bounds = qeRect(p.x, p.y, p.x, p.y);
    return;
  }
  m_bounds = qeRect(std::min(m_bounds.GetMinX(), p.x), std::min(m_bounds.GetMinY(), p.y),
                    std::max(m_bounds.GetMaxX(), p.x), std::max(m_bounds.GetMaxY(), p.y));
}

void qeStroke::Clear() {
  m_points.RemoveAll();
  m_bounds = qeRect();
}

qePoint qeStroke::GetPoint(int32_t index) const { return m_points.GetAt(index); }

char qeStroke::CellOf(const qePoint& point, const qeRect& bounds) {
  const double x0 = bounds.GetMinX(), x1 = bounds.GetMaxX(), y0 = bounds.GetMinY(), y1 = bounds.GetMaxY();
  const double w = x1 - x0, h = y1 - y0;
  if (w < 10 && h < 10) return '5';
  // -1 outside every column (row), else 0, 1, 2 from the left (top).
  auto band = [](double v, double lo, double hi, double size) {
    if (v >= lo && v < lo + size / 3) return 0;
    if (v >= lo + size / 3 && v < lo + 2 * size / 3) return 1;
    if (v >= lo + 2 * size / 3 && v <= hi) return 2;
    return -1;
  };
  const int column = band(point.x, x0, x1, w), row = band(point.y, y0, y1, h);
  if (h / 4 > w) return row == 0 ? '2' : row == 2 ? '8' : '5';
  if (h < w / 4) return column == 0 ? '4' : column == 2 ? '6' : '5';
  if (column < 0 || row < 0) return '5';
  return static_cast<char>('1' + row * 3 + column);
}

void qeStroke::XBuildCells() {
  std::string cells(1, CellOf(m_points.GetAt(0), m_bounds));
  for (int32_t i = 0; i < m_points.GetCount(); ++i) {
    const char cell = CellOf(m_points.GetAt(i), m_bounds);
    if (cell != cells.back()) cells.push_back(cell);
  }
  m_cells = cells.c_str();
}

int32_t qeStroke::Match(const qeString& cells) const {
  const std::string wanted = cells.GetText() != nullptr ? cells.GetText() : "";
  for (auto it = m_strokes.GetIterator(); it.GetNode() != nullptr; it++) {
    const qeContainerVector<uint32_t>& strings = it.GetNode()->value;
    for (int32_t i = 0; i < strings.GetCount(); ++i)
      if (std::to_string(strings.GetAt(i)) == wanted) return static_cast<int32_t>(it.GetNode()->key);
  }
  return 0;
}

int32_t qeStroke::Recognize() {
  m_result = 0;
  m_cells = "";
  if (m_points.GetCount() < 1) return 0;
  XBuildCells();
  m_result = Match(m_cells);
  return m_result;
}

void qeStroke::SetDocumentKindSource(std::function<int()> source) { KindSource() = std::move(source); }

int qeStroke::GetDocumentKind() {
  const std::function<int()>& source = KindSource();
  return source ? source() : qeEnvironmentINI::KIND_PCB;
}

namespace {

// The recogniser whose dialog stroke holds the mouse now (one at a time,
// as the mouse is one): Esc in any dialog ends it, the page of a dialog
// whose frame holds the stroke among them.
qeStroke*& HoldingStroke() {
  static qeStroke* holding = nullptr;
  return holding;
}

}  // namespace

void qeStroke::ReleaseDialogCapture() {
  if (m_captureWindow != nullptr && plat::ui::Widget::Captured() == m_captureWindow) plat::ui::Widget::ReleaseCapture();
  m_captureWindow = nullptr;
  if (HoldingStroke() == this) HoldingStroke() = nullptr;
}

int32_t qeStroke::TrackDialogMessage(plat::ui::Dialog& dialog, const plat::ui::InputEvent& event,
                                     const qeEnvironmentINI& settings) {
  using Event = plat::ui::InputEvent;
  // A capture taken for a dialog that has closed since (hidden, or its
  // window gone) would keep every mouse event away from the other windows.
  if (m_captureWindow != nullptr) {
    plat::ui::Widget* window = dialog.Window();
    const bool gone = plat::ui::Widget::Captured() != m_captureWindow;
    const bool closed = window != m_captureWindow || window == nullptr || !window->Alive() || !window->Visible();
    if (gone || closed) {
      ReleaseDialogCapture();
      Clear();
      m_abandoned = true;
    }
  }
  // A stroke ends without a result when the dialog loses the mouse to
  // someone else or Esc is pressed in the middle of it: the capture goes
  // back at once, and the next press starts afresh.
  const bool escape = event.kind == Event::Kind::KeyDown && event.key == plat::ui::kKeyEscape;
  if (event.kind == Event::Kind::CaptureLost || (escape && m_captureWindow != nullptr)) {
    m_abandoned = m_abandoned || m_captureWindow != nullptr;
    ReleaseDialogCapture();
    Clear();
    return -1;
  }
  const int kind = GetDocumentKind();
  Event::Button button = Event::Button::None;
  if (settings.GetMouseDragAction(kind) == 1)
    button = Event::Button::Middle;
  else if (settings.GetRightDragAction(kind) == 1)
    button = Event::Button::Right;
  else
    return -1;
  const qePoint point(static_cast<double>(event.x), static_cast<double>(event.y));
  if (event.kind == Event::Kind::ButtonDown && event.button == button) {
    plat::ui::Widget* window = dialog.Window();
    if (window != nullptr && window->Alive()) {
      window->SetCapture();
      m_captureWindow = window;
      HoldingStroke() = this;
    }
    Clear();
    AddPoint(point);
    m_abandoned = false;
    return -1;
  }
  if (event.kind == Event::Kind::ButtonUp && event.button == button) {
    ReleaseDialogCapture();
    if (m_abandoned) {
      m_abandoned = false;
      Clear();
      return 0;
    }
    return Recognize();
  }
  if (event.kind == Event::Kind::MouseMove) {
    AddPoint(point);
    return -1;
  }
  return -1;
}

bool qeStroke::EndStrokeOnEscape(const plat::ui::InputEvent& event) {
  qeStroke* holding = m_captureWindow != nullptr ? this : HoldingStroke();
  if (event.kind != plat::ui::InputEvent::Kind::KeyDown || event.key != plat::ui::kKeyEscape || holding == nullptr ||
      holding->m_captureWindow == nullptr)
    return false;
  holding->m_abandoned = true;
  holding->ReleaseDialogCapture();
  holding->Clear();
  return true;
}

bool qeStroke::RunDialogKeys(plat::ui::Dialog& dialog, const plat::ui::InputEvent& event,
                             const qeEnvironmentINI* settings, bool keys, const std::function<void()>& ok,
                             const std::function<void()>& cancel) {
  // Esc in the middle of a stroke ends the stroke and nothing else: the
  // user took back the gesture, not the dialog.
  if (EndStrokeOnEscape(event)) return true;
  if (keys && event.kind == plat::ui::InputEvent::Kind::KeyDown &&
      (event.key == plat::ui::kKeyReturn || event.key == plat::ui::kKeyEscape)) {
    // Enter in the middle of a stroke ends the stroke first.
    if (m_captureWindow != nullptr) {
      m_abandoned = true;
      ReleaseDialogCapture();
      Clear();
    }
    (event.key == plat::ui::kKeyReturn ? ok : cancel)();
    return true;
  }
  return settings != nullptr && RunDialogStrokes(dialog, event, *settings, ok, cancel);
}

bool qeStroke::RunDialogStrokes(plat::ui::Dialog& dialog, const plat::ui::InputEvent& event,
                                const qeEnvironmentINI& settings, const std::function<void()>& ok,
                                const std::function<void()>& cancel) {
  if (EndStrokeOnEscape(event)) return true;
  const int32_t stroke = TrackDialogMessage(dialog, event, settings);
  if (stroke == kDialogOkStroke) ok();
  if (stroke == kDialogCancelStroke) cancel();
  return stroke == kDialogOkStroke || stroke == kDialogCancelStroke;
}

}  // namespace qeLibrary
