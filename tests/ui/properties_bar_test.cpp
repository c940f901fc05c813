// The properties pane: every object's sheet against golden text, the
// selection counts, the number text, the names column and the edits a
// user makes in the list.
#include "ui/qePropertiesBar.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "fonts/qeFontTextStroker.h"
#include "model/sch_fixtures.h"
#include "model/qeContainerQuad.h"
#include "platform/ui/dialog.h"
#include "platform/ui/driver.h"
#include "support/test_paths.h"
#include "ui/dialog_fixture.h"
#include "ui/properties_fixtures.h"

namespace {

using namespace qeLibrary;
using namespace qeTest;

constexpr int32_t kList = qePropertiesBar::IDC_LIST;

// The golden text of a sheet; QE_UPDATE_GOLDEN=1 writes it instead.
std::string Golden(const std::string& name, const std::string& actual) {
  // A file that cannot be opened reads as an empty string, so a new case without its text fails
  // the comparison instead of passing unnoticed.
  const std::string path = std::string(NORVANE_SOURCE_DIR) + "/tests/ui/data/properties/" + name + ".txt";
  // The temporary stream is flushed and closed at the end of this statement, before the same path
  // is opened for reading. An update run therefore compares the sheet with what it has just
  // written. Binary mode on both sides keeps line ends identical on every platform.
  if (std::getenv("QE_UPDATE_GOLDEN")) std::ofstream(path, std::ios::binary) << actual;
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Row ids start at 1, which leaves 0 free to mean that no row has this name; the tests rely on
// that to prove a row is absent. With duplicate names the first row wins.
int32_t RowNamed(const plat::ui::PropertyList& list, const std::string& name) {
  for (int32_t id = 1; id <= list.Count(); ++id)
    if (list.Name(id) == name) return id;
  return 0;
}

class PropertiesBarTest : public KitDialogTest {
 protected:
  void SetUp() override {
    KitDialogTest::SetUp();
    qeRegisterFontTextStroker();  // labels get strokes and boxes, as in the program
    pane = std::make_unique<qePropertiesBar>(dialog.get());
    ASSERT_EQ(pane->OnCreate(), 0);
    pane->SetRect({0, 0, 300, 600});
    pane->SetMainFrame(&frame);
  }
  // The pane is released first because it was built on the dialog and holds on to the frame, whose
  // active view points at the view released next.
  void TearDown() override {
    pane.reset();
    view.reset();
    KitDialogTest::TearDown();
  }
  // The board fixture in the frame's active view.
  void LoadBoard() {
    // BuiltView runs the callback on the new board, which is where the pointers in o get filled. A
    // test that skips LoadBoard must not use o.
    view = BuiltView(frame, [this](qeLibBoard& board) { BuildBoard(board, o); });
    frame.view = view.get();
    // An ASSERT leaves only this function, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to
    // stop as well.
    ASSERT_TRUE(view->GetBoardPtr());
  }
  plat::ui::PropertyList& List() { return *pane->GetList(); }
  std::string Sheet(const qeObjCad* object) {
    pane->ShowObject(object);
    return DumpList(List());
  }

  RecordingFrame frame;
  std::unique_ptr<qePCBView> view;
  std::unique_ptr<qePropertiesBar> pane;
  stBoardObjects o;
};

TEST_F(PropertiesBarTest, BoardSheetsMatchTheirGoldenText) {
  ASSERT_NO_FATAL_FAILURE(LoadBoard());
  // Each name doubles as the trace text and the name of the golden file, so a new row here needs a
  // text file of the same name.
  const struct {
    const char* name;
    const qeObjCad* object;
  } cases[] = {
      {"segment", o.segment},         {"thin_bottom_segment", o.thinSegment}, {"guide", o.guide},
      {"via", o.via},                 {"via_without_padstack", o.bareVia},    {"fill", o.fill},
      {"pin", o.pin},                 {"net", o.net},                         {"label", o.label},
      {"component", o.component},     {"unplaced_component", o.unplaced},     {"dimension", o.dimension},
      {"review_dimension", o.reviewDimension},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.object);
    const std::string sheet = Sheet(c.object);
    EXPECT_EQ(sheet, Golden(c.name, sheet));
  }
  // Objects without a sheet leave the pane empty.
  for (const qeObjCad* empty : {static_cast<const qeObjCad*>(o.incomplete), static_cast<const qeObjCad*>(o.shape),
                                static_cast<const qeObjCad*>(view->GetBoardPtr()), static_cast<const qeObjCad*>(nullptr)}) {
    // The segment fills the list first. Otherwise an empty list would not show that the next call
    // cleared anything.
    pane->ShowObject(o.segment);
    EXPECT_GT(List().Count(), 0);
    pane->ShowObject(empty);
    EXPECT_EQ(List().Count(), 0);
    EXPECT_EQ(List().GroupCount(), 0);
  }
}

TEST_F(PropertiesBarTest, WithoutAViewLayersAreShownAsStored) {
  // Both managers are declared before the board because locals are destroyed in reverse order and
  // the board keeps pointers to them until it goes.
  qeMgrLayer layers;
  for (int32_t id : {1, 2, 4094}) AddLayer(layers, id);
  qeMgrPcbLib library;
  qeLibBoard board;
  board.SetLayerManager(&layers);
  board.SetLibraryManager(&library);
  qeLibPad* pad = MakePad("Round", QE_SHAPE_CIRCLE, 1, 1);
  library.AddPad(pad);
  qeLibStack* stack = MakeStack("V", pad, {1, 4094});
  // Span index 0 below picks this one buildup, whose ends 1 and 4094 come out unchanged as "1 -
  // 4094". The width of 1 matches the 1 by 1 pad.
  stack->AddBuildup(1, 4094);
  library.AddStack(stack);
  auto* via = static_cast<qeInstVia*>(stack->CreateInstance(0, 0, 0, false, false));
  via->SetSpanIndex(0);
  board.AddChild(via);
  auto* segment = NewBoardSegment(new qeNetSeg(), "N", 4094, 0, 0, 1, 0, 0.1);
  board.AddChild(segment);

  pane->ShowObject(via);
  EXPECT_EQ(List().Value(RowNamed(List(), "Layer")), "1 - 4094");
  EXPECT_EQ(List().Value(RowNamed(List(), "Width")), "1");
  pane->ShowObject(segment);
  EXPECT_EQ(List().Value(RowNamed(List(), "Layer")), "4094") << "no view, no renumbering";
}

TEST_F(PropertiesBarTest, SchematicSheetsMatchTheirGoldenText) {
  std::unique_ptr<qeSchematic> sch(NewSchematic(2));
  qeSchSheet* first = sch->GetSheets().GetAt(0);
  qeSchInst* r1 = first->GetInstances().GetAt(0);
  qeSchInst* r2 = first->GetInstances().GetAt(1);
  r1->refDes = "U1";
  r2->refDes = "U2";
  r2->GetPins().GetAt(1)->netName = "";  // listed as $NONE
  r2->GetPins().GetAt(0)->pinName = "5";
  r2->GetPins().GetAt(0)->firstText = "OUT";
  r2->GetPins().GetAt(0)->thirdText = "Output";
  qeSchSameNet* mid = first->GetSameNets().GetAt(0);
  // The steps below take nets and pins by position, so a change in the fixture's order should stop
  // the test here rather than show up as a confusing text difference.
  ASSERT_EQ(std::string(static_cast<const char*>(mid->GetName())), "MID");
  qeSchNet* net = mid->GetNets().GetAt(0);
  ASSERT_GE(net->GetPinCount(), 2);
  // A second net of the entire net sharing U2's pin 5 with the first.
  auto* twin = new qeSchNet();
  twin->name = "MID";
  twin->AddMember(r2->GetPins().GetAt(0));
  twin->AddMember(r1->GetPins().GetAt(0));
  mid->AddNet(twin);

  auto* label = NewLabel("NOTE", "check", 1, 2);
  // Justification is stored as numbers: 32 and 2 give the middle centre case, while zeros in both
  // fields of the second label give lower left.
  label->vJustify = 32;
  label->hJustify = 2;
  label->charHeight = 2.5;
  label->angle = 90;
  first->AddItem(label);
  auto* plain = NewLabel("NOTE2", "plain", 1, 2);
  plain->vJustify = 0;
  plain->hJustify = 0;
  first->AddItem(plain);
  const qeSchShape* shape = first->GetShapes().GetAt(0);
  // This box is never added to a sheet, so it covers a shape without a parent and the test itself
  // has to delete it at the end.
  auto* loose = NewBox(0, 0, 1, 1);

  const struct {
    const char* name;
    const qeObjCad* object;
  } cases[] = {
      {"sch_symbol", r2},          {"sch_pin", r2->GetPins().GetAt(0)},
      {"sch_label_middle_center", label},  {"sch_label_lower_left", plain},
      {"sch_net", net},            {"sch_entire_net", mid},
      {"sch_segment", net->GetSegments().GetAt(0)}, {"sch_shape", shape},
      {"sch_shape_outside_sheet", loose},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.object);
    const std::string sheet = Sheet(c.object);
    EXPECT_EQ(sheet, Golden(c.name, sheet));
  }
  // A pin whose symbol has no reference drops out of the net's list.
  r1->refDes = "";
  // The net is shown again to rebuild the rows after the change. Both spellings an empty reference
  // could leave behind are ruled out, ".1" with the dot and "1" without it. U2.5 remains, made of
  // the reference and the pin name set above.
  pane->ShowObject(net);
  EXPECT_EQ(RowNamed(List(), ".1"), 0);
  EXPECT_EQ(RowNamed(List(), "1"), 0);
  EXPECT_NE(RowNamed(List(), "U2.5"), 0);
  delete loose;
}

