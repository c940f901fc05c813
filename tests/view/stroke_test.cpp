// Mouse strokes: point paths to cell strings and stroke ids, and the
// recogniser driven by a dialog's input.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/qeEnvironmentINI.h"
#include "platform/ui/dialog.h"
#include "view/qeStroke.h"

namespace qeTest {
namespace {

using namespace qeLibrary;
using Event = plat::ui::InputEvent;

// The keypad cell centres of a 300 x 300 square (cell 1 top left).
qePoint CellCentre(char cell) {
  const int index = cell - '1';
  return qePoint(50.0 + 100.0 * (index % 3), 50.0 + 100.0 * (index / 3));
}
// A path through the centres of the given cells, with points between them.
std::vector<qePoint> ThroughCells(const std::string& cells) {
  std::vector<qePoint> path;
  for (size_t i = 0; i < cells.size(); ++i) {
    const qePoint to = CellCentre(cells[i]);
    if (i > 0) {
      const qePoint from = CellCentre(cells[i - 1]);
      path.emplace_back((from.x + to.x) / 2 + 1, (from.y + to.y) / 2 + 1);
    }
    path.push_back(to);
  }
  return path;
}
std::vector<qePoint> Line(double x0, double y0, double x1, double y1, int steps) {
  std::vector<qePoint> path;
  for (int i = 0; i <= steps; ++i) path.emplace_back(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
  return path;
}

TEST(Stroke, PathsGiveTheirCellsAndStrokeIds) {
  struct Case {
    const char* name;
    std::vector<qePoint> path;
    const char* cells;
    int32_t id;
  } cases[] = {
      {"click", {qePoint(100.0, 100.0), qePoint(103.0, 102.0), qePoint(109.0, 109.0)}, "5", 1},
      {"flat drag with a slight rise", Line(20, 200, 420, 180, 40), "456", 6},
      {"flat drag right to left", Line(420, 200, 20, 210, 40), "654", 7},
      {"downwards", Line(100, 10, 102, 310, 30), "258", 20},
      {"upwards", Line(100, 310, 98, 10, 30), "852", 18},
      {"diagonal top left to bottom right", Line(10, 10, 310, 310, 30), "159", 3},
      {"ten cells", ThroughCells("3214789654"), "3214789654", 10},
      {"eleven cells", ThroughCells("32147896541"), "32147896541", 0},
      // The window corner is a point like any other: the bounds start there.
      {"through (0, 0)", Line(0, 0, 300, 300, 30), "159", 3},
      {"down from (0, 0)", Line(0, 0, 0, 300, 30), "258", 20},
  };
  qeStroke stroke;
  for (const Case& c : cases) {
    stroke.Clear();
    for (const qePoint& p : c.path) stroke.AddPoint(p);
    EXPECT_EQ(stroke.Recognize(), c.id) << c.name;
    EXPECT_STREQ(stroke.GetCellString().GetText(), c.cells) << c.name;
    EXPECT_EQ(stroke.GetResult(), c.id) << c.name;
  }
}

TEST(Stroke, BoundsStartAtTheFirstPointAndPointsStayAfterRecognition) {
  qeStroke stroke;
  stroke.AddPoint(qePoint(0.0, 0.0));
  stroke.AddPoint(qePoint(40.0, 30.0));
  const qeRect box = stroke.GetBoundingBox();
  EXPECT_EQ(box.GetMinX(), 0.0);
  EXPECT_EQ(box.GetMinY(), 0.0);
  EXPECT_EQ(box.GetMaxX(), 40.0);
  EXPECT_EQ(box.GetMaxY(), 30.0);
  stroke.Recognize();
  ASSERT_EQ(stroke.GetPointCount(), 2);
  EXPECT_EQ(stroke.GetPoint(1).x, 40.0);
  // Clear empties points and bounds but keeps the last cell string.
  const std::string cells = stroke.GetCellString().GetText();
  stroke.Clear();
  EXPECT_EQ(stroke.GetPointCount(), 0);
  EXPECT_TRUE(stroke.GetBoundingBox().IsEmpty());
  EXPECT_EQ(cells, stroke.GetCellString().GetText());
  // No point: not analysed, 0 and an empty cell string.
  EXPECT_EQ(stroke.Recognize(), 0);
  EXPECT_STREQ(stroke.GetCellString().GetText(), "");
}

TEST(Stroke, EveryTableStringMatchesItsOwnId) {
  qeStroke stroke;
  const std::pair<const char*, int32_t> samples[] = {
      {"1", 1},      {"9521", 2},   {"19", 3},         {"37", 4},     {"73", 5},         {"46", 6},     {"64", 7},
      {"474123", 8}, {"96541", 9},  {"321478965", 10}, {"14789", 11}, {"147896", 12},    {"32147", 13}, {"14569", 14},
      {"36987", 15}, {"74159", 16}, {"741458963", 17}, {"82", 18},    {"741236987", 19}, {"28", 20},    {"55", 0},
      {"", 0}};
  for (const auto& [cells, id] : samples) EXPECT_EQ(stroke.Match(cells), id) << cells;
}

class StrokeDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ui::ResetKit();
    dialog.Create();
    dialog.Window()->Show(true);
    qeStroke::SetDocumentKindSource(nullptr);
  }
  void TearDown() override {
    qeStroke::SetDocumentKindSource(nullptr);
    plat::ui::ResetKit();
  }
  static Event Make(Event::Kind kind, Event::Button button, int32_t x, int32_t y) {
    Event e;
    e.kind = kind;
    e.button = button;
    e.x = x;
    e.y = y;
    return e;
  }
  // Down, a drag to the right and up with `button`; the last answer.
  int32_t Swipe(qeStroke& stroke, Event::Button button, std::vector<int32_t>* answers = nullptr) {
    std::vector<int32_t> all;
    all.push_back(stroke.TrackDialogMessage(dialog, Make(Event::Kind::ButtonDown, button, 10, 50), settings));
    for (int32_t x = 20; x <= 200; x += 20)
      all.push_back(
          stroke.TrackDialogMessage(dialog, Make(Event::Kind::MouseMove, Event::Button::None, x, 52), settings));
    all.push_back(stroke.TrackDialogMessage(dialog, Make(Event::Kind::ButtonUp, button, 200, 52), settings));
    if (answers != nullptr) *answers = all;
    return all.back();
  }

