// The draw state's set-up, lifetime and passes: painter ownership and
// opacity, the structure flag, special colours, view bounds, grey flags,
// Clear, the busy flag and the sheet background.
#include <gtest/gtest.h>

#include <memory>

#include "model/qeLibBoard.h"
#include "model/qePcbGraphicShape.h"
#include "model/qeSchematic.h"
#include "render/qeRenderer.h"
#include "renderer_support.h"

using namespace qeLibrary;
using qeTest::FakeView;

namespace {

// Exercises what a draw state holds between calls more than what its primitives look like. Begin
// and BeginSheet take a board or schematic, a view and a render target and replace what the
// previous set-up left; Clear drops the painter and the point buffer, and a later Begin brings
// both back. Several tests therefore run more than one set-up on the same state and check what
// carries over. The last ones run the main and print passes of a schematic and draw a rectangle
// frame, then look at the alpha, colour and view rectangle left behind.
constexpr int32_t kStructureKind = 0x70000;

struct SetupCase {
  const char* name;
  bool supplied;
  int32_t designKind;
  int32_t alpha;      // the painter's drawing alpha after the set-up
  uint32_t blended;   // white blended once over black
  bool structure;
};

}  // namespace

TEST(RendererSetup, PainterOpacityAndStructureFlagFollowTheCall) {
  // The flag needs all three bits of 0x70000: 0x30000 has two of them and leaves it off, while the
  // low bits 0x3 beside the full set make no difference. Alpha 204 blends white over black to 255
  // * 204 / 255 = 204, or 0xCC in each channel.
  const SetupCase cases[] = {
      {"own painter blends", false, 0, 204, 0xCCCCCCu, false},
      {"supplied painter is opaque", true, 0, 255, 0xFFFFFFu, false},
      {"GDSII board sets the structure flag", false, kStructureKind | 0x3, 204, 0xCCCCCCu, true},
      {"partial kind bits are no structure", false, 0x30000, 204, 0xCCCCCCu, false},
  };
  auto text = plat::CreateFixedTextEngine();
  for (const SetupCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh state per row: the flag must follow the first call too.
    qeRenderer state;
    qeLibBoard board;
    board.SetDesignKind(c.designKind);
    qePainterDC mine(text.get(), 4, 4);
    const qeRenderTarget target =
        c.supplied ? qeRenderTarget::Supplied(&mine) : qeRenderTarget::Own(text.get());
    state.Begin(&board, nullptr, target, 4, 4, qePoint(8, 6), qeTransform());
    ASSERT_NE(state.GetPainter(), nullptr);
    EXPECT_EQ(state.GetPainter() == &mine, c.supplied);
    EXPECT_EQ(state.IsOverlay(), c.supplied);
    EXPECT_EQ(state.GetPainter()->GetAlpha(), c.alpha);
    state.GetPainter()->SetColor(255, 255, 255);
    state.GetPainter()->BlendPixel(1, 1);
    EXPECT_EQ(state.GetPainter()->GetPixel(1, 1), c.blended);
    EXPECT_EQ(state.IsStructure(), c.structure);
    // A following call for an ordinary board clears it again.
    qeLibBoard plain;
    state.Begin(&plain, nullptr, qeRenderTarget::Own(text.get()), 4, 4, qePoint(), qeTransform());
    EXPECT_FALSE(state.IsStructure());
  }
}

TEST(RendererSetup, OwnPainterIsReplacedSuppliedOneIsNeverDeleted) {
  auto text = plat::CreateFixedTextEngine();
  // Declared outside the block, so it outlives the state and can still be drawn on after the
  // state's destructor has run.
  auto supplied = std::make_unique<qePainterDC>(text.get(), 6, 6);
  {
    qeRenderer state;
    state.Begin(nullptr, nullptr, qeRenderTarget::Own(text.get()), 5, 5, qePoint(3, 4),
                qeTransform());
    EXPECT_EQ(state.GetPainter()->GetWidth(), 5);
    EXPECT_EQ(state.GetPainter()->GetOrigin().x, 3);
    // The own painter goes with the next set-up (a leak shows under ASan).
    state.Begin(nullptr, nullptr, qeRenderTarget::Supplied(supplied.get()), 6, 6, qePoint(),
                qeTransform());
    EXPECT_EQ(state.GetPainter(), supplied.get());
    // The supplied one stays the caller's through the next set-up, Clear and
    // the destructor (a double free or use after free shows under ASan).
    state.Begin(nullptr, nullptr, qeRenderTarget::Own(text.get()), 7, 7, qePoint(),
                qeTransform());
    EXPECT_NE(state.GetPainter(), supplied.get());
    state.Begin(nullptr, nullptr, qeRenderTarget::Supplied(supplied.get()), 6, 6, qePoint(),
                qeTransform());
    state.Clear();
  }
  supplied->SetColor(255, 255, 255);
  supplied->BlendPixel(0, 0);
  EXPECT_EQ(supplied->GetPixel(0, 0), 0xFFFFFFu);
}

