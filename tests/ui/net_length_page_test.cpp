// The net-length page of the output pane and its preference dialog: the
// grid's columns and rows over small boards, selecting rows' objects,
// the row menu, Copy and Save, and the options the dialog stores.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "foundation/qeEnvironmentINI.h"
#include "model/qeMgrObjCad.h"
#include "net_length_fixtures.h"
#include "platform/clipboard.h"
#include "platform/ui/controls.h"
#include "platform/ui/driver.h"
#include "platform/ui/ui_fixture.h"
#include "support/msg_capture.h"
#include "ui/qeNetLengthReportPreferenceDlg.h"
#include "ui/qeOutputNetlengthDlg.h"
#include "model/qePcbReview.h"
#include "view/qePCBView.h"
#include "view/view_fixture.h"

namespace qeTest {
namespace {

using plat::ui::InputEvent;
using D = qeOutputNetlengthDlg;
using P = qeNetLengthReportPreferenceDlg;

// Records what the page and the dialog ask of their host. Actions go into `calls` as strings in
// the order they arrive, so one comparison checks which calls came, how often and in what order.
class PageHost : public qeNetLengthHost {
 public:
  qePCBView* GetNetLengthView() override { return view; }
  void RunNetLength() override { calls.push_back("run"); }
  void ShowNetLengthPreferences() override { calls.push_back("preferences"); }
  void ShowProperties() override { calls.push_back("properties"); }
  int GetReportFitSelected() const override { return fit; }
  void SetReportFitSelected(int on) override { fit = on; }
  // Text and path are joined without a separator, so an expected entry must hold the line break
  // that ends the message, as in "Complete save file.\n" followed by the path.
  void ShowSavedFile(const std::string& text, const std::string& path) override { calls.push_back(text + path); }
  const qeEnvironmentINI* GetStrokeSettings() override { return &settings; }
  // Null until a test calls ShowInView, so the page must also work with no active view.
  qePCBView* view = nullptr;
  int fit = 0;
  std::vector<std::string> calls;
  qeEnvironmentINI settings;
};

// Pins are named as the readers name them: designator, dot, number.
qeInstComp* N(qeInstComp* part) {
  for (int32_t p = 0; p < part->GetPins().GetCount(); ++p) {
    qeInstPin* pin = part->GetPins().GetAt(p);
    // AddPin numbers pins from 1 in the order given, so the first pin of U1 becomes "U1.1", the
    // name seen in the Connection column. Without this step the expected rows would not match.
    pin->SetQualifiedName((std::string(part->GetRefDes()) + "." + std::string(pin->GetPinNumber())).c_str());
  }
  // Handing the part back lets a call to Part or Resistor be wrapped in place.
  return part;
}

// An IC whose first pin is on the net; its other pins lie far away and
// open, so no series rule takes it for a passive part.
void Ic(NetLengthBoard& b, const char* refDes, const char* net, double x, double y, Stack stack = Stack::Smd) {
  // The empty net name keeps AddPin from creating a net for the three extra pins. They stay
  // surface pins whatever `stack` says, since it is passed to the first pin alone.
  N(b.Part(refDes, refDes, {{net, x, y, stack}, {"", x + 7, y + 300}, {"", x + 19, y + 500}, {"", x + 31, y + 700}}));
}

// U1 drives net A through the series resistor R1 into net B, which ends at
// U2 and also reaches the pull-up R2 (to VCC) and the test point TP1.
void SeriesBoard(NetLengthBoard& b) {
  // VCC has to be made before R2 names it: Net returns a known net unchanged, so a net first
  // created by AddPin would stay a plain one and a later power flag would be ignored.
  b.Net("VCC", true);
  Ic(b, "U1", "A", 0, 0);
  // The pins sit 20 apart with no track between them. The expected lengths leave this gap out: U1
  // to U2 is 100 on A plus 180 on B, which gives 280, not 300.
  N(b.Resistor("R1", {"A", 100, 0}, {"B", 120, 0}));
  Ic(b, "U2", "B", 300, 0);
  N(b.Resistor("R2", {"B", 200, 100}, {"VCC", 200, 140}));
  N(b.Part("TP1", "TP", {{"B", 250, -80}}));
  b.Track("A", 1, {{0, 0}, {100, 0}});
  // The middle point splits the run into segments of 80 and 100, so that both branches below can
  // start at a segment end, (200, 0).
  b.Track("B", 1, {{120, 0}, {200, 0}, {300, 0}});
  // Path to R2: 100 + 80 + 100 = 280, the same total as the path to U2, so these two rows differ
  // in their Connection text and not in their lengths.
  b.Track("B", 1, {{200, 0}, {200, 100}});
  // The branch is sqrt(50² + 80²) = 94.34 long, so the path to TP1 is 100 + 80 + 94.34 = 274.34.
  // All of B together is 180 + 100 + 94.34 = 374.34, the figure segment mode shows.
  b.Track("B", 1, {{200, 0}, {250, -80}});
  // Has to follow the last Track, because the traces are chained from the segments the board holds
  // at this moment.
  b.Derive();
  b.Select(b.Net("A"));
  b.Select(b.Net("B"));
}

// Six conductor layers: net N runs on the top layer to a via and on the
// bottom layer on to U2; the via also feeds the test point TP1 on layer 3.
void SixLayerBoard(NetLengthBoard& b) {
  // Layers 4 and 5 carry no track and no pad, as the fixture built its padstacks beforehand. They
  // are here for the count: with six layers the bottom one, id 4094, is titled "Layer6".
  for (int32_t id : {4, 5}) {
    auto* layer = new qePcbLayer();
    layer->SetLayer(id);
    layer->SetName(("L" + std::to_string(id)).c_str());
    b.design().layers->AddLayer(layer);
  }
  Ic(b, "U1", "N", 0, 0, Stack::Through);
  Ic(b, "U2", "N", 200, 0, Stack::Through);
  N(b.Part("TP1", "TP", {{"N", 100, 100, Stack::Through}}));
  // Joins the tracks on layers 1, 3 and 4094, which all have an end at (100, 0). Both paths go
  // through it, so each expected row shows one via.
  b.Via("N", 100, 0);
  b.Track("N", 1, {{0, 0}, {100, 0}});
  b.Track("N", 4094, {{100, 0}, {200, 0}});
  // Path to TP1: 100 on layer 1 and 100 on layer 3. Path to U2: 100 on layer 1 and 100 on layer
  // 4094. Both total 200, and just the layer columns tell them apart.
  b.Track("N", 3, {{100, 0}, {100, 100}});
  b.Derive();
  b.Select(b.Net("N"));
}

// Holds a page inside a plain parent widget, wired to a recording host and a real engine. A test
// normally calls Run to build a board and fill the grid, then ShowInView if it needs a view, and
// then reads the grid through Rows, Titles and Colours or sends it input.
class NetLengthPageTest : public plat::ui::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    parent = std::make_unique<plat::ui::Widget>("Pane", nullptr);
    parent->SetRect({0, 0, 1200, 400});
    // Host and engine are set before the controls are created, so they are in place for whatever
    // creation and layout ask of them.
    page.SetHost(&host);
    page.SetEngine(&engine);
    ASSERT_TRUE(page.CreateAsChild(parent.get()));
    page.Window()->SetRect({0, 0, 1200, 400});
    page.LayoutControls(1200, 400);
  }
  void TearDown() override {
    // Results are dropped first, while the page, the view and the board they belong to all still
    // exist.
    engine.Clear();
    if (view) view->m_board = nullptr;  // the board belongs to the fixture
    view.reset();
    // The page is closed before its parent widget is destroyed.
    page.EndDialog(0);
    parent.reset();
    // The clipboard is one shared instance, so text copied by one test would otherwise still be
    // there in the next.
    plat::Clipboard::Instance().Reset();
    UiTest::TearDown();
  }
  // Builds the board, runs the engine and fills the page.
  void Run(const std::function<void(NetLengthBoard&)>& build, int mode = qeNetLength::MODE_CONNECTION) {
    // The board must be complete, with traces derived and nets selected, before the engine runs.
    // Refresh comes last, as it fills the grid from the engine's results.
    build(board);
    engine.mode = mode;
    engine.SetBoard(&board.board());
    engine.Run();
    page.Refresh(&board.board());
  }
  // A view showing the fixture's board, the page's active view.
  void ShowInView() {
    view = std::make_unique<qePCBView>();
    view->SetFrame(&frame);
    view->OnSize(400, 300);
    view->m_board = &board.board();
    // From here on the page gets this view from its host.
    host.view = view.get();
  }
  std::vector<std::string> Titles() const {
    std::vector<std::string> titles;
    // Starts at 1 because column 0 is the zero-width "index" column, which the tests check
    // separately.
    for (int32_t c = 1; c < Grid().ColumnCount(); ++c) titles.push_back(Grid().ColumnTitle(c));
    return titles;
  }
  // Every row's texts from column 1 on, joined by "|".
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    // Rows are visited in the order shown, so the expected lists fix the sorting too. A row reads
    // like "A|U1.1 >R1 >U2.1|0|280|0|280|0", and an empty cell leaves nothing between its bars.
    for (int32_t row : Grid().DisplayRows()) {
      std::string text;
      for (int32_t c = 1; c < Grid().ColumnCount(); ++c) text += (c > 1 ? "|" : "") + Grid().Cell(row, c)->text;
      rows.push_back(text);
    }
    return rows;
  }
  std::vector<int64_t> Colours() const {
    std::vector<int64_t> colours;
    // Column 1 speaks for the whole row; the other cells' colours are not looked at.
    for (int32_t row : Grid().DisplayRows()) colours.push_back(Grid().Cell(row, 1)->backColour);
    return colours;
  }
  qeCBCGPGridCtrl& Grid() const { return *page.GetGrid(); }
  int32_t SelectedCount() { return board.board().GetSelectionManager().GetList(1)->GetCount(); }
  // A mouse event on the grid at a display row (below its header and
  // filter bar) and a column's x.
  void Mouse(InputEvent::Kind kind, InputEvent::Button button, int32_t displayRow, uint32_t mods = 0) {
    InputEvent e;
    e.kind = kind;
    e.button = button;
    e.x = 150;
    // RowY returns -1 for a row that is not shown, which puts the event above the grid's contents
    // instead of on a row.
    e.y = RowY(displayRow);
    e.modifiers = mods;
    plat::ui::DeliverInput(Grid().Handle(), e);
  }
  int32_t RowY(int32_t displayRow) const {
    // Asks the grid itself, pixel by pixel, so the helper needs no knowledge of header, filter bar
    // or row heights. The first hit is the row's top edge, and the 2 added moves the point inside.
    // The limit of 400 is the page height given in SetUp.
    for (int32_t y = 0; y < 400; ++y)
      if (Grid().HitTestRow(y) == displayRow) return y + 2;
    return -1;
  }
  void Click(int32_t displayRow, uint32_t mods = 0) {
    Mouse(InputEvent::Kind::ButtonDown, InputEvent::Button::Left, displayRow, mods);
    Mouse(InputEvent::Kind::ButtonUp, InputEvent::Button::Left, displayRow, mods);
  }

  // Members are destroyed in reverse order, so the page goes before the host and engine it points
  // to, and the engine before the board it was run on.
  NetLengthBoard board;
  qeNetLength engine;
  PageHost host;
  RecordingFrame frame;
  std::unique_ptr<qePCBView> view;
  std::unique_ptr<plat::ui::Widget> parent;
  D page;
};

