// The review page over 10,000 reviews with a reply each by 20 reviewers
// (40,000 grid rows): a rebuild, a rebuild after a search, Next with the
// review's stored settings restored and its zoom, and a flag click (which
// rebuilds). Goals: a rebuild under 0.5 s, Next under 20 ms.
//
// Peer in the same run: the bare kit grid filled with the same 40,000 rows
// (the same texts, no reviews behind them).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "model/qeLibBoard.h"
#include "model/qePcbReview.h"
#include "platform/ui/widget.h"
#include "ui/qeCBCGPGridCtrl.h"
#include "ui/qeReviewPage.h"
#include "../view/synthetic_board.h"
#include "view/qePCBView.h"
#include "view/qeQuietViewFrame.h"
#include "view/qeReviewItemProc.h"

using namespace qeLibrary;

namespace {

constexpr int32_t kReviews = 10000, kReviewers = 20;
constexpr int32_t kKind = 0x7B1000;

// The view pointer is borrowed and stays null until ReviewBoard's constructor sets it, which it
// does before handing this host to the page.
class BenchHost : public qeReviewHost {
 public:
  qePCBView* GetReviewView() override { return view; }
  qePCBView* view = nullptr;
};

// The fixture makes 10,000 reviews with one reply each before the page exists, so the page is
// created over a finished set.
struct ReviewBoard {
  ReviewBoard() {
    view = std::make_unique<qePCBView>();
    qeBench::LoadSyntheticBoard(*view, frame, kKind, 2000);
    view->ZoomAll(false);
    qeReviewItemProc& proc = view->m_reviewProc;
    for (int32_t i = 0; i < kReviews; ++i) {
      qePcbReview* review = proc.CreateReview(view.get());
      proc.CommitReview(view.get(), review);
      review->SetReviewer(("reviewer " + std::to_string(i % kReviewers)).c_str());
      review->SetComment(("comment number " + std::to_string(i) + " about the part near the edge").c_str());
      review->flagState = i % 3;
      review->expanded = 1;
      // Each review gets its own 10 by 5 box one unit further along the diagonal (review 3 spans
      // 3,3 to 13,8), so stepping through reviews changes the place shown.
      review->SetBoundBox(qeRect(i, i, i + 10, i + 5));
      qePcbReview* reply = proc.ReplyToReview(view.get(), review);
      // The reply comes from the next reviewer, wrapping at the end: review 19 is by reviewer 19
      // and its reply by reviewer 0.
      reply->SetReviewer(("reviewer " + std::to_string((i + 1) % kReviewers)).c_str());
      reply->SetComment("agreed");
    }
    view->m_currentReview = nullptr;
    host.view = view.get();
    parent = std::make_unique<plat::ui::Widget>("Pane", nullptr);
    page.SetHost(&host);
    page.CreateAsChild(parent.get());
    page.LayoutControls(320, 900);
  }
  // Members are destroyed in reverse order, so the page goes before its parent widget, host and
  // view, and the view before the frame it was loaded with. Keep this order.
  qeQuietViewFrame frame;
  std::unique_ptr<qePCBView> view;
  BenchHost host;
  std::unique_ptr<plat::ui::Widget> parent;
  qeQReviewDlg page;
};

// Built on the first call, before that benchmark's timed loop, then shared by the four review
// benchmarks. Search text, selection and flag changes therefore carry over from one to the next.
ReviewBoard& Board() {
  static ReviewBoard board;
  return board;
}

void BM_ReviewRebuild(benchmark::State& state) {
  ReviewBoard& b = Board();
  b.view->m_reviewFilter.SetSearchText("");
  for (auto _ : state) b.page.RefreshReviews();
  state.counters["rows"] = static_cast<double>(b.page.GetGrid()->DisplayRows().size());
}
BENCHMARK(BM_ReviewRebuild)->Unit(benchmark::kMillisecond);

void BM_ReviewSearchRebuild(benchmark::State& state) {
  ReviewBoard& b = Board();
  // As a plain substring this occurs in 111 comments: 99, 990 to 999 and 9900 to 9999. No reply
  // contains it.
  b.view->m_reviewFilter.SetSearchText("number 99");
  for (auto _ : state) b.page.RefreshReviews();
  state.counters["entries"] = static_cast<double>(b.page.GetGrid()->Entries().size());
  // The filter lives in the shared view, so it is emptied after the entry count is taken;
  // BM_ReviewFlagClick does not reset it and relies on this.
  b.view->m_reviewFilter.SetSearchText("");
  b.page.RefreshReviews();
}
BENCHMARK(BM_ReviewSearchRebuild)->Unit(benchmark::kMillisecond);

void BM_ReviewNext(benchmark::State& state) {
  ReviewBoard& b = Board();
  b.view->m_reviewFilter.SetSearchText("");
  b.page.RefreshReviews();
  qeReviewGrid& grid = *b.page.GetGrid();
  grid.SelectEntry(grid.Entries().front().get(), false);
  for (auto _ : state) grid.SelectNext();
  benchmark::DoNotOptimize(b.view->m_currentReview);
}
BENCHMARK(BM_ReviewNext)->Unit(benchmark::kMillisecond);

void BM_ReviewFlagClick(benchmark::State& state) {
  ReviewBoard& b = Board();
  b.page.RefreshReviews();
  qeReviewGrid& grid = *b.page.GetGrid();
  for (auto _ : state) {
    // The first entry is fetched anew each time because the flag click rebuilds the list; the
    // selection is part of the measured time.
    grid.SelectEntry(grid.Entries().front().get(), false);
    grid.ClickFlag();
  }
}
BENCHMARK(BM_ReviewFlagClick)->Unit(benchmark::kMillisecond);

// The peer: the bare grid with the same rows and texts.
void BM_ReviewPeerBareGridFill(benchmark::State& state) {
  plat::ui::Widget parent("Pane", nullptr);
  qeCBCGPGridCtrl grid(&parent, 1);
  for (const char* title : {"Dummy", "Icon", "Name", "Time", "Review ID"}) grid.AddColumn(title, 100);
  for (auto _ : state) {
    grid.BeginUpdate();
    // Without this the rows would pile up from one iteration to the next.
    grid.DeleteAll();
    for (int32_t i = 0; i < kReviews; ++i)
      for (int32_t part = 0; part < 2; ++part) {
        // Two parts of a header and a comment row each give 10,000 x 2 x 2 = 40,000 rows.
        const int32_t header = grid.AddRow(0);
        grid.SetCell(header, 1, plat::ui::GridCell::Integer(i % 3));
        grid.SetCell(header, 2, plat::ui::GridCell::Text("reviewer " + std::to_string(i % kReviewers)));
        grid.SetCell(header, 3, plat::ui::GridCell::Text("2026-12-14 19:00:00"));
        const int32_t comment = grid.AddRow(header);
        grid.SetCell(comment, 1, plat::ui::GridCell::Text("comment number " + std::to_string(i)));
      }
    grid.EndUpdate();
  }
  state.counters["rows"] = static_cast<double>(grid.DisplayRows().size());
}
BENCHMARK(BM_ReviewPeerBareGridFill)->Unit(benchmark::kMillisecond);

}  // namespace