// A Gerber board: four conductor layers, aperture D10 (circle) and D11
// (rectangle 1.2 x 0.8) on layer 4094.
void BuildGerber(qeLibBoard& board, std::vector<qeCadPcb*>& objects) {
  board.SetDesignKind(0x4000000);
  qeMgrLayer& layers = *board.GetLayerManager();
  for (int32_t id : {1, 2, 3, 4094}) AddLayer(layers, id);
  auto* circle = new qeGbrAperture();
  circle->dcode = 10;
  circle->kind = qeGbrAperture::KIND_CIRCLE;
  circle->sizeX = circle->sizeY = 1;
  // Both apertures are registered under layer 4094 only, so an object's layer matters as well as
  // its aperture number.
  layers.AddAperture(4094, circle);
  auto* rect = new qeGbrAperture();
  rect->dcode = 11;
  rect->kind = qeGbrAperture::KIND_RECTANGLE;
  rect->sizeX = 1.2;
  rect->sizeY = 0.8;
  layers.AddAperture(4094, rect);

  auto* line = new qeGbrLine();
  line->SetLayer(4094);
  line->SetApertureNumber(10);
  line->start = qePoint(1, 2);
  line->end = qePoint(3.5, 2);
  // Number 99 matches neither D10 nor D11, which exercises a failed aperture lookup.
  auto* unknown = new qeGbrLine();
  unknown->SetLayer(4094);
  unknown->SetApertureNumber(99);
  unknown->start = qePoint(0, 0);
  unknown->end = qePoint(1, 0);
  // This track names aperture 10 from layer 1, although the aperture was registered under 4094.
  // Its filled flag of 0 is what separates it from the region below: the same outline counts as a
  // line here and as a polygon there.
  auto* track = new qeGbrPolygon();
  track->SetLayer(1);
  track->SetApertureNumber(10);
  track->filled = 0;
  track->SetOutline(NewOutline({{0, 0}, {5, 0}, {5, 5}}));
  auto* region = new qeGbrPolygon();
  region->SetLayer(1);
  region->filled = 1;
  region->SetOutline(NewOutline({{0, 0}, {5, 0}, {5, 5}}));
  // Flashes refer to their aperture by pointer, not by number, and their outline has a single
  // vertex. The last one gets neither aperture nor outline.
  auto* round = new qeGbrShape();
  round->SetLayer(4094);
  round->SetAperture(circle);
  round->SetOutline(NewOutline({{7, 8, 0, 0.5}}));
  auto* square = new qeGbrShape();
  square->SetLayer(4094);
  square->SetAperture(rect);
  square->SetOutline(NewOutline({{-2, 3}}));
  auto* bare = new qeGbrShape();
  bare->SetLayer(2);
  // The order of this list is a contract: the golden test pairs it with its names by index, and
  // the count test picks objects 0, 2, 3 and 4. Append new objects at the end and extend the
  // names.
  for (qeCadPcb* object : std::initializer_list<qeCadPcb*>{line, unknown, track, region, round, square, bare}) {
    board.AddChild(object);
    objects.push_back(object);
  }
}

