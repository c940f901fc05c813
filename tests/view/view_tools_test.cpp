// The measure, move and dimension tools on a loaded view: the tool state
// and the board they change, driven through the entry points the view's
// handlers use (window pixels and the frame).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fonts/qeFontTextStroker.h"
#include "foundation/qeMsg.h"
#include "geometry/qeGfxShape.h"
#include "geometry/qeUnits.h"
#include "model/qeInstComp.h"
#include "model/qeInstPad.h"
#include "model/qeInstVia.h"
#include "model/qeLibComp.h"
#include "model/qeLibPad.h"
#include "model/qeLibStack.h"
#include "model/qeMgrLayer.h"
#include "model/qeMgrObjCad.h"
#include "model/qeMgrPcbLib.h"
#include "model/qeNetSeg.h"
#include "model/qePcbDim.h"
#include "model/qePcbGraphicLabel.h"
#include "model/qePcbGraphicShape.h"
#include "model/qePcbLayer.h"
#include "model/qePcbReview.h"
#include "platform/ui/widget.h"
#include "view_fixture.h"

namespace qeTest {
namespace {

// ---- Measure ------------------------------------------------------------------

TEST(MeasureTool, TwoClicksGiveDistanceAndItsAxesThenStartAnew) {
  // Runs the measure without a view. Click returns false when it takes a first point and true when
  // it completes a distance; (0, 0) to (3, 4) gives the 3-4-5 triangle.
  qeMeasure measure;
  EXPECT_FALSE(measure.Click(qePoint(0, 0)));
  EXPECT_TRUE(measure.HasFirstPoint());
  EXPECT_TRUE(measure.Click(qePoint(3, 4)));
  EXPECT_DOUBLE_EQ(measure.GetDistance(), 5.0);
  EXPECT_DOUBLE_EQ(measure.GetDx(), 3.0);
  EXPECT_DOUBLE_EQ(measure.GetDy(), 4.0);
  EXPECT_EQ(std::string(qeMeasure::FormatDistance(measure.GetDistance())), "5.000000");
  // No lock: the next click is a new first point.
  EXPECT_FALSE(measure.HasFirstPoint());
  EXPECT_FALSE(measure.Click(qePoint(9, 9)));
}

TEST(MeasureTool, LockModesChainThreeClicks) {
  struct Case {
    int32_t lock;
    // With LOCK_FIRST the start stays at A, so (0, 0) to (6, 8) gives 10. With LOCK_SECOND the
    // last point B becomes the new start, so (3, 4) to (6, 8) gives 5.
    double second;  // the distance the third click measures
  } cases[] = {{qeMeasure::LOCK_FIRST, 10.0}, {qeMeasure::LOCK_SECOND, 5.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lock);
    qeMeasure measure;
    measure.SetLockMode(c.lock);
    measure.Click(qePoint(0, 0));
    ASSERT_TRUE(measure.Click(qePoint(3, 4)));  // A-B
    EXPECT_DOUBLE_EQ(measure.GetDistance(), 5.0);
    ASSERT_TRUE(measure.Click(qePoint(6, 8)));  // A-C or B-C
    EXPECT_DOUBLE_EQ(measure.GetDistance(), c.second);
    // Under either lock a start point is left over, so the next click would complete another
    // distance at once.
    EXPECT_TRUE(measure.HasFirstPoint());
  }
}

TEST(MeasureTool, ViewClickPutsTheDistanceIntoTheStatusBar) {
  RecordingFrame frame;
  auto view = LoadedView(frame, 13);
  frame.view = view.get();
  view->ZoomToRect(0, 0, 100, 100);
  qeMeasure& measure = *frame.GetMeasure();
  // Nothing to draw before the first point.
  EXPECT_FALSE(measure.HasFirstPoint());
  // The points go to window pixels and back to board coordinates, so the distance is checked with
  // a tolerance.
  EXPECT_FALSE(measure.ClickInView(*view, view->ToScreen(qePoint(10, 10))));
  EXPECT_TRUE(measure.ClickInView(*view, view->ToScreen(qePoint(13, 14))));
  EXPECT_NEAR(measure.GetDistance(), 5.0, 1e-9);
  // Exactly one status entry: the first click writes nothing, the second writes the distance with
  // six decimals.
  EXPECT_EQ(frame.Only("status"), std::vector<std::string>{"status 5.000000"});
}

// ---- Move ----------------------------------------------------------------------

// A loaded one-cell synthetic board: component U0 at (50, 50) with pins at
// (30, 50) and (70, 50), its reference text at (50, 72), a via at (85, 85).
struct ToolBoard {
  // The frame is declared first, so the view, which points to it, is destroyed before it. The
  // board and component pointers are borrowed from the loaded view and are valid only while it
  // lives.
  RecordingFrame frame;
  std::unique_ptr<qePCBView> view;
  qeLibBoard* board = nullptr;
  qeInstComp* component = nullptr;