// ------------------------------------------------------------------ filling

struct FillCase {
  // Serves both as the suffix of the test's name and as its printed form, so it has to be unique
  // and a valid identifier.
  const char* name;
  void (*build)(NetLengthBoard&);
  // In the cases below, 1 gives one row per pin-to-pin connection and 3 one row per net.
  int mode;
  // 0 splits lengths into outer and inner layers; 1 gives a column to each layer that a shown row
  // uses.
  int lengthOrder;
  // A plain function pointer, which the lambdas in the table fit because they capture nothing.
  void (*options)(qeNetLength&);
  std::vector<std::string> titles;
  std::vector<std::string> rows;
  // Rows by group: equal numbers share a colour, neighbours differ.
  std::vector<int> groups;
};

// The titles for lengthOrder 0 with connections. They stay the same when every row is hidden.
const std::vector<std::string> kOuterInner = {"Net Name", "Connection", "Vias", "Total Length", "Unrouted",
                                              "Outer Layer", "Inner Layer"};

// On SeriesBoard each connection starts at U1 on net A and crosses R1, so its rows are one group
// named A, and turning series parts off leaves no row at all. Segment mode has no crossing rows: A
// and B become two groups with two colours. On the six-layer board, hiding TP1 also removes the
// "Layer3" column, since no other row has length there.
const FillCase kFillCases[] = {
    {"ConnectionsNameTheSeriesResistor", SeriesBoard, 1, 0, [](qeNetLength&) {}, kOuterInner,
     {"A|U1.1 >R1 >U2.1|0|280|0|280|0", "A|U1.1 >R1 >R2.1|0|280|0|280|0", "A|U1.1 >R1 >TP1.1|0|274.34|0|274.34|0"},
     {0, 0, 0}},
    {"PullPartsHidden", SeriesBoard, 1, 0, [](qeNetLength& e) { e.disablePullComponents = 1; }, kOuterInner,
     {"A|U1.1 >R1 >U2.1|0|280|0|280|0", "A|U1.1 >R1 >TP1.1|0|274.34|0|274.34|0"}, {0, 0}},
    {"SinglePinPartsHidden", SeriesBoard, 1, 0, [](qeNetLength& e) { e.disableSinglePinComponents = 1; }, kOuterInner,
     {"A|U1.1 >R1 >U2.1|0|280|0|280|0", "A|U1.1 >R1 >R2.1|0|280|0|280|0"}, {0, 0}},
    {"SeriesPartsOffHidesCrossingRows", SeriesBoard, 1, 0, [](qeNetLength& e) { e.includeSeriesComponents = 0; },
     kOuterInner, {}, {}},
    {"SegmentModeHasNoConnectionColumn", SeriesBoard, 3, 0, [](qeNetLength&) {},
     {"Net Name", "Vias", "Total Length", "Unrouted", "Outer Layer", "Inner Layer"},
     {"A|0|100|0|100|0", "B|0|374.34|0|374.34|0"}, {0, 1}},
    {"LayerOrderNamesTheBottomLayerByTheCount", SixLayerBoard, 1, 1, [](qeNetLength&) {},
     {"Net Name", "Connection", "Vias", "Total Length", "Unrouted", "Layer1", "Layer3", "Layer6"},
     {"N|U1.1 >U2.1|1|200|0|100||100", "N|U1.1 >TP1.1|1|200|0|100|100|"}, {0, 0}},
    {"LayerOfHiddenRowsGetsNoColumn", SixLayerBoard, 1, 1, [](qeNetLength& e) { e.disableSinglePinComponents = 1; },
     {"Net Name", "Connection", "Vias", "Total Length", "Unrouted", "Layer1", "Layer6"},
     {"N|U1.1 >U2.1|1|200|0|100|100"}, {0}},
};