TEST_F(PropertiesBarTest, GerberSheetsMatchTheirGoldenText) {
  std::vector<qeCadPcb*> objects;
  view = BuiltView(frame, [&](qeLibBoard& board) { BuildGerber(board, objects); });
  frame.view = view.get();
  // The loop below indexes names by object, so the two lengths must agree before it starts.
  ASSERT_EQ(objects.size(), 7u);
  const char* names[] = {"gbr_line",         "gbr_line_unknown_aperture", "gbr_track_polygon", "gbr_region",
                         "gbr_circle_flash", "gbr_rectangle_flash",       "gbr_flash_without_aperture"};
  for (size_t i = 0; i < objects.size(); ++i) {
    SCOPED_TRACE(names[i]);
    const std::string sheet = Sheet(objects[i]);
    EXPECT_EQ(sheet, Golden(names[i], sheet));
  }
  // Without a layer manager the bottom layer's count is -1, shown unsigned.
  view->GetBoardPtr()->SetLayerManager(nullptr);
  pane->ShowObject(objects[0]);
  EXPECT_EQ(List().Value(RowNamed(List(), "Layer")), "4294967295");
  EXPECT_EQ(RowNamed(List(), "D Code"), 0) << "no board apertures without layers";
}

// Only rows of the first group are collected. Looking up a name that is not there through
// operator[] yields an empty string, so a lost row fails as a mismatch, but the lookup also
// inserts the name.
std::map<std::string, std::string> Counts(const plat::ui::PropertyList& list) {
  std::map<std::string, std::string> out;
  for (int32_t id = 1; id <= list.Count(); ++id)
    if (list.GroupOf(id) == 0) out[list.Name(id)] = list.Value(id);
  return out;
}