  plat::ui::Dialog dialog{plat::ui::DialogTemplate{}};
  qeEnvironmentINI settings;
};

TEST_F(StrokeDialog, TheStrokeButtonFollowsMdragThenRdrag) {
  const int kind = qeEnvironmentINI::KIND_PCB;
  qeStroke stroke;
  // Neither button strokes: -1 for everything, nothing recorded.
  settings.SetKeyValue(qeEnvironmentINI::MDRAG, kind, 4);
  settings.SetKeyValue(qeEnvironmentINI::RDRAG, kind, 2);
  for (Event::Button b : {Event::Button::Middle, Event::Button::Right, Event::Button::Left})
    EXPECT_EQ(Swipe(stroke, b), -1);
  EXPECT_EQ(stroke.GetPointCount(), 0);
  EXPECT_EQ(plat::ui::Widget::Captured(), nullptr);

  // MDRAG strokes: the middle button gives 6, the right one is not tracked
  // even when RDRAG strokes too.
  settings.SetKeyValue(qeEnvironmentINI::MDRAG, kind, 1);
  settings.SetKeyValue(qeEnvironmentINI::RDRAG, kind, 1);
  std::vector<int32_t> answers;
  EXPECT_EQ(Swipe(stroke, Event::Button::Middle, &answers), 6);
  answers.pop_back();
  for (int32_t a : answers) EXPECT_EQ(a, -1);
  EXPECT_EQ(plat::ui::Widget::Captured(), nullptr) << "the release gives the capture back";
  EXPECT_EQ(Swipe(stroke, Event::Button::Right), -1);

  // Only RDRAG strokes: the right button does.
  settings.SetKeyValue(qeEnvironmentINI::MDRAG, kind, 4);
  EXPECT_EQ(Swipe(stroke, Event::Button::Right), 6);
}

TEST_F(StrokeDialog, TheSettingsOfTheActiveDocumentKindDecide) {
  settings.SetKeyValue(qeEnvironmentINI::MDRAG, qeEnvironmentINI::KIND_PCB, 4);
  settings.SetKeyValue(qeEnvironmentINI::RDRAG, qeEnvironmentINI::KIND_PCB, 4);
  settings.SetKeyValue(qeEnvironmentINI::MDRAG, qeEnvironmentINI::KIND_SCH, 1);
  qeStroke stroke;
  EXPECT_EQ(Swipe(stroke, Event::Button::Middle), -1);
  qeStroke::SetDocumentKindSource([] { return qeEnvironmentINI::KIND_SCH; });
  EXPECT_EQ(Swipe(stroke, Event::Button::Middle), 6);
}

TEST_F(StrokeDialog, AStrokeCutShortGivesTheMouseBackAtOnceAndItsReleaseNoStroke) {
  settings.SetKeyValue(qeEnvironmentINI::MDRAG, qeEnvironmentINI::KIND_PCB, 1);
  auto key = [](int32_t k) {
    Event e;
    e.kind = Event::Kind::KeyDown;
    e.key = k;
    return e;
  };
  // Each way a stroke ends before its release: the dialog closes, Esc, or
  // the screen reports the mouse taken away. Each leaves the mouse free at
  // once, the release that still comes is no stroke (a drag to the right
  // after it must not press OK), and the next stroke counts again.
  struct Case {
    const char* what;
    std::function<void(qeStroke&)> cut;
  } const cases[] = {
      {"the dialog closes", [&](qeStroke&) { dialog.EndDialog(plat::ui::kIdCancel); }},
      {"Esc", [&](qeStroke& s) { EXPECT_EQ(s.TrackDialogMessage(dialog, key(plat::ui::kKeyEscape), settings), -1); }},
      // Esc takes back the stroke alone: the dialog stays, and the key
      // goes no further (the dialog's own Esc would cancel it).
      {"Esc through the dialog's keys",
       [&](qeStroke& s) {
         int runs = 0;
         EXPECT_TRUE(s.RunDialogKeys(dialog, key(plat::ui::kKeyEscape), &settings, true, [&] { ++runs; },
                                     [&] { ++runs; }));
         EXPECT_EQ(runs, 0);
         EXPECT_TRUE(dialog.Window()->Visible());
       }},
      // A page of the dialog, with a recogniser of its own, sees the Esc.
      {"Esc in another dialog's keys",
       [&](qeStroke&) {
         qeStroke page;
         int runs = 0;
         EXPECT_TRUE(page.RunDialogKeys(dialog, key(plat::ui::kKeyEscape), &settings, true, [&] { ++runs; },
                                        [&] { ++runs; }));
         EXPECT_EQ(runs, 0);
       }},
      {"Esc through the dialog's strokes",
       [&](qeStroke& s) {
         int runs = 0;
         EXPECT_TRUE(
             s.RunDialogStrokes(dialog, key(plat::ui::kKeyEscape), settings, [&] { ++runs; }, [&] { ++runs; }));
         EXPECT_EQ(runs, 0);
       }},
      {"the capture is lost",
       [&](qeStroke& s) {
         Event lost;
         lost.kind = Event::Kind::CaptureLost;
         EXPECT_EQ(s.TrackDialogMessage(dialog, lost, settings), -1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dialog.Window()->Show(true);
    qeStroke stroke;
    stroke.TrackDialogMessage(dialog, Make(Event::Kind::ButtonDown, Event::Button::Middle, 10, 10), settings);
    EXPECT_EQ(plat::ui::Widget::Captured(), dialog.Window());
    c.cut(stroke);
    EXPECT_EQ(plat::ui::Widget::Captured(), nullptr);
    dialog.Window()->Show(true);
    for (int32_t x = 20; x <= 200; x += 20)
      stroke.TrackDialogMessage(dialog, Make(Event::Kind::MouseMove, Event::Button::None, x, 12), settings);
    EXPECT_EQ(stroke.TrackDialogMessage(dialog, Make(Event::Kind::ButtonUp, Event::Button::Middle, 200, 12), settings),
              0);
    EXPECT_EQ(Swipe(stroke, Event::Button::Middle), 6) << "the next stroke counts";
  }

  // Esc with no stroke under way is the dialog's key again.
  {
    qeStroke idle;
    int cancels = 0;
    EXPECT_TRUE(idle.RunDialogKeys(dialog, key(plat::ui::kKeyEscape), &settings, true, [] {}, [&] { ++cancels; }));
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(idle.RunDialogStrokes(dialog, key(plat::ui::kKeyEscape), settings, [] {}, [] {}));
  }

  // A recogniser that goes in the middle of a stroke releases it as well.
  {
    qeStroke passing;
    passing.TrackDialogMessage(dialog, Make(Event::Kind::ButtonDown, Event::Button::Middle, 10, 10), settings);
    EXPECT_EQ(plat::ui::Widget::Captured(), dialog.Window());
  }
  EXPECT_EQ(plat::ui::Widget::Captured(), nullptr);
}

}  // namespace
}  // namespace qeTest