TEST(RendererSetup, ClearTwiceThenSetUpAndDrawAgain) {
  auto text = plat::CreateFixedTextEngine();
  qeRenderer state;
  // The buffer gets its size in Begin, not in the constructor.
  EXPECT_EQ(state.GetPointBufferCapacity(), 0);
  state.Begin(nullptr, nullptr, qeRenderTarget::Own(text.get()), 10, 10, qePoint(),
              qeTransform());
  state.Clear();
  // The second Clear finds no painter and no buffer left, and must be harmless.
  state.Clear();
  EXPECT_EQ(state.GetPainter(), nullptr);
  EXPECT_EQ(state.GetPointBufferCapacity(), 0);
  // Primitives without a painter draw nothing and do not crash.
  state.DrawRing(QE_LINE_FILLED, qeTransform(), qePoint(5, 5, 0, 3), 1);
  state.Begin(nullptr, nullptr, qeRenderTarget::Own(text.get()), 10, 10, qePoint(),
              qeTransform());
  EXPECT_EQ(state.GetPointBufferCapacity(), qeRenderer::kPointBufferSize);
  state.GetPainter()->SetColor(255, 255, 255);
  state.DrawRing(QE_LINE_FILLED, qeTransform(), qePoint(5, 5, 0, 3), 2);
  // Exactly what a fresh state draws.
  qeRenderer fresh;
  fresh.Begin(nullptr, nullptr, qeRenderTarget::Own(text.get()), 10, 10, qePoint(), qeTransform());
  fresh.GetPainter()->SetColor(255, 255, 255);
  fresh.DrawRing(QE_LINE_FILLED, qeTransform(), qePoint(5, 5, 0, 3), 2);
  EXPECT_GT(qeTest::CountPainted(*state.GetPainter()), 15);
  // Neither painter's alpha was raised, so white arrives as 0xCCCCCC, and that is the colour to
  // name in both pictures.
  EXPECT_EQ(qeTest::Picture(*state.GetPainter(), {{0xCCCCCCu, '#'}}),
            qeTest::Picture(*fresh.GetPainter(), {{0xCCCCCCu, '#'}}));
  // The destructor clears a third time.
}

TEST(RendererSetup, TransformsRectanglesViewValuesAndBusyFlag) {
  FakeView view;
  view.zoom = 2.5;
  view.layer = 7;
  view.viewRect = qeRect(10, 5, -3, -7);  // corners in any order
  auto text = plat::CreateFixedTextEngine();
  qeRenderer state;
  // Raised before Begin, because the set-up is what has to lower it again.
  state.SetBusy(true);
  EXPECT_TRUE(state.IsBusy());
  const qeTransform T = qeTest::DesignToPixel(2, 20, -1, -2);
  state.Begin(nullptr, &view, qeRenderTarget::Own(text.get()), 40, 20, qePoint(), T);
  EXPECT_FALSE(state.IsBusy());
  EXPECT_EQ(state.GetZoomScale(), 2.5);
  EXPECT_EQ(state.GetViewLayer(), 7);
  EXPECT_EQ(state.GetDisplayDB(), &view.display);
  // The view's corners (10, 5) and (-3, -7) come back sorted, with the smaller x and y first.
  const qeRect bounds = state.GetViewBounds();
  EXPECT_EQ(bounds.x1, -3);
  EXPECT_EQ(bounds.y1, -7);
  EXPECT_EQ(bounds.x2, 10);
  EXPECT_EQ(bounds.y2, 5);
  // 40 x 20 pixels at 2 per unit from design (-1, -2): x -1 .. 19, y -2 .. 8.
  const qeRect world = state.GetWorldRect();
  EXPECT_DOUBLE_EQ(world.GetMinX(), -1);
  EXPECT_DOUBLE_EQ(world.GetMaxX(), 19);
  EXPECT_DOUBLE_EQ(world.GetMinY(), -2);
  EXPECT_DOUBLE_EQ(world.GetMaxY(), 8);
  EXPECT_EQ(state.GetPixelRect().x2, 40);
  // The upper right corner of the world rectangle must land on that of the bitmap: (19 + 1) * 2 =
  // 40 and 20 - (8 + 2) * 2 = 0.
  qePoint p(19, 8);
  state.GetTransform().TransformPoint(p);
  EXPECT_DOUBLE_EQ(p.x, 40);
  EXPECT_DOUBLE_EQ(p.y, 0);
}