TEST_F(PropertiesBarTest, SelectionsOfSeveralObjectsAreCountedByKind) {
  ASSERT_NO_FATAL_FAILURE(LoadBoard());
  qeCadNet second;
  qeNetSegGuide g1, g2;
  std::vector<const qeObjCad*> selection = {o.net, &second, o.guide, &g1, &g2};
  pane->ShowSelection(&selection);
  ASSERT_EQ(List().GroupName(0), "Object Count");
  auto counts = Counts(List());
  // Five objects are selected, two nets and three guides, yet the total is 2: guides have their
  // own row and are not added in.
  EXPECT_EQ(counts["Total"], "2");
  EXPECT_EQ(counts["Nets"], "2");
  EXPECT_EQ(counts["Guide"], "3");
  EXPECT_EQ(counts["Segments"], "0") << "rows of no object still show";
  const std::string board = DumpList(List());
  EXPECT_EQ(board, Golden("count_board", board));

  // One object: its sheet, no count.
  selection = {o.label};
  pane->ShowSelection(&selection);
  EXPECT_EQ(List().GroupName(0), "Properties");
  // None, or no active view: nothing.
  selection.clear();
  pane->ShowSelection(&selection);
  EXPECT_EQ(List().Count(), 0);
  frame.view = nullptr;
  selection = {o.net, &second};
  pane->ShowSelection(&selection);
  EXPECT_EQ(List().Count(), 0);
}