  ToolBoard() {
    view = LoadedView(frame, 13);
    frame.view = view.get();
    board = view->GetBoardPtr();
    view->ZoomToRect(10, 30, 90, 70);
    // Leaves component at null if the board has none, which is why tests that use it check it
    // first.
    for (int32_t i = 0; i < board->GetChildren().GetCount(); ++i) {
      qeCadPcb* child = board->GetChildren().GetAt(i);
      if (child != nullptr && child->GetTypeCode() == QE_TYPE_INSTCOMP) component = static_cast<qeInstComp*>(child);
    }
  }
  qeMgrObjCad& Selection() { return board->GetSelectionManager(); }
  void Select(std::initializer_list<qeObjCad*> objects) {
    // Clears the list first, so that after each call it holds just the given objects. Begin and
    // the commands then work on a known selection.
    Selection().ClearMode(1);
    for (qeObjCad* o : objects) Selection().SetObjectMode(o, true, 1);
  }
  // Every coordinate of the component that a move changes.
  std::vector<double> Snapshot() const {
    // Mirror flags are stored as 1.0 or 0.0, so one vector comparison covers the component's
    // place, angle and side together with those of both its pins.
    std::vector<double> v = {component->GetOrigin().x, component->GetOrigin().y, component->GetAngle(),
                             component->IsMirrored() ? 1.0 : 0.0};
    for (int32_t n : {1, 2}) {
      const qeInstPin* pin = component->FindPin(std::to_string(n).c_str());
      v.insert(v.end(), {pin->GetOrigin().x, pin->GetOrigin().y, pin->GetAngle(), pin->IsMirrored() ? 1.0 : 0.0});
    }
    return v;
  }
};

TEST(MoveTool, ComponentWithItsOwnTextMovesOnlyTheComponentAndTheObjectsStayUntilEnd) {
  ToolBoard t;
  ASSERT_NE(t.component, nullptr);
  auto* text = new qePcbLabel();  // a text the component owns
  text->position = qePoint(50, 60);
  static_cast<qeString&>(*text) = "T";
  text->fontName = "std";
  t.component->AddLabel(text);
  text->XUpdateBoundBox();
  // The text is selected along with its owner. Since the component carries its texts with it,
  // moving both would shift the text twice, so Begin must keep only the component.
  t.Select({t.component, text});
  qeMoveProc& move = *t.frame.GetMoveProc();
  move.Begin(t.Selection().GetList(1), qePoint(50, 50));
  ASSERT_EQ(move.GetMovingObjects().GetCount(), 1);
  EXPECT_EQ(move.GetMovingObjects().GetHead()->value, t.component);
  EXPECT_NE(t.component->GetFlags() & qeMoveProc::FLAG_MOVING, 0u);
  EXPECT_EQ(text->GetFlags() & qeMoveProc::FLAG_MOVING, 0u);
  // From the start (50, 50) this is an offset of (10, -5), the one used in the ghost and end
  // checks below.
  move.Track(qePoint(60, 45), t.view.get());
  EXPECT_DOUBLE_EQ(t.component->GetOrigin().x, 50);  // nothing moved yet
  EXPECT_DOUBLE_EQ(text->position.x, 50);
  // The ghost the overlay draws stands at the would-be place, twice over.
  for (int i = 0; i < 2; ++i) {
    // The ghost must be built from the untouched component each time. If the offset added up, the
    // second round would give x = 70 instead of 60.
    move.TransformComponent(t.component, &move.GetGhostComponent());
    EXPECT_DOUBLE_EQ(move.GetGhostComponent().GetOrigin().x, 60);
    EXPECT_DOUBLE_EQ(move.GetGhostComponent().GetOrigin().y, 45);
    EXPECT_DOUBLE_EQ(move.GetGhostComponent().FindPin("1")->GetOrigin().x, 40);
  }
  EXPECT_DOUBLE_EQ(t.component->GetOrigin().x, 50);
  EXPECT_DOUBLE_EQ(t.component->FindPin("1")->GetOrigin().x, 30);
  // Only End writes the offset into the real objects and clears their moving flag.
  move.End(qePoint(60, 45), t.view.get());
  EXPECT_DOUBLE_EQ(t.component->GetOrigin().x, 60);
  EXPECT_DOUBLE_EQ(t.component->GetOrigin().y, 45);
  // From (50, 60) the offset (10, -5) leads to (60, 55). A second shift would have put the text at
  // (70, 50).
  EXPECT_DOUBLE_EQ(text->position.x, 60);  // the text followed once
  EXPECT_DOUBLE_EQ(text->position.y, 55);
  EXPECT_FALSE(move.IsMoving());
  EXPECT_EQ(t.component->GetFlags() & qeMoveProc::FLAG_MOVING, 0u);
}

TEST(MoveTool, FourRotationsAndTwoFlipsGiveBackEveryCoordinate) {
  ToolBoard t;
  ASSERT_NE(t.component, nullptr);
  qeMoveProc& move = *t.frame.GetMoveProc();
  // The comparisons below are exact, with no tolerance: quarter turns and flips must leave no
  // rounding error behind, or repeated commands would slowly shift a part.
  const std::vector<double> start = t.Snapshot();
  t.Select({t.component});
  move.RotateCommand();
  EXPECT_NE(t.Snapshot(), start);  // a quarter turn changes the pins
  for (int i = 0; i < 3; ++i) {
    // Each command gets a newly made selection, so the test does not depend on what the previous
    // command left selected.
    t.Select({t.component});
    move.RotateCommand();
  }
  EXPECT_EQ(t.Snapshot(), start);
  for (int i = 0; i < 2; ++i) {
    t.Select({t.component});
    move.FlipCommand();
    // The check after the first flip shows that flipping does something; without it, a command
    // without effect would pass the final comparison.
    if (i == 0) {
      EXPECT_NE(t.Snapshot(), start);
    }
  }
  EXPECT_EQ(t.Snapshot(), start);
}

TEST(MoveTool, NetSegmentsAloneCannotMoveAndLeaveTheSelection) {
  ToolBoard t;
  auto* segment = new qeNetSeg();
  segment->Set(20, 40, 40, 40);
  segment->width = 4;
  segment->SetLayer(1);
  segment->XUpdateBoundBox();
  ASSERT_TRUE(t.board->AddChild(segment));
  t.Select({segment});
  qeMoveProc& move = *t.frame.GetMoveProc();
  // Nothing in the list can move, so Begin must not enter the moving state. It reports the
  // refusal, and takes the segment out of the list and clears its selected flag together, so the
  // two stay in step.
  move.Begin(t.Selection().GetList(1), qePoint(30, 40));
  EXPECT_FALSE(move.IsMoving());
  EXPECT_EQ(t.frame.Only("status"), std::vector<std::string>{"status Can not move."});
  EXPECT_EQ(t.Selection().GetList(1)->GetCount(), 0);
  EXPECT_EQ(segment->GetFlags() & qeObjCad::FLAG_SELECTED, 0u);
}

TEST(MoveTool, TextBoxShapeIsTranslatedButNotTurned) {
  struct Case {
    int32_t markup;
    // The outline is 10 wide and 2 high. A quarter turn about its centre (45, 21) swaps the sides
    // to 2 by 10, while the text box kind must keep 10 by 2. The centre stays put in both cases.
    double width, height;  // of the box after a Rotate command
  } cases[] = {{qePcbShape::MARKUP_TEXT_BOX, 10, 2}, {qePcbShape::MARKUP_NONE, 2, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.markup);
    ToolBoard t;
    auto* shape = new qePcbShape();
    auto* outline = new qePolygon();
    // The first corner is repeated at the end to close the outline.
    for (const qePoint& p : {qePoint(40, 20), qePoint(50, 20), qePoint(50, 22), qePoint(40, 22), qePoint(40, 20)})
      outline->AddPoint(p, true);
    outline->UpdateBounds();
    shape->SetOutline(outline);
    shape->SetLayer(0x10002001);
    shape->SetMarkupKind(c.markup);
    shape->XUpdateBoundBox();
    ASSERT_TRUE(t.board->AddChild(shape));
    t.Select({shape});
    t.frame.GetMoveProc()->RotateCommand();
    const qeRect box = shape->GetBoundBox();
    EXPECT_NEAR(box.GetWidth(), c.width, 1e-9);
    EXPECT_NEAR(box.GetHeight(), c.height, 1e-9);
    EXPECT_NEAR(box.GetCenter().x, 45, 1e-9);
    EXPECT_NEAR(box.GetCenter().y, 21, 1e-9);
  }
}

// ---- Dimension -----------------------------------------------------------------

struct Reports {
  // Collects the messages sent while it lives, so a test can look for the success or failure text
  // of a tool.
  std::vector<std::string> texts;
  static void Observe(void* self, uint32_t, const char* message, const char*) {
    static_cast<Reports*>(self)->texts.emplace_back(message != nullptr ? message : "");
  }
  Reports() { qeMsgSetObserver(&Observe, this); }
  // The observer holds a raw pointer to this object, so it must be taken out before the object
  // goes. Otherwise the next message would write into a dead vector.
  ~Reports() { qeMsgSetObserver(nullptr, nullptr); }
  // Finds a part of a message, so a test need not repeat its full wording.
  bool Saw(const std::string& text) const {
    for (const std::string& t : texts)
      if (t.find(text) != std::string::npos) return true;
    return false;
  }
};

struct DimensionBoard : ToolBoard {
  qeDimensionProc& tool;
  // The base class is built first, so the frame already exists when the reference to its dimension
  // tool is bound.
  DimensionBoard() : tool(*frame.GetDimensionProc()) { frame.SetToolMode(qeDimensionProc::TOOL_MODE); }
  void MoveTo(double x, double y, uint32_t keys = 0) {
    // The view's own pointer position is set along with the tool's, because the overlay and the
    // tools both work from where the pointer is.
    view->m_mousePoint = view->ToScreen(qePoint(x, y));
    tool.OnMouseMove(frame, view->m_mousePoint, keys);
  }
  void ClickAt(double x, double y, uint32_t keys = 0) {
    // A click is preceded by a move to the same place, as with a real pointer. The move is what
    // finds the edge to snap to, so a click without it would use an outdated candidate.
    MoveTo(x, y, keys);
    tool.OnClick(frame, view->m_mousePoint);
  }
};

void ExpectPoint(const qePoint& p, double x, double y) {
  EXPECT_NEAR(p.x, x, 1e-9);
  EXPECT_NEAR(p.y, y, 1e-9);
}

// A pad-and-segment board written by hand in millimetres, or the same in
// mil: a component at the origin with two 1.6 x 1.6 pads at x = -2 and 2,
// and a 0.4 wide net segment from (2, 0) to (6, 0) on the top layer.
class PadAndSegmentReader : public qePcbParser {
 public:
  PadAndSegmentReader(int32_t kind, const qeFile& file, int32_t unit) : qePcbParser(kind, file), m_unit(unit) {}
  void Parse(qeLibBoard* board) override {
    // Dimension texts need a stroker to get their outlines; the test on this board checks that the
    // text has a width.
    qeRegisterFontTextStroker();
    // One mil is 0.0254 mm, so s is about 39.37 on the mil board and the 1.6 mm pad becomes about
    // 63 mil. All lengths below are multiplied by it, so both boards have the same physical size.
    const double s = m_unit == QE_UNIT_MIL ? 1 / 0.0254 : 1.0;
    board->SetUnit(m_unit);
    // The first two layers are the ends of the pad stack; the third takes the footprint outline
    // and, later, the dimension.
    for (int32_t id : {1, 4094, 0x10002001}) {
      auto* layer = new qePcbLayer();
      layer->SetLayer(id);
      layer->SetName(("L" + std::to_string(id)).c_str());
      board->GetLayerManager()->AddLayer(layer);
    }
    qeMgrPcbLib& library = *board->GetLibraryManager();
    // The library is filled from the bottom up: the pad first, then the stack that holds an
    // instance of it, then the footprint. Each instance is created from a definition that exists
    // by then.
    auto* pad = new qeLibPad();
    pad->SetName("P");
    pad->SetUnit(m_unit);
    auto* shape = new qeGfxShape();
    shape->kind = QE_SHAPE_RECT;
    shape->size = qeSize(1.6 * s, 1.6 * s);
    shape->UpdateOutline();
    pad->AddShape(shape);
    pad->XUpdateBoundBox();
    library.AddPad(pad);
    auto* stack = new qeLibStack();
    stack->SetName("S");
    stack->SetUnit(m_unit);
    stack->AddBuildup(1, 4094);
    auto* instance = static_cast<qeInstPad*>(pad->CreateInstance(0, 0, 0, false, false));
    instance->SetLayer(1);
    stack->AddPad(instance);
    stack->XUpdateBoundBox();
    library.AddStack(stack);
    auto* footprint = new qeLibComp();
    footprint->SetName("F");
    footprint->SetUnit(m_unit);
    library.AddComp(footprint);
    auto* outline = new qePcbShape();
    auto* box = new qePolygon();
    for (const qePoint& p : {qePoint(-3.5 * s, -1.5 * s), qePoint(3.5 * s, -1.5 * s), qePoint(3.5 * s, 1.5 * s),
                             qePoint(-3.5 * s, 1.5 * s), qePoint(-3.5 * s, -1.5 * s)})
      box->AddPoint(p, true);
    box->UpdateBounds();
    outline->SetOutline(box);
    outline->SetLayer(0x10002001);
    footprint->AddChild(outline);
    auto* component = static_cast<qeInstComp*>(footprint->CreateInstance(0, 0, 0, false, false));
    component->SetRefDes("U1");
    board->AddChild(component);
    for (int side : {-1, 1}) {
      // Pins are made through a via: the stack creates one at the pad's place, a pin is copied
      // from it and the via, which is in no list, is deleted. The sides -1 and 1 give pins 1 and 2
      // at x = -2 and 2.
      auto* via = static_cast<qeInstVia*>(stack->CreateInstance(side * 2 * s, 0, 0, false, false));
      qeInstPin* pin = via->CreatePinCopy();
      delete via;
      pin->SetPinNumber(side < 0 ? "1" : "2");
      component->AddPin(pin);
    }
    component->XUpdateBoundBox();
    auto* segment = new qeNetSeg();
    // Starts in the centre of pin 2 and ends at x = 6, the end that the dimension test measures
    // to.
    segment->Set(2 * s, 0, 6 * s, 0);
    segment->width = 0.4 * s;
    segment->SetLayer(1);
    segment->SetNetName("N1");
    segment->XUpdateBoundBox();
    board->AddChild(segment);
    // Routed segments are picked through the traces a reader chains them into.
    board->XGenerateNetTrace();
  }
  // Nothing is left to link, since Parse creates its instances directly from the library objects.
  bool Bind() override { return true; }