// GoogleTest finds this by argument lookup and prints the case's name where it would otherwise
// dump the struct's bytes.
void PrintTo(const FillCase& c, std::ostream* out) { *out << c.name; }

// Adds the parameter to the shared fixture here, so the TEST_F tests can go on using
// NetLengthPageTest without one.
class NetLengthPageFill : public NetLengthPageTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(NetLengthPageFill, ColumnsRowsAndGroupColours) {
  const FillCase& c = GetParam();
  // Set before Run, whereas the case's options are set after it.
  engine.lengthOrder = c.lengthOrder;
  Run(c.build, c.mode);
  // The engine does not run again after this, so the hidden rows and columns must come from
  // Refresh reading the options over unchanged results.
  c.options(engine);
  page.Refresh(&board.board());
  EXPECT_EQ(Grid().ColumnTitle(0), "index");
  EXPECT_EQ(Grid().ColumnWidth(0), 0);
  EXPECT_EQ(Titles(), c.titles);
  EXPECT_EQ(Rows(), c.rows);
  const std::vector<int64_t> colours = Colours();
  // Stops here on a different row count, as the loop uses one index for both lists.
  ASSERT_EQ(colours.size(), c.groups.size());
  for (size_t i = 0; i < colours.size(); ++i) {
    EXPECT_EQ(colours[i], c.groups[i] % 2 == 0 ? D::kFirstGroupColour : D::kSecondGroupColour) << "row " << i;
    if (i > 0) {
      // The check by parity would still pass if both colour constants were equal. Comparing
      // neighbours catches that: groups {0, 1} must really differ in colour.
      EXPECT_EQ(colours[i] == colours[i - 1], c.groups[i] == c.groups[i - 1]) << "row " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Boards, NetLengthPageFill, ::testing::ValuesIn(kFillCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NetLengthPageTest, RefreshWithoutBoardOrResultsEmptiesTheGrid) {
  Run(SeriesBoard);
  ASSERT_FALSE(Grid().DisplayRows().empty());
  engine.Clear();
  page.Refresh(nullptr);
  EXPECT_TRUE(Grid().DisplayRows().empty());
  // With an engine but no results the columns remain; below, without an engine, even the index
  // column goes.
  EXPECT_EQ(Titles(), kOuterInner);
  page.SetEngine(nullptr);
  page.Refresh(nullptr);
  EXPECT_EQ(Grid().ColumnCount(), 0);
}

TEST(NetLengthPageFormat, LengthsPrintWithoutTheLocale) {
  // "%g" as the C locale prints it, whatever the desktop's locale says.
  NetLengthBoard b;
  Ic(b, "U1", "G", 0, 0);
  Ic(b, "U2", "G", 1234567, 0);
  // The extra point at 0.5 makes two segments, 0.5 and 1234566.5, whose sum is the 1234567 checked
  // below.
  b.Track("G", 1, {{0, 0}, {0.5, 0}, {1234567, 0}});
  b.Derive();
  b.Select(b.Net("G"));
  qeNetLength engine;
  engine.SetBoard(&b.board());
  engine.Run();
  const auto items = AllItems(engine);
  ASSERT_EQ(items.size(), 1u);
  const stNetLengthItemLengths lengths = D::MeasureItem(*items[0]);
  EXPECT_DOUBLE_EQ(lengths.Total(), 1234567);
  // This test does not use the page fixture, so it prepares the UI kit and its thread itself and
  // resets the kit again at the end.
  plat::ui::ResetKit();
  plat::SetUiThread();
  D page;
  page.SetEngine(&engine);
  auto parent = std::make_unique<plat::ui::Widget>("Pane", nullptr);
  ASSERT_TRUE(page.CreateAsChild(parent.get()));
  page.Refresh(&b.board());
  const int32_t row = page.GetGrid()->DisplayRows().at(0);
  // Column 4 is Total Length, after index, Net Name, Connection and Vias. Six significant digits
  // turn 1234567 into 1.23457e+06.
  EXPECT_EQ(page.GetGrid()->Cell(row, 4)->text, "1.23457e+06");
  page.EndDialog(0);
  engine.Clear();
  plat::ui::ResetKit();
}

// ---------------------------------------------------------------- selection

TEST_F(NetLengthPageTest, ClickedRowsSelectTheirObjectsAndCtrlASelectsAll) {
  Run(SeriesBoard);
  ShowInView();
  ASSERT_EQ(Grid().DisplayRows().size(), 3u);
  Grid().SetFocus();
  // One row: its segments, pins and vias.
  Click(0);
  const int32_t first = SelectedCount();
  EXPECT_GT(first, 0);
  // A Shift range over rows 0..1 and a Ctrl row 2: all three rows' objects.
  Click(1, plat::ui::kModShift);
  // Row 1 shares U1, R1 and the first stretch of B with row 0 but ends at R2, so its own branch
  // and pin must raise the count.
  const int32_t two = SelectedCount();
  EXPECT_GT(two, first);
  Click(2, plat::ui::kModControl);
  const int32_t three = SelectedCount();
  EXPECT_GT(three, two);
  // Ctrl+A over the grid: every row, as many objects as the three rows.
  board.board().GetSelectionManager().ClearSelection();
  // The board's selection was emptied just before, so the count checked at the end has to come
  // from this key press.
  for (InputEvent::Kind kind : {InputEvent::Kind::KeyDown, InputEvent::Kind::KeyUp}) {
    InputEvent e;
    e.kind = kind;
    e.key = 'A';
    e.modifiers = plat::ui::kModControl;
    plat::ui::DeliverInput(Grid().Handle(), e);
  }
  ASSERT_EQ(Grid().SelectionRanges().size(), 1u);
  // Rows count from 0, so 2 is the last of the three.
  EXPECT_EQ(Grid().SelectionRanges()[0].bottom, 2);
  EXPECT_EQ(SelectedCount(), three);
}

TEST_F(NetLengthPageTest, RightClickSelectsThenShowsTheMenu) {
  Run(SeriesBoard);
  ShowInView();
  // Dismissed: the rows and the view's current review let go.
  auto* review = reinterpret_cast<qePcbReview*>(0x10);
  // Any non-null value will do: the check for null further down then shows that dismissing the
  // menu cleared it.
  view->m_currentReview = review;
  // The answer is queued before the click, because the menu opens and closes while the event is
  // being delivered. Here 0 means that nothing was chosen.
  plat::ui::ScriptAnswer(plat::ui::ModalKind::Popup, 0);
  Mouse(InputEvent::Kind::ButtonDown, InputEvent::Button::Right, 1);
  EXPECT_GT(SelectedCount(), 0) << "the row's objects were selected before the menu";
  ASSERT_FALSE(plat::ui::ModalHistory().empty());
  EXPECT_EQ(plat::ui::ModalHistory().back().kind, plat::ui::ModalKind::Popup);
  EXPECT_TRUE(Grid().SelectionRanges().empty());
  EXPECT_EQ(view->m_currentReview, nullptr);

  // Properties... and Fit Selected from the menu.
  plat::ui::ScriptAnswer(plat::ui::ModalKind::Popup, D::ID_PROPERTIES);
  Mouse(InputEvent::Kind::ButtonDown, InputEvent::Button::Right, 0);
  EXPECT_EQ(host.calls.back(), "properties");
  // Unlike a dismissed menu, a chosen command leaves the rows selected.
  EXPECT_FALSE(Grid().SelectionRanges().empty());
  plat::ui::ScriptAnswer(plat::ui::ModalKind::Popup, D::ID_FIT);
  Mouse(InputEvent::Kind::ButtonDown, InputEvent::Button::Right, 0);
  // The host started with 0, so the command switched the option on, and the page's own check box
  // must follow.
  EXPECT_EQ(host.fit, 1);
  EXPECT_EQ(plat::ui::TestDriver(page).Find(D::IDC_FIT)->Prop("check"), "1");
}

TEST_F(NetLengthPageTest, SwitchesRunTheReportThroughTheHost) {
  Run(SeriesBoard);
  plat::ui::TestDriver driver(page);
  driver.Pick(D::IDC_MODE, 1);
  EXPECT_EQ(engine.mode, qeNetLength::MODE_SEGMENT);
  driver.Press(D::IDC_REALTIME);  // cleared: no run
  EXPECT_EQ(engine.realTime, 0);
  driver.Pick(D::IDC_MODE, 0);
  // The new mode reaches the engine even while real time is off.
  EXPECT_EQ(engine.mode, qeNetLength::MODE_CONNECTION);
  driver.Press(D::IDC_REALTIME);
  EXPECT_EQ(engine.realTime, 1);
  driver.Press(D::IDC_REFRESH);
  driver.Press(D::IDC_PREFERENCE);
  // Six actions leave four calls, so two of them, clearing real time among them, must not reach
  // the host.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"run", "run", "run", "preferences"}));
}

// ------------------------------------------------------------ Save and Copy

std::string ReadBytes(const std::string& path) {
  // Binary mode keeps line ends as they are in the file. A file that cannot be opened yields an
  // empty string, not an error.
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(NetLengthPageTest, SavedReportMatchesTheGoldenFileWithoutTheIndexColumn) {
  Run(SeriesBoard);
  const std::string folder = (std::filesystem::temp_directory_path() / "norvane_net_length_report").string();
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  ::setenv("XDG_DOCUMENTS_DIR", folder.c_str(), 1);
  // The name is given without an extension, yet the file is expected as report.txt, so ".txt" has
  // to be added on the way.
  plat::ui::ScriptAnswer(plat::ui::ModalKind::File, plat::ui::kIdOk, folder + "/report");
  plat::ui::TestDriver(page).Press(D::IDC_SAVE);
  ::unsetenv("XDG_DOCUMENTS_DIR");
  const std::string golden = ReadBytes(std::string(NORVANE_TEST_DATA) + "/net_length_report.txt");
  // A missing golden file reads as empty and would equal a report that was never written, so this
  // is ruled out first.
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(ReadBytes(folder + "/report.txt"), golden);
  ASSERT_FALSE(host.calls.empty());
  EXPECT_EQ(host.calls.back(), "Complete save file.\n" + folder + "/report.txt");

  // Copy: the same columns, the hidden index never among them.
  plat::ui::TestDriver(page).Press(D::IDC_COPY);
  std::string copied;
  ASSERT_TRUE(plat::Clipboard::Instance().GetData(plat::kClipText, copied));
  // Cuts the text at its first NUL, in case the clipboard data includes the terminator.
  copied = copied.c_str();
  // rfind with position 0 can match at the very start and nowhere else, which makes it a prefix
  // test.
  EXPECT_EQ(copied.rfind("Net Name\t", 0), std::string::npos) << "the copy holds rows only";
  EXPECT_EQ(copied.rfind("A\tU1.1 >R1 >U2.1\t0\t280", 0), 0u) << copied;

  // Two separate ranges: nothing copied.
  Grid().ClearSelection();
  Grid().SetCurrent(Grid().DisplayRows()[0], 1);
  Grid().AddSelectionRange({1, 0, 3, 0});
  Grid().AddSelectionRange({1, 2, 3, 2});
  // The sequence number is compared rather than the text, since copying the same text again would
  // leave the text unchanged.
  const uint64_t before = plat::Clipboard::Instance().Sequence();
  page.CopyToClipboard();
  EXPECT_EQ(plat::Clipboard::Instance().Sequence(), before);
  std::filesystem::remove_all(folder);
}

TEST_F(NetLengthPageTest, LayerOrderReportMatchesItsGoldenFile) {
  engine.lengthOrder = 1;
  Run(SixLayerBoard);
  const std::string path = (std::filesystem::temp_directory_path() / "norvane_net_length_layers.txt").string();
  ASSERT_TRUE(page.WriteReport(path));
  const std::string written = ReadBytes(path);
  std::filesystem::remove(path);
  EXPECT_EQ(written, ReadBytes(std::string(NORVANE_TEST_DATA) + "/net_length_report_layers.txt"));
}

TEST_F(NetLengthPageTest, UnwritableReportIsReported) {
  Run(SeriesBoard);
  const std::string folder = (std::filesystem::temp_directory_path() / "norvane_net_length_taken").string();
  std::filesystem::remove_all(folder);
  // A folder already has the report's name, so opening it as a file for writing fails whatever
  // rights the test runs with.
  std::filesystem::create_directories(folder + "/taken.txt");
  MsgCapture capture;
  plat::ui::ScriptAnswer(plat::ui::ModalKind::File, plat::ui::kIdOk, folder + "/taken.txt");
  page.OnBtnSave();
  EXPECT_TRUE(capture.Contains("Writing " + folder + "/taken.txt failed."));
  EXPECT_TRUE(host.calls.empty()) << "no saved-file message for a failed save";
  std::filesystem::remove_all(folder);
}

// ------------------------------------------------------ preference dialog

class NetLengthPreferenceTest : public plat::ui::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The engine is set before the dialog is created, since the first test reads the engine's
    // values from the edits without calling LoadFromEngine.
    dialog.SetHost(&host);
    dialog.SetEngine(&engine);
    ASSERT_TRUE(dialog.Create());
    dialog.Window()->Show(true);
  }
  void TearDown() override {
    dialog.EndDialog(0);
    UiTest::TearDown();
  }
  bool Shown() const { return dialog.Window()->Visible(); }
  void Show() {
    // OK and Cancel hide the dialog without destroying it, so its controls keep abandoned changes
    // until they are loaded again.
    dialog.LoadFromEngine();
    dialog.Window()->Show(true);
  }
  // Drags with the middle button along y = 50 and returns how many of the events the dialog took
  // for itself.
  int32_t Swipe(int32_t from, int32_t to) {
    int32_t answer = 0;
    auto send = [&](InputEvent::Kind kind, InputEvent::Button button, int32_t x) {
      InputEvent e;
      e.kind = kind;
      e.button = button;
      e.x = x;
      e.y = 50;
      answer += dialog.PreTranslate(e) ? 1 : 0;
    };
    send(InputEvent::Kind::ButtonDown, InputEvent::Button::Middle, from);
    // The distance must be a multiple of 20, or x would step past `to` and the loop would not end
    // there. From 210 to 10 it sends ten moves, at 210 down to 30, and the button is released at
    // 10.
    for (int32_t x = from; x != to; x += from < to ? 20 : -20)  // steps of 20 that meet `to`
      send(InputEvent::Kind::MouseMove, InputEvent::Button::None, x);
    send(InputEvent::Kind::ButtonUp, InputEvent::Button::Middle, to);
    return answer;
  }

  qeNetLength engine;
  PageHost host;
  P dialog;
};

TEST_F(NetLengthPreferenceTest, OkStoresAndRunsCancelKeepsTheEngine) {
  plat::ui::TestDriver driver(dialog);
  EXPECT_EQ(driver.Text(P::IDC_ER), "4.2");
  EXPECT_EQ(driver.Text(P::IDC_VIS), "0.024");
  // OK without a change still runs the report.
  driver.Press(plat::ui::kIdOk);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"run"}));
  EXPECT_FALSE(Shown());

  // Cancel after a change: the engine keeps its value and the next showing
  // shows it again.
  Show();
  driver.Press(P::IDC_PULL);
  driver.Pick(P::IDC_ORDER, 1);
  driver.Press(plat::ui::kIdCancel);
  EXPECT_FALSE(Shown());
  EXPECT_EQ(engine.disablePullComponents, 0);
  EXPECT_EQ(engine.lengthOrder, 0);
  Show();
  EXPECT_EQ(driver.Find(P::IDC_PULL)->Prop("check"), "0");
  // Still the one run from the first OK: Cancel adds none.
  EXPECT_EQ(host.calls.size(), 1u);

  // OK stores every option.
  driver.Press(P::IDC_PULL);
  driver.Press(P::IDC_SINGLE_PIN);
  // Series parts are included by default, so this press clears the option while the two before it
  // set theirs.
  driver.Press(P::IDC_SERIES);
  driver.Pick(P::IDC_ORDER, 1);
  driver.Key(plat::ui::kKeyReturn);
  EXPECT_EQ(engine.disablePullComponents, 1);
  EXPECT_EQ(engine.disableSinglePinComponents, 1);
  EXPECT_EQ(engine.includeSeriesComponents, 0);
  EXPECT_EQ(engine.lengthOrder, 1);
  EXPECT_EQ(host.calls.size(), 2u);
}