TEST_F(PropertiesBarTest, AGerberSelectionCountsStrokedPolygonsAsLines) {
  std::vector<qeCadPcb*> objects;
  view = BuiltView(frame, [&](qeLibBoard& board) { BuildGerber(board, objects); });
  frame.view = view.get();
  // Line, stroked polygon, closed polygon, flash (and a board net, which a
  // Gerber count leaves out).
  qeCadNet net;
  std::vector<const qeObjCad*> selection = {objects[0], objects[2], objects[3], objects[4], &net};
  pane->ShowSelection(&selection);
  auto counts = Counts(List());
  // The size is checked before the lookups, since operator[] on an absent name would add an entry
  // and change it.
  EXPECT_EQ(counts.size(), 4u);
  // Of the five objects the net is left out, which gives 4: the line and the stroked polygon make
  // two lines, then one closed polygon and one flash.
  EXPECT_EQ(counts["Total"], "4");
  EXPECT_EQ(counts["Shape"], "1");
  EXPECT_EQ(counts["Line"], "2");
  EXPECT_EQ(counts["Polygon"], "1");
}

TEST(FormatNumber, TrimsZerosAndIgnoresTheLocale) {
  // Trailing zeros go, but those of 10 and 100 stay. 1234567.125 keeps all its digits, while 1e-7
  // is too small for the decimals kept and becomes "0"; its negative keeps the sign as "-0".
  const struct {
    double value;
    const char* text;
  } cases[] = {{2.0, "2"},    {0.5, "0.5"},   {10.0, "10"}, {-0.25, "-0.25"},  {1e-7, "0"},
               {-1e-7, "-0"}, {12.5, "12.5"}, {100.0, "100"}, {1234567.125, "1234567.125"}};
  const char* before = std::setlocale(LC_ALL, nullptr);
  // The name is copied because a later setlocale call may overwrite the storage behind the
  // returned pointer.
  const std::string saved = before ? before : "C";
  // German writes a decimal comma, so formatting that followed the locale would give "0,5" here.
  for (const char* locale : {"C", "de_DE.UTF-8"}) {
    const bool set = std::setlocale(LC_ALL, locale) != nullptr;
    if (!set) {
      // A non-fatal failure is used so that the loop goes on and the saved locale is still
      // restored at the end.
      ADD_FAILURE() << locale << " is not installed";
      continue;
    }
    for (const auto& c : cases) {
      EXPECT_EQ(qeFormatNumber(c.value), c.text) << c.value << " under " << locale;
      qeString text;
      qeFormatNumber(c.value, text);
      EXPECT_STREQ(static_cast<const char*>(text), c.text);
    }
  }
  std::setlocale(LC_ALL, saved.c_str());
}

TEST_F(PropertiesBarTest, TheNamesColumnKeepsThirtyFivePercent) {
  // The share is cut down to whole pixels, not rounded: 401 gives 140.35 and 140, and 293 gives
  // 102.55 and 102, where rounding would give 103.
  for (const auto& [width, names] : std::vector<std::pair<int32_t, int32_t>>{{400, 140}, {401, 140}, {293, 102}}) {
    pane->SetRect({0, 0, width, 500});
    EXPECT_EQ(List().NameWidth(), names) << width;
    EXPECT_EQ(List().Rect().right - List().Rect().left, width);
  }
  EXPECT_TRUE(List().SearchEnabled());
}

class PropertyEdits : public PropertiesBarTest {
 protected:
  void SetUp() override {
    PropertiesBarTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(LoadBoard());
  }
  // The board's selection and the pane are set separately. The pane is given the object only when
  // there is exactly one; with more, it keeps showing what it had.
  void Select(std::initializer_list<qeObjCad*> objects) {
    qeMgrObjCad& selection = view->GetBoardPtr()->GetSelectionManager();
    selection.ClearSelection();
    for (qeObjCad* object : objects) selection.SetObjectMode(object, true, 1);
    if (objects.size() == 1) pane->ShowObject(*objects.begin());
  }
  // The row is looked up by name on each edit, so no id is kept across a rebuilt list. The result
  // tells whether the list took the text, not whether the model changed.
  bool Edit(const std::string& row, const std::string& value) {
    return plat::ui::TestDriver(pane.get()).EditProperty(kList, RowNamed(List(), row), value);
  }
  std::string Shown(const std::string& row) { return List().Value(RowNamed(List(), row)); }
};