TEST(RendererSetup, SpecialColoursOfBoardsAndSheets) {
  FakeView view;
  view.display.SetColor(1, 3, qeColor(1, 2, 3));     // Select
  view.display.SetColor(1, 4, qeColor(4, 5, 6));     // Highlight
  view.display.SetColor(1, 8, qeColor(7, 8, 9));     // Mouse Hover Highlight
  // One view holds both sets with different values, so a state that read the wrong set would show
  // it.
  view.display.SetColor(QE_LAYER_GENERAL, 13, qeColor(20, 21, 22));
  view.display.SetColor(QE_LAYER_GENERAL, 14, qeColor(30, 31, 32));
  auto text = plat::CreateFixedTextEngine();
  qeLibBoard board;
  qeRenderer boardState;
  boardState.Begin(&board, &view, qeRenderTarget::Own(text.get()), 4, 4, qePoint(), qeTransform());
  EXPECT_EQ(boardState.GetSelectColor(), qeColor(1, 2, 3));
  EXPECT_EQ(boardState.GetHighlightColor(), qeColor(4, 5, 6));
  EXPECT_EQ(boardState.GetHoverColor(), qeColor(7, 8, 9));
  // A schematic takes entries 13 and 14 of the general colours from its
  // very first set-up.
  qeSchematic schematic;
  qeRenderer sheetState;
  sheetState.BeginSheet(&schematic, &view, qeRenderTarget::Own(text.get()), 4, 4, qePoint(),
                        qeTransform());
  EXPECT_EQ(sheetState.GetSelectColor(), qeColor(20, 21, 22));
  EXPECT_EQ(sheetState.GetHighlightColor(), qeColor(30, 31, 32));
  EXPECT_EQ(sheetState.GetSchematic(), &schematic);
  EXPECT_EQ(sheetState.GetBoard(), nullptr);
  // A board set-up afterwards no longer draws the schematic.
  sheetState.Begin(&board, &view, qeRenderTarget::Own(text.get()), 4, 4, qePoint(), qeTransform());
  EXPECT_EQ(sheetState.GetSchematic(), nullptr);
  EXPECT_EQ(sheetState.GetSelectColor(), qeColor(1, 2, 3));
}

TEST(RendererSetup, GreyFlagsNeedTheirSettingBitAndTheirList) {
  struct Case {
    const char* name;
    int32_t highlightFlags, browserFlags;
    bool highlighted, selected, mainFrame, hasDisplay;
    bool highlightGrey, browserGrey;
  };
  // The highlight grey looks at the value 1 in its flags and the browser grey at the value 2 in
  // its own, so 2 and 1 serve as the wrong bits. The browser grey also needs the main frame, and
  // without display settings both stay off whatever is listed.
  const Case cases[] = {
      {"nothing listed", 1, 2, false, false, true, true, false, false},
      {"highlight grey on with highlights", 1, 0, true, false, true, true, true, false},
      {"highlight bit off", 2, 0, true, false, true, true, false, false},
      {"browser grey with net-list selection", 0, 2, false, true, true, true, false, true},
      {"browser bit off", 0, 1, false, true, true, true, false, false},
      {"no main frame: no net-list selection", 0, 2, false, true, false, true, false, false},
      {"both", 1, 2, true, true, true, true, true, true},
      {"no display settings", 1, 2, true, true, true, false, false, false},
  };
  auto text = plat::CreateFixedTextEngine();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeView view;
    view.hasDisplay = c.hasDisplay;
    view.hasMainFrame = c.mainFrame;
    view.display.SetHighlightGreyFlags(c.highlightFlags);
    view.display.SetBrowserGreyFlags(c.browserFlags);
    qeLibBoard board;
    qePcbShape highlighted, selected;
    // Mode 2 fills the highlight list and mode 1 the selection.
    if (c.highlighted) board.GetSelectionManager().SetObjectMode(&highlighted, true, 2);
    if (c.selected) board.GetSelectionManager().SetObjectMode(&selected, true, 1);
    qeRenderer state;
    state.Begin(&board, &view, qeRenderTarget::Own(text.get()), 4, 4, qePoint(), qeTransform());
    EXPECT_EQ(state.IsHighlightGrey(), c.highlightGrey);
    EXPECT_EQ(state.IsBrowserGrey(), c.browserGrey);
    // The shapes are declared after the board and so destroyed before it; the modes are cleared
    // while the shapes still exist.
    board.GetSelectionManager().ClearMode(1);
    board.GetSelectionManager().ClearMode(2);
  }
}