 private:
  int32_t m_unit;
};

std::unique_ptr<qePCBView> PadAndSegmentView(RecordingFrame& frame, int32_t unit) {
  // Each unit registers under its own kind, so the millimetre and mil readers do not take each
  // other's place.
  const int32_t kind = 0x7E0000 + unit;
  // Kind and unit are captured by value, because the registered function is called after this
  // scope may have ended. The file is passed on to the base class, but Parse does not read it.
  qeRegisterDesignReader(kind, [kind, unit](const stReaderInput& input) -> std::unique_ptr<qePcbParser> {
    return std::make_unique<PadAndSegmentReader>(kind, *input.file, unit);
  });
  auto view = std::make_unique<qePCBView>();
  view->SetFrame(&frame);
  view->UseFixedText(true);
  view->OnSize(1001, 777);
  view->SetInput("pads.brd", kind);
  // The callers use the board as soon as the view is returned, so loading has to be finished here.
  view->RunLoader(false);
  return view;
}

TEST(DimensionTool, ThreeClicksOnPadAndSegmentInMillimetreAndMilBoards) {
  struct Case {
    int32_t unit;
    double s;
    // The left edge of pin 1 is at -2 - 0.8 = -2.8, and the segment ends at 6, so the distance is
    // 8.8 mm. Divided by 0.0254 that is 346.457 mil.
    const char* text;
  } cases[] = {{QE_UNIT_MM, 1.0, "8.800"}, {QE_UNIT_MIL, 1 / 0.0254, "346.457"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    RecordingFrame frame;
    auto view = PadAndSegmentView(frame, c.unit);
    frame.view = view.get();
    frame.SetToolMode(qeDimensionProc::TOOL_MODE);
    qeLibBoard* board = view->GetBoardPtr();
    ASSERT_NE(board, nullptr);
    view->ZoomToRect(-4 * c.s, -3 * c.s, 8 * c.s, 3 * c.s);
    view->m_displayDB.SetDraftingLayer(0x10002001);
    qeDimensionProc& tool = *frame.GetDimensionProc();
    auto click = [&](double x, double y) {
      // Coordinates are given in millimetres and scaled to the board's unit, so the same clicks
      // serve both boards.
      view->m_mousePoint = view->ToScreen(qePoint(x * c.s, y * c.s));
      tool.OnMouseMove(frame, view->m_mousePoint, 0);
      tool.OnClick(frame, view->m_mousePoint);
    };
    const int32_t before = board->GetChildren().GetCount();
    click(-2.75, 0.3);  // pin 1's left pad edge at x = -2.8
    EXPECT_TRUE(tool.IsSnapped());
    EXPECT_TRUE(tool.IsVertical());
    click(5.95, 0.05);  // the segment's cross line at its end, x = 6
    EXPECT_TRUE(tool.IsSnapped());
    qePcbDim* dimension = tool.GetPendingDimension();
    ASSERT_NE(dimension, nullptr);
    EXPECT_NEAR(dimension->GetFirstPoint()->x, -2.8 * c.s, 1e-9);
    EXPECT_NEAR(dimension->GetSecondPoint()->x, 6 * c.s, 1e-9);
    // The third click sets only where the dimension line stands; the measured points are already
    // fixed by the first two.
    click(2, 2);
    ASSERT_EQ(board->GetChildren().GetCount(), before + 1);
    // The pending object itself is appended to the board, not a copy, so the pointer taken earlier
    // can still be used for the checks.
    EXPECT_EQ(board->GetChildren().GetAt(before), dimension);
    EXPECT_EQ(dimension->GetLayer(), 0x10002001);
    EXPECT_EQ(std::string(static_cast<const char*>(*dimension->GetText())), c.text);
    EXPECT_GT(dimension->GetText()->GetBoundRect().GetWidth(), 0);  // stroked
  }
}

TEST(DimensionTool, ThreeClicksAddADimensionOnTheDraftingLayer) {
  DimensionBoard t;
  constexpr uint32_t kDrafting = 0x10002001;
  t.view->m_displayDB.SetDraftingLayer(kDrafting);
  const int32_t before = t.board->GetChildren().GetCount();
  // Near pin 1's left pad edge (x = 22), then pin 2's right pad edge (x = 78).
  t.ClickAt(22.5, 53);
  EXPECT_TRUE(t.tool.IsSnapped());
  EXPECT_TRUE(t.tool.IsVertical());
  ASSERT_EQ(t.tool.GetState(), qeDimensionProc::STATE_FIRST);
  t.ClickAt(77.5, 47);
  EXPECT_TRUE(t.tool.IsSnapped());
  ASSERT_EQ(t.tool.GetState(), qeDimensionProc::STATE_SECOND);
  qePcbDim* dimension = t.tool.GetPendingDimension();
  ASSERT_NE(dimension, nullptr);
  // The clicks at y = 53 and 47 are pulled to the middle of the pad edges, both at y = 50. Pin 1
  // at x = 30 and pin 2 at x = 70 reach 8 to each side, which gives 22 and 78.
  ExpectPoint(*dimension->GetFirstPoint(), 22, 50);
  ExpectPoint(*dimension->GetSecondPoint(), 78, 50);
  t.ClickAt(50, 64);
  EXPECT_EQ(t.tool.GetState(), qeDimensionProc::STATE_NONE);
  EXPECT_EQ(t.tool.GetPendingDimension(), nullptr);
  ASSERT_EQ(t.board->GetChildren().GetCount(), before + 1);
  EXPECT_EQ(t.board->GetChildren().GetAt(before), dimension);
  EXPECT_EQ(dimension->GetLayer(), static_cast<int32_t>(kDrafting));
  // 78 - 22 = 56, written with three decimals.
  EXPECT_EQ(std::string(static_cast<const char*>(*dimension->GetText())), "56.000");
  EXPECT_EQ(std::string(static_cast<const char*>(dimension->GetText()->fontName)), "<Romansim Stroke Font>");
  EXPECT_TRUE(t.view->m_displayDB.GetLayerVisible(kDrafting));
}

TEST(DimensionTool, ShiftBeforeTheFirstClickStartsHorizontal) {
  // With no edge to give a direction, the Shift key alone decides it: vertical without it,
  // horizontal with it.
  for (uint32_t keys : {0u, plat::ui::kModShift}) {
    SCOPED_TRACE(keys);
    DimensionBoard t;
    t.MoveTo(50, 62, keys);  // nothing to snap to
    EXPECT_FALSE(t.tool.IsSnapped());
    EXPECT_EQ(t.tool.IsHorizontal(), keys != 0);
    EXPECT_EQ(t.tool.IsVertical(), keys == 0);
  }
}

TEST(DimensionTool, AfterAPadEdgeOnlyOtherParallelEdgesSnap) {
  DimensionBoard t;
  t.ClickAt(22.5, 53);
  ASSERT_EQ(t.tool.GetState(), qeDimensionProc::STATE_FIRST);
  // Right on the picked edge: it is skipped, the nearest parallel edge wins.
  t.MoveTo(22.2, 50);
  ASSERT_TRUE(t.tool.IsSnapped());
  const qeLine& edge = t.tool.GetCandidateEdge();
  EXPECT_NEAR(edge.start.x, edge.end.x, 1e-9);  // vertical
  // The candidate must be a different edge: the picked one at x = 22 is much nearer, but would
  // give a distance of zero.
  EXPECT_GT(std::fabs(edge.start.x - 22), 1.0);
  // Close to pin 1's top edge (horizontal): never taken by a vertical dimension.
  t.MoveTo(30, 58.3);
  ASSERT_TRUE(t.tool.IsSnapped());
  EXPECT_NEAR(t.tool.GetCandidateEdge().start.x, t.tool.GetCandidateEdge().end.x, 1e-9);
}

TEST(DimensionTool, PadTurned45DegreesMakesTheDimensionAligned) {
  DimensionBoard t;
  const qeInstPin* pin = t.component->FindPin("1");
  qeLibStack* stack = pin->GetLibStack();
  // Uses the stack of pin 1, whose pad reaches 8 to each side, turned by 45 degrees about (50,
  // 35).
  auto* via = static_cast<qeInstVia*>(stack->CreateInstance(50, 35, 45, false, false));
  ASSERT_TRUE(t.board->AddChild(via));
  // The via was added after loading, so the quad tree is brought up to date before the tool looks
  // for objects near the pointer.
  t.board->XUpdateQuadTree();
  // The midpoint of the turned pad's upper right side.
  const double s = 8 * std::sqrt(0.5);
  t.MoveTo(50 + s + 0.3, 35 + s + 0.3);
  ASSERT_TRUE(t.tool.IsSnapped());
  EXPECT_EQ(t.tool.GetBestObject(), via);
  EXPECT_TRUE(t.tool.IsAligned());
  // The side runs at right angles to 45 degrees, at 135. The remainder by 180 also accepts 315,
  // the same line taken from its other end.
  EXPECT_NEAR(std::fmod(t.tool.GetAngle(), 180.0), 135.0, 1e-6);
}

TEST(DimensionTool, UnsetDraftingLayerAndCancelKeepNothing) {
  DimensionBoard t;
  Reports reports;
  // The drafting layer must still be at its default, since it is this unset state that makes the
  // tool ask with the dialog.
  ASSERT_EQ(t.view->m_displayDB.GetDraftingLayer(), QE_LAYER_DEFAULT_DRAFTING);
  const int32_t before = t.board->GetChildren().GetCount();
  t.frame.draftingAnswerOk = false;
  t.ClickAt(22.5, 53);
  t.ClickAt(77.5, 47);
  t.ClickAt(50, 64);
  // A single entry shows that the three clicks led to one question, not one each.
  EXPECT_EQ(t.frame.Only("drafting"), std::vector<std::string>{"drafting dialog Cancel"});
  EXPECT_EQ(t.board->GetChildren().GetCount(), before);
  EXPECT_EQ(t.tool.GetPendingDimension(), nullptr);
  EXPECT_EQ(t.tool.GetState(), qeDimensionProc::STATE_NONE);
  EXPECT_TRUE(reports.Saw("Failure Add Dimension"));
}

TEST(DimensionTool, DialogChoiceOfADraftingLayerCommits) {
  DimensionBoard t;
  Reports reports;
  t.frame.draftingAnswerOk = true;
  // The answer names an existing layer, so the tool can finish the dimension that it would drop
  // after a Cancel.
  t.frame.draftingChoice = 0x10002001;
  const int32_t before = t.board->GetChildren().GetCount();
  t.ClickAt(22.5, 53);
  t.ClickAt(77.5, 47);
  t.ClickAt(50, 64);
  EXPECT_EQ(t.board->GetChildren().GetCount(), before + 1);
  EXPECT_TRUE(reports.Saw("Success add dimension"));
}

TEST(DimensionTool, ReviewModeJoinsTheCurrentReviewOrFails) {
  for (bool withReview : {false, true}) {
    SCOPED_TRACE(withReview);
    DimensionBoard t;
    Reports reports;
    qePcbReview* review = nullptr;
    if (withReview) {
      review = new qePcbReview();
      ASSERT_TRUE(t.board->AddChild(review));
      // Makes the new review the view's current one; being a child of the board alone would not
      // tell the tool which review to use.
      t.view->m_currentReview = review;
    }
    t.tool.SetReviewMode(true);
    // Counted after the review has been added, so the later comparison sees only what the
    // dimension tool does.
    const int32_t before = t.board->GetChildren().GetCount();
    t.ClickAt(22.5, 53);
    qePcbDim* dimension = t.tool.GetPendingDimension();
    ASSERT_NE(dimension, nullptr);
    // The first click already creates the pending dimension on the review layer, so no drafting
    // layer is needed and no dialog appears.
    EXPECT_EQ(dimension->GetLayer(), static_cast<int32_t>(qeDimensionProc::REVIEW_LAYER));
    t.ClickAt(77.5, 47);
    t.ClickAt(50, 64);
    EXPECT_EQ(t.tool.GetState(), qeDimensionProc::STATE_NONE);
    EXPECT_EQ(t.board->GetChildren().GetCount(), before);  // never the board's
    EXPECT_TRUE(t.frame.Only("drafting").empty());
    if (withReview) {
      // The review takes the finished dimension into its own list, and the board's child count
      // stays the same. Without a review there is no owner, and the tool reports a failure.
      ASSERT_EQ(review->GetMarkupDims().GetCount(), 1);
      EXPECT_EQ(review->GetMarkupDims().GetAt(0), dimension);
      // Review markup takes the review tool's box colour.
      EXPECT_EQ(dimension->GetColor().GetValue(), t.view->m_reviewProc.GetBoxStyleLineColor().GetValue());
      EXPECT_EQ(t.frame.Only("review pane").size(), 1u);
      EXPECT_TRUE(reports.Saw("Success add dimension"));
    } else {
      EXPECT_TRUE(reports.Saw("Failure Add Dimension"));
    }
    t.tool.SetReviewMode(false);
  }
}

TEST(DimensionTool, SizeStepStaysInRangeAndSetsTheTextInTheBoardUnit) {
  struct Case {
    int32_t unit;
    // Step 10 stands for a text height of 1 mm, which is 1 / 0.0254 = 39.37 mil. Each step is a
    // tenth of that, so step 20 doubles the height and step 1 gives a tenth of it.
    double height;
  } cases[] = {{QE_UNIT_MM, 1.0}, {QE_UNIT_MIL, 39.37007874015748}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    DimensionBoard t;
    t.board->SetUnit(c.unit);
    t.ClickAt(50, 62);
    ASSERT_NE(t.tool.GetPendingDimension(), nullptr);
    EXPECT_EQ(t.tool.GetSizeStep(), 10);
    EXPECT_DOUBLE_EQ(t.tool.GetPendingDimension()->GetText()->charHeight, c.height);
    EXPECT_DOUBLE_EQ(t.tool.GetTextSize(), c.height);
    // 10 + 15 would be 25, so the step stops at 20. The 30 shrinks that follow would then go below
    // zero and must stop at 1, which keeps the text height positive.
    for (int i = 0; i < 15; ++i) t.tool.GrowSize();
    EXPECT_EQ(t.tool.GetSizeStep(), 20);
    EXPECT_DOUBLE_EQ(t.tool.GetPendingDimension()->GetText()->charHeight, 2 * c.height);
    for (int i = 0; i < 30; ++i) t.tool.ShrinkSize();
    EXPECT_EQ(t.tool.GetSizeStep(), 1);
    EXPECT_DOUBLE_EQ(t.tool.GetPendingDimension()->GetText()->charHeight, c.height / 10);
  }
}

TEST(DimensionTool, AltTurnsObjectAndGridSnapOff) {
  DimensionBoard t;
  t.frame.Settings().SetSnapToGrid(true, 0);
  t.view->m_displayDB.SetOption(QE_OPT_GRID, 1);
  ASSERT_TRUE(t.view->IsSnapEnabled());
  // The tool gets window pixels, so the expected point takes the same way to the screen and back.
  // That is why the coordinates can be compared exactly below.
  const qePoint raw = t.view->ToWorld(t.view->ToScreen(qePoint(22.53, 53.04)));
  // The grid must really shift this point; otherwise the Alt check would pass even with grid snap
  // still on.
  ASSERT_NE(t.view->SnapToGrid(raw, false).x, raw.x);
  t.MoveTo(22.53, 53.04);
  EXPECT_TRUE(t.tool.IsSnapped());
  // Object snap goes before the grid: the result is the middle of the pad edge, not a grid point
  // near the pointer.
  ExpectPoint(t.tool.GetCurrentPoint(), 22, 50);
  t.MoveTo(22.53, 53.04, plat::ui::kModAlt);
  EXPECT_FALSE(t.tool.IsSnapped());
  EXPECT_EQ(t.tool.GetCurrentPoint().x, raw.x);
  EXPECT_EQ(t.tool.GetCurrentPoint().y, raw.y);
  // Without Alt and away from objects, the grid takes the point.
  t.MoveTo(50.03, 62.04);
  EXPECT_FALSE(t.tool.IsSnapped());
  ExpectPoint(t.tool.GetCurrentPoint(), 50.0, 62.0);
}

TEST(DimensionTool, OneDimensionMovesThroughTheDimensionTool) {
  DimensionBoard t;
  t.view->m_displayDB.SetDraftingLayer(0x10002001);
  t.ClickAt(22.5, 53);
  t.ClickAt(77.5, 47);
  // Kept from before the third click, because the tool gives up its pointer once the board owns
  // the dimension.
  qePcbDim* dimension = t.tool.GetPendingDimension();
  t.ClickAt(50, 64);
  ASSERT_EQ(dimension->GetOwner(), t.board);
  const double lineY = dimension->GetFirstDimensionLine()->start.y;
  t.frame.SetToolMode(qeMoveProc::TOOL_MODE);
  t.Select({dimension});
  qeMoveProc& move = *t.frame.GetMoveProc();
  move.Begin(t.Selection().GetList(1), qePoint(50, 64));
  ASSERT_TRUE(move.IsMovingDimension());
  // Moving a dimension puts the tool back to where both measured points are fixed and the line's
  // place is still open, so tracking acts like hovering before the third click.
  EXPECT_EQ(t.tool.GetState(), qeDimensionProc::STATE_SECOND);
  // The tool works on a separate copy, which leaves the board's dimension unchanged until End.
  ASSERT_NE(t.tool.GetPendingDimension(), dimension);
  move.Track(qePoint(50, 40), t.view.get());
  EXPECT_DOUBLE_EQ(dimension->GetFirstDimensionLine()->start.y, lineY);  // the copy moves
  move.End(qePoint(50, 40), t.view.get());
  // The line's place goes through window pixels, so it can miss 40 by a fraction. The measured
  // points stay fixed and are checked more closely.
  EXPECT_NEAR(dimension->GetFirstDimensionLine()->start.y, 40, 0.2);
  ExpectPoint(*dimension->GetFirstPoint(), 22, 50);
  // It still measures the same distance across x.
  EXPECT_EQ(std::string(static_cast<const char*>(*dimension->GetText())), "56.000");
  // No flag is left over, neither moving nor selected.
  EXPECT_EQ(dimension->GetFlags(), 0u);
  EXPECT_EQ(t.tool.GetPendingDimension(), nullptr);
  EXPECT_FALSE(move.IsMoving());
}

// ---- The tools let go of a design's objects -------------------------------------

TEST(ToolObjects, RemovedLayerAndClosedViewDropTheToolsPointers) {
  DimensionBoard t;
  t.MoveTo(22.5, 53);
  // Hovering alone leaves the tool with a pointer into the design, which has to be dropped when
  // objects go away.
  ASSERT_NE(t.tool.GetBestObject(), nullptr);
  // A board text on the silk layer is being moved when that layer goes.
  auto* text = new qePcbLabel();
  text->SetLayer(0x10002001);
  text->position = qePoint(50, 20);
  static_cast<qeString&>(*text) = "X";
  text->XUpdateBoundBox();
  ASSERT_TRUE(t.board->AddChild(text));
  t.Select({text});
  qeMoveProc& move = *t.frame.GetMoveProc();
  move.Begin(t.Selection().GetList(1), qePoint(50, 20));
  ASSERT_TRUE(move.IsMoving());
  // The layer goes while the move still lists a text on it. Both the move and the dimension tool
  // must forget their objects here, or their next step would use pointers into what was removed.
  t.view->RemoveBoardLayer(t.board->FindLayer(0x10002001));
  EXPECT_FALSE(move.IsMoving());
  EXPECT_EQ(t.tool.GetBestObject(), nullptr);
  move.Reset();  // what the end of the move mode does: nothing left to touch

  t.ClickAt(22.5, 53);
  ASSERT_NE(t.tool.GetPendingDimension(), nullptr);
  // Closing the view in the middle of a dimension must clear the pending object, the state and the
  // tool's pointer to the view together.
  t.view->OnDestroy();
  EXPECT_EQ(t.tool.GetView(), nullptr);
  EXPECT_EQ(t.tool.GetPendingDimension(), nullptr);
  EXPECT_EQ(t.tool.GetState(), qeDimensionProc::STATE_NONE);
  // A cancel may still arrive after the view has closed, so it must cope with a null view.
  t.tool.CancelStep();  // no view to update any more
}

}  // namespace
}  // namespace qeTest