TEST_F(PropertyEdits, ALabelsRotationIsStoredShownAndRestroked) {
  Select({o.label});
  // The flag is cleared and the log size noted first, so that what is seen afterwards can only
  // come from the edit.
  view->m_relayer = false;
  const size_t invalid = view->InvalidLog().size();
  const qeRect before = o.label->GetBoundBox();
  ASSERT_TRUE(Edit("Rotation", "45.50"));
  EXPECT_DOUBLE_EQ(o.label->angle, 45.5);
  EXPECT_EQ(Shown("Rotation"), "45.5");
  EXPECT_TRUE(view->m_relayer);
  EXPECT_GT(view->InvalidLog().size(), invalid);
  const qeRect after = o.label->GetBoundBox();
  EXPECT_TRUE(after.x1 != before.x1 || after.y1 != before.y1 || after.x2 != before.x2 || after.y2 != before.y2)
      << "the strokes and box follow the new angle";

  for (const auto& [row, option] : std::vector<std::pair<const char*, const char*>>{
           {"Horizontal", "Right"}, {"Vertical", "Top"}, {"Right Reading", "None"}})
    ASSERT_TRUE(Edit(row, option)) << row;
  // The chosen options are stored as numbers: Right as 4, Top as 16 and None as 3.
  EXPECT_EQ(o.label->hJustify, 4);
  EXPECT_EQ(o.label->vJustify, 16);
  EXPECT_EQ(o.label->angleMode, 3);
  EXPECT_FALSE(Edit("Horizontal", "Middle")) << "a list row takes only its options";
  EXPECT_EQ(o.label->hJustify, 4);

  ASSERT_TRUE(Edit("Line Width", "0.35000"));
  EXPECT_DOUBLE_EQ(o.label->strokeWidth, 0.35);
  EXPECT_EQ(Shown("Line Width"), "0.35");
}

TEST_F(PropertyEdits, TextThatIsNoFiniteNumberKeepsTheValue) {
  Select({o.label});
  // These cover plain text, empty input, trailing characters, values that parse but are not
  // finite, an exponent beyond the range of double, and a lone sign. The result of Edit is ignored
  // because only the kept value and the row's restored text matter.
  for (const char* typed : {"abc", "", "12abc", "nan", "inf", "1e999", "-"}) {
    SCOPED_TRACE(typed);
    Edit("Line Width", typed);
    EXPECT_DOUBLE_EQ(o.label->strokeWidth, 0.2);
    EXPECT_EQ(Shown("Line Width"), "0.2");
    Edit("X", typed);
    EXPECT_DOUBLE_EQ(o.label->position.x, 5.0);
    EXPECT_EQ(Shown("X"), "5");
  }
  const auto status = frame.Only("status ");
  // Calling front on an empty list would be undefined, hence the ASSERT. The first message belongs
  // to "abc", the first text typed.
  ASSERT_FALSE(status.empty());
  EXPECT_EQ(status.front(), "status \"abc\" is not a number: the value was kept.");
  // Blanks around a number are accepted, unlike the trailing letters in "12abc".
  ASSERT_TRUE(Edit("X", " -7.25 "));
  EXPECT_DOUBLE_EQ(o.label->position.x, -7.25);
  EXPECT_EQ(Shown("X"), "-7.25");
}