TEST(RendererPasses, SheetBackgroundFillsDrawsGridOpaqueAndKeepsTheViewRect) {
  FakeView view;
  view.viewRect = qeRect(50, -10, 10, 30);
  view.display.SetColor(QE_LAYER_GENERAL, 9, qeColor(10, 20, 30));
  view.display.SetActiveSheet(2);
  qeSchematic schematic;
  // Sheets are numbered from 1 in the order they are added, so the second one is the active sheet
  // 2.
  schematic.AddSheet(new qeSchSheet());
  schematic.AddSheet(new qeSchSheet());
  qeSchSheet* second = schematic.FindSheet(2);
  ASSERT_NE(second, nullptr);
  auto text = plat::CreateFixedTextEngine();
  qeRenderer state;
  state.BeginSheet(&schematic, &view, qeRenderTarget::Own(text.get()), 3, 2, qePoint(),
                   qeTransform());
  state.DrawMainPass();
  // Pixel (2, 1) is the last of the 3 x 2 bitmap. It holds (10, 20, 30) unchanged; blended at 204
  // over black it would be (8, 16, 24).
  EXPECT_EQ(state.GetPainter()->GetPixel(2, 1), 0x0A141Eu);
  EXPECT_EQ(view.gridCalls, 1);
  EXPECT_EQ(view.gridAlpha, 204);  // the grid goes under the blending painter
  EXPECT_EQ(state.GetPainter()->GetAlpha(), 204);
  ASSERT_NE(second->GetViewRect(), nullptr);
  // x is sorted upwards but y downwards: (50, -10, 10, 30) is kept as (10, 30, 50, -10), with the
  // larger y in y1, unlike GetViewBounds.
  EXPECT_EQ(second->GetViewRect()->x1, 10);
  EXPECT_EQ(second->GetViewRect()->y1, 30);
  EXPECT_EQ(second->GetViewRect()->x2, 50);
  EXPECT_EQ(second->GetViewRect()->y2, -10);
  EXPECT_EQ(schematic.FindSheet(1)->GetViewRect(), nullptr);

  // A sheet number that does not exist: background only.
  view.display.SetActiveSheet(5);
  state.BeginSheet(&schematic, &view, qeRenderTarget::Own(text.get()), 3, 2, qePoint(),
                   qeTransform());
  state.DrawMainPass();
  EXPECT_EQ(state.GetPainter()->GetPixel(0, 0), 0x0A141Eu);
  // Still the one call from the first pass: without a sheet the grid is not drawn.
  EXPECT_EQ(view.gridCalls, 1);
}

TEST(RendererPasses, PrintPassNeedsAListAndMakesBlackAndWhiteOpaque) {
  FakeView view;
  qeSchematic schematic;
  schematic.AddSheet(new qeSchSheet());
  auto text = plat::CreateFixedTextEngine();
  qeRenderer state;
  state.BeginSheet(&schematic, &view, qeRenderTarget::Own(text.get()), 3, 3, qePoint(),
                   qeTransform());
  state.SetColorMode(qeRenderer::kColorBlackAndWhite);
  qeContainerVector<int32_t> none;
  state.DrawPrintPass(none);
  // With an empty list the colour mode has no effect, and the alpha is as the set-up left it.
  EXPECT_EQ(state.GetPainter()->GetAlpha(), 204);
  qeContainerVector<int32_t> pages;
  // The schematic's only sheet is number 1; 9 names none and must do no harm.
  pages.Add(9);
  pages.Add(1);
  state.DrawPrintPass(pages);
  EXPECT_EQ(state.GetPainter()->GetAlpha(), 255);
  // The sheet is empty and the print pass paints no background, so the bitmap stays untouched.
  EXPECT_EQ(qeTest::CountPainted(*state.GetPainter()), 0);
}

TEST(RendererPasses, RectFrameKeepsThePainterColour) {
  auto text = plat::CreateFixedTextEngine();
  qeRenderer state;
  state.Begin(nullptr, nullptr, qeRenderTarget::Own(text.get()), 6, 5, qePoint(), qeTransform());
  state.GetPainter()->SetAlpha(255);
  state.SetPainterColor(qeColor(9, 8, 7));
  // The frame is drawn in white while the painter is set to (9, 8, 7), so the checks below show
  // that the colour is put back. The default transform leaves coordinates as they are, and both
  // corners count: columns 1 to 4 and rows 1 to 3.
  state.DrawRectFrame(qeRect(1, 1, 4, 3), 255, 255, 255, qeTransform());
  EXPECT_EQ(state.GetPainter()->GetRed(), 9);
  EXPECT_EQ(state.GetPainter()->GetBlue(), 7);
  EXPECT_EQ(qeTest::Picture(*state.GetPainter()),
            "......\n"
            ".####.\n"
            ".#..#.\n"
            ".####.\n"
            "......\n");
}