TEST_F(NetLengthPreferenceTest, PropagationDelayCannotBeChangedAndItsEditsStayDisabled) {
  plat::ui::TestDriver driver(dialog);
  EXPECT_FALSE(driver.Enabled(P::IDC_DELAY));
  // Press reports false when the control is disabled and the press had no effect.
  EXPECT_FALSE(driver.Press(P::IDC_DELAY));
  EXPECT_FALSE(driver.Enabled(P::IDC_ER));
  EXPECT_FALSE(driver.Enabled(P::IDC_VIS));
  // A stored option shows ticked with its edits open, and still cannot be
  // changed by the user.
  engine.propagationDelay = 1;
  Show();
  EXPECT_FALSE(driver.Enabled(P::IDC_DELAY));
  EXPECT_TRUE(driver.Enabled(P::IDC_ER));
}

TEST(NetLengthPreferenceNumbers, TextsThatAreNoNumberKeepTheStoredValue) {
  struct Case {
    const char* text;
    bool read;
    double value;
  };
  const Case cases[] = {{"4.5", true, 4.5},   {" 3 ", true, 3},   {"", true, 0},      {"1e-3", true, 0.001},
                        {"+2", true, 2},      {"-1.5", true, -1.5}, {"abc", false, 7}, {"4,2", false, 7},
                        {"4.2x", false, 7},   {"--1", false, 7},  {"nan(", false, 7}};
  for (const Case& c : cases) {
    // 7 marks an untouched value: no readable text in the table gives 7, so finding it proves that
    // a refused text wrote nothing. Empty text is not refused but reads as 0, and "4.2x" is
    // refused as a whole, not read up to the x.
    double value = 7;
    EXPECT_EQ(P::ReadNumber(c.text, value), c.read) << c.text;
    EXPECT_DOUBLE_EQ(value, c.value) << c.text;
  }
}