TEST_F(PropertyEdits, AMovedLabelCanBePickedAtItsNewPlace) {
  Select({o.label});
  o.label->Set("MOVED");
  ASSERT_TRUE(Edit("X", "900"));
  ASSERT_TRUE(Edit("Y", "-400"));
  EXPECT_DOUBLE_EQ(o.label->position.x, 900);
  EXPECT_DOUBLE_EQ(o.label->position.y, -400);
  const qeRect box = o.label->GetBoundBox();
  const qeRect board = view->GetBoardPtr()->GetBoundBox();
  // The board's box must have grown to hold the label at its new place. Taking max and min of both
  // corners avoids relying on their order.
  EXPECT_GE(std::max(board.x1, board.x2), std::max(box.x1, box.x2));
  EXPECT_LE(std::min(board.y1, board.y2), std::min(box.y1, box.y2));
  EXPECT_GT(std::max(box.x1, box.x2), 899);
  qeContainerVector<qeCadPcb*> found;
  int32_t count = 0;
  // The query uses the label's own new box, so it finds the label only if the tree was updated
  // along with the position. Only the first count entries are read.
  view->GetBoardPtr()->GetQuadTree().Query(box, &found, count, QE_QUAD_OVERLAP);
  bool hit = false;
  for (int32_t i = 0; i < count; ++i) hit = hit || found.GetAt(i) == o.label;
  EXPECT_TRUE(hit) << "quadtree lookup near the new place; box " << box.x1 << "," << box.y1;
}

TEST_F(PropertyEdits, RowsThatCannotChangeTheDesignRefuseEdits) {
  Select({o.component});
  for (const char* row : {"Layer", "Rotation", "X", "Y", "Edited", "Ref.Des"}) EXPECT_FALSE(Edit(row, "1")) << row;
  EXPECT_DOUBLE_EQ(o.component->GetOrigin().x, 50);
  Select({o.dimension});
  EXPECT_FALSE(Edit("Layer", "Top"));
  Select({o.label});
  EXPECT_FALSE(Edit("Value", "NEW"));

  // Two objects selected: the list still shows the label, nothing reaches
  // the model.
  qeMgrObjCad& selection = view->GetBoardPtr()->GetSelectionManager();
  selection.SetObjectMode(o.segment, true, 1);
  // The list itself takes the text, so Edit succeeds, but with two objects selected the label
  // keeps its angle of 30.
  ASSERT_TRUE(Edit("Rotation", "12"));
  EXPECT_DOUBLE_EQ(o.label->angle, 30);
}

TEST_F(PropertyEdits, APickedColourRepaintsAReviewDimension) {
  Select({o.reviewDimension});
  const int32_t row = RowNamed(List(), "Line Color");
  ASSERT_NE(row, 0);
  EXPECT_EQ(List().Value(row), "#E04020");
  // The answer is scripted before the edit because the dialog opens and closes within the
  // ChooseOtherColour call.
  plat::ui::ScriptModal(plat::ui::ModalKind::Colour, 0, [](plat::ui::ModalSession& s) {
    EXPECT_EQ(s.colour, 0xE04020u) << "the dialog starts from the row's colour";
    s.colour = 0x123456;
    s.End(plat::ui::kIdOk);
    return true;
  });
  view->m_relayer = false;
  const size_t invalid = view->InvalidLog().size();
  ASSERT_TRUE(plat::ui::TestDriver(pane.get()).ChooseOtherColour(kList, row));
  // The dialog gives 0x123456 with red 12 in the high byte. The model stores the bytes the other
  // way round, 563412, under the alpha CC it already had.
  EXPECT_EQ(o.reviewDimension->GetColor().GetValue(), 0xCC563412u) << "alpha kept, red in the low byte";
  EXPECT_GT(view->InvalidLog().size(), invalid);
  EXPECT_FALSE(view->m_relayer) << "the layer picture stays";

  plat::ui::ScriptModal(plat::ui::ModalKind::Colour, 0, [](plat::ui::ModalSession& s) {
    s.End(plat::ui::kIdCancel);
    return true;
  });
  // Cancelling reports no edit, and the colour from the first pick stays.
  EXPECT_FALSE(plat::ui::TestDriver(pane.get()).ChooseOtherColour(kList, row));
  EXPECT_EQ(o.reviewDimension->GetColor().GetValue(), 0xCC563412u);
}

}  // namespace
