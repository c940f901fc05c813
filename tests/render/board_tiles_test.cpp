// Four draw states on four threads, each drawing one of 2 x 2 tiles of a
// routed board as the design view does, give the picture one state draws
// of the whole frame, away from a 2-pixel band at the seams: the layer
// image at fit view and zoomed in, and the overlay of a selected net.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "board_view.h"

namespace {

// Pixels that differ outside the band of `band` pixels around the seams.
int Differences(const tools::TiledFrame& a, const tools::TiledFrame& b, int32_t band) {
  const int32_t w = a.GetWidth(), h = a.GetHeight();
  int n = 0;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      if (std::abs(x - w / 2) < band || std::abs(y - h / 2) < band) continue;
      n += a.Frame()[static_cast<size_t>(y) * w + x] != b.Frame()[static_cast<size_t>(y) * w + x];
    }
  return n;
}

int Painted(const tools::TiledFrame& frame) {
  int n = 0;
  for (uint32_t p : frame.Frame()) n += p != 0;
  return n;
}

}  // namespace

TEST(BoardTiles, FourTilesOnFourThreadsMatchOneStateDrawingTheFrame) {
  tools::SyntheticBoard board(4000);
  tools::BoardView view(&board.board);
  for (double zoom : {1.0, 3.5}) {
    SCOPED_TRACE(zoom);
    const qeLibrary::qeTransform T = view.Fit(321, 181, zoom);
    tools::TiledFrame whole(321, 181, 1, true);
    tools::TiledFrame tiled(321, 181, 4, true);
    whole.DrawMain(&board.board, view, T);
    tiled.DrawMain(&board.board, view, T);
    EXPECT_GT(Painted(whole), 321 * 181 / 2);
    EXPECT_EQ(Differences(whole, tiled, 2), 0);
    const std::vector<uint32_t> layerImage = whole.Frame();
    board.board.GetSelectionManager().SetObjectMode(&board.bigNet, true, 1);
    whole.DrawOverlay(&board.board, view, T);
    tiled.DrawOverlay(&board.board, view, T);
    board.board.GetSelectionManager().ClearSelection();
    int changed = 0;
    for (size_t i = 0; i < layerImage.size(); ++i) changed += layerImage[i] != whole.Frame()[i];
    EXPECT_GT(changed, 100);  // the net's pins and traces in the Select colour
    EXPECT_EQ(Differences(whole, tiled, 2), 0);
  }
}