TEST_F(NetLengthPreferenceTest, RefusedNumbersAreShownAgainAsStored) {
  // The edits open only with this option stored, and the test needs to type into them.
  engine.propagationDelay = 1;
  Show();
  plat::ui::TestDriver driver(dialog);
  driver.Type(P::IDC_ER, "abc");
  driver.Type(P::IDC_VIS, "0.5");
  driver.Press(plat::ui::kIdOk);
  EXPECT_DOUBLE_EQ(engine.dielectricConstant, 4.2);
  // Each field stands alone: the refused one keeps 4.2 while the other is stored by the same OK.
  EXPECT_DOUBLE_EQ(engine.visDelay, 0.5);
  Show();
  EXPECT_EQ(driver.Text(P::IDC_ER), "4.2");
}

TEST_F(NetLengthPreferenceTest, StrokesSixAndSevenAreOkAndCancel) {
  // Set before the first swipe; the dialog gets these settings through the host.
  host.settings.SetKeyValue(qeEnvironmentINI::MDRAG, qeEnvironmentINI::KIND_PCB, 1);
  plat::ui::TestDriver driver(dialog);
  // A pending change is needed to tell the strokes apart: Cancel must drop it, OK must store it.
  driver.Press(P::IDC_PULL);
  Swipe(210, 10);  // right to left: Cancel
  EXPECT_FALSE(Shown());
  EXPECT_EQ(engine.disablePullComponents, 0);
  EXPECT_TRUE(host.calls.empty());
  Show();
  driver.Press(P::IDC_PULL);
  Swipe(10, 210);  // left to right: OK
  EXPECT_FALSE(Shown());
  EXPECT_EQ(engine.disablePullComponents, 1);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"run"}));
}

}  // namespace
}  // namespace qeTest
