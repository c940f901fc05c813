// The overlay's mark of a hovered plane: its edge in the hover colour, all
// the way round, and nothing inside it, so what lies on the plane stays in
// sight.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "board_view.h"
#include "model/qeNetFill.h"

namespace {

using qeLibrary::qeColor;
using qeLibrary::qePoint;

qeLibrary::qePolygon* Polygon(std::initializer_list<qePoint> points) {
  auto* polygon = new qeLibrary::qePolygon();
  for (const qePoint& p : points) polygon->AddPoint(p, true);
  polygon->UpdateBounds();
  return polygon;
}

}  // namespace

// The plane's outline stops a point short of its start, as the exchange
// format writes fills (board.qea's GND plane): the edge from the last point
// back to the first is part of the mark all the same.
TEST(HoverMark, AHoveredPlaneShowsItsWholeEdgeInTheHoverColourAndNothingInside) {
  tools::SyntheticBoard board(600);
  const qeLibrary::qeRect box = board.board.GetBoundBox();
  const double x1 = box.x1 + box.GetWidth() / 4, x2 = box.x2 - box.GetWidth() / 4;
  const double y1 = box.y1 + box.GetHeight() / 4, y2 = box.y2 - box.GetHeight() / 4;
  auto* plane = new qeLibrary::qeNetFill();
  plane->SetLayer(1);
  plane->SetNetName("GND");
  plane->SetOutline(Polygon({{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}}));
  auto* copper = new qeLibrary::qeNetShape();
  copper->SetLayer(1);
  const double m = (x2 - x1) / 50;
  copper->SetOutline(Polygon({{x1 + m, y1 + m}, {x2 - m, y1 + m}, {x2 - m, y2 - m}, {x1 + m, y2 - m}, {x1 + m, y1 + m}}));
  copper->filled = 1;
  plane->AddShape(copper);
  plane->XUpdateBoundBox();
  board.board.AddChild(plane);

  tools::BoardView view(&board.board);
  const qeColor hover(1, 254, 3);  // no layer's colour
  view.display.SetColor(1, 8, hover);
  constexpr int32_t kW = 320, kH = 200;
  const qeLibrary::qeTransform T = view.Fit(kW, kH);
  tools::TiledFrame frame(kW, kH, 1, true);
  frame.DrawMain(&board.board, view, T);
  const std::vector<uint32_t> layerImage(frame.Frame().begin(), frame.Frame().end());
  // Under the pointer: in the hover list with the hover flag, as the
  // view's hover pick leaves it.
  board.board.GetSelectionManager().GetList(16)->AddTail(plane);
  plane->SetFlags(plane->GetFlags() | 16);
  frame.DrawOverlay(&board.board, view, T);
  board.board.GetSelectionManager().ClearMode(16);

  const qePoint a = T.GetTransformedPoint(qePoint(x1, y2)), b = T.GetTransformedPoint(qePoint(x2, y1));
  const int left = static_cast<int>(a.x), top = static_cast<int>(a.y);
  const int right = static_cast<int>(b.x), bottom = static_cast<int>(b.y);
  ASSERT_GT(right - left, 100);
  ASSERT_GT(bottom - top, 60);
  const uint32_t mark = (1u << 16) | (254u << 8) | 3u;
  auto at = [&](int x, int y) { return frame.Frame()[static_cast<size_t>(y) * kW + x]; };
  // Inside the edge the overlay changed nothing: the plane's copper, and
  // everything on it, shows as in the layer image.
  int inside = 0;
  for (int y = top + 2; y <= bottom - 2; ++y)
    for (int x = left + 2; x <= right - 2; ++x)
      inside += at(x, y) != layerImage[static_cast<size_t>(y) * kW + x];
  EXPECT_EQ(inside, 0);
  // Each side of the edge, the closing one (left) among them, is marked
  // along its length (within a pixel of where the side maps).
  auto marked = [&](int x, int y, bool horizontal) {
    for (int d = -1; d <= 1; ++d)
      if (at(horizontal ? x : x + d, horizontal ? y + d : y) == mark) return true;
    return false;
  };
  int on = 0, all = 0;
  for (int x = left + 2; x <= right - 2; ++x, all += 2) on += marked(x, top, true) + marked(x, bottom, true);
  EXPECT_EQ(on, all) << "top and bottom";
  on = all = 0;
  for (int y = top + 2; y <= bottom - 2; ++y, ++all) on += marked(right, y, false);
  EXPECT_EQ(on, all) << "right";
  on = all = 0;
  for (int y = top + 2; y <= bottom - 2; ++y, ++all) on += marked(left, y, false);
  EXPECT_EQ(on, all) << "left, from the outline's last point back to its first";
}
