// The review page and its grid over a loaded board with reviews: entries,
// placeholders and edits, row heights, flags, stepping, choosing with zoom
// and stored settings, copy, the context menu, the search timer and the
// Filter and View menus.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "geometry/qePolygon.h"
#include "model/qeMgrObjCad.h"
#include "model/qePcbGraphicShape.h"
#include "model/qePcbReview.h"
#include "platform/clipboard.h"
#include "platform/ui/controls.h"
#include "platform/ui/driver.h"
#include "platform/ui/ui_fixture.h"
#include "platform/window.h"
#include "render/qeDisplayDB.h"
#include "ui/qeQuickMenuLayerDlg.h"
#include "ui/qeReviewPage.h"
#include "view/qePCBView.h"
#include "view/view_fixture.h"

namespace qeTest {
namespace {

using plat::ui::InputEvent;
using D = qeQReviewDlg;
using G = qeReviewGrid;

// Building a std::string from a null pointer is undefined, so a text that was never set reads as
// "" and can be compared like the others.
std::string S(const qeString& text) { return text.GetText() != nullptr ? text.GetText() : ""; }

// The frame records which display panes were refreshed.
class ReviewPageFrame : public RecordingFrame {
 public:
  // The bits are recorded as a signed number, so a refresh with all bits set reads "display panes
  // -1".
  void UpdateDisplayPanes(int bits) override { Record("display panes " + std::to_string(bits)); }
};

// Gives the page its view and answers its menus without showing them. The view pointer is borrowed
// and may be null, which a test uses to see how the page behaves without a view.
class ReviewHost : public qeReviewHost {
 public:
  qePCBView* GetReviewView() override { return view; }
  void UpdateSelectionInfo() override { ++selectionUpdates; }
  // Returns at once with the preset answer, so the caller runs straight on as if the user had
  // picked that command; 0 means the menu was closed without a choice.
  int32_t TrackMenu(plat::ui::Menu& menu, int32_t, int32_t, plat::ui::Widget*) override {
    shown.push_back(menu);
    return answer;
  }
  qePCBView* view = nullptr;
  int32_t answer = 0;
  int32_t selectionUpdates = 0;
  std::vector<plat::ui::Menu> shown;
};

class ReviewPageTest : public plat::ui::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The frame and the view refer to each other: the view is loaded with the frame, and the frame
    // is then given the view. The host gets its view before the page gets the host, so the page
    // can reach a loaded view from its creation on.
    view = LoadedView(frame, 200);
    frame.view = view.get();
    view->m_relayer = false;
    host.view = view.get();
    parent = std::make_unique<plat::ui::Widget>("Pane", nullptr);
    parent->SetRect({0, 0, 320, 600});
    page.SetHost(&host);
    ASSERT_TRUE(page.CreateAsChild(parent.get()));
    page.Window()->SetRect({0, 0, 320, 600});
    page.LayoutControls(320, 600);
  }
  // The page ends first, while its parent widget and the view it works on still exist. The
  // clipboard is shared by the process and is reset so that copied text does not reach the next
  // test.
  void TearDown() override {
    page.EndDialog(0);
    parent.reset();
    view.reset();
    plat::Clipboard::Instance().Reset();
    UiTest::TearDown();
  }

  // A committed review with a rectangle over `box` (its bounding box).
  qePcbReview* AddReview(const char* reviewer, const char* comment, int32_t state, const qeRect& box) {
    // The outline and the kind are set before the geometry is built from the box, and the review's
    // bounding box is updated after that, since zooming reads it. The current review is cleared at
    // the end so that a test starts with nothing chosen.
    qeReviewItemProc& proc = view->m_reviewProc;
    qePcbReview* review = proc.CreateReview(view.get());
    proc.CommitReview(view.get(), review);
    auto* shape = new qePcbShape();
    shape->SetOutline(new qePolygon());
    shape->SetMarkupKind(qeReviewItemProc::KIND_RECT);
    review->AddChild(shape);
    qeReviewItemProc::BuildShapeGeometry(shape, box);
    review->XUpdateBoundBox();
    review->SetReviewer(reviewer);
    review->SetComment(comment);
    review->flagState = state;
    review->expanded = 1;
    view->m_currentReview = nullptr;
    return review;
  }
  // The flag state is left as ReplyToReview sets it, which is FLAG_REPLY; the flag test relies on
  // that.
  qePcbReview* AddReply(qePcbReview* review, const char* reviewer, const char* comment) {
    qePcbReview* reply = view->m_reviewProc.ReplyToReview(view.get(), review);
    reply->SetReviewer(reviewer);
    reply->SetComment(comment);
    view->m_currentReview = nullptr;
    return reply;
  }
  G& Grid() { return *page.GetGrid(); }
  // Gives null for a review that the filter hides. Tests ask again after an edit or a refresh,
  // because a rebuild may replace the entries.
  qeGridRow* Entry(const qePcbReview* review) { return Grid().EntryOf(review); }
  std::string Shown(int32_t row, int32_t col) {
    const plat::ui::GridCell* cell = Grid().Cell(row, col);
    return cell != nullptr ? cell->Display() : "<none>";
  }
  // Hands the key directly to the grid's own handler, so neither focus nor the routing of
  // DeliverInput plays a part.
  void Key(int32_t key, uint32_t modifiers = 0) {
    InputEvent event;
    event.kind = InputEvent::Kind::KeyDown;
    event.key = key;
    event.modifiers = modifiers;
    Grid().OnInput(event);
  }

  // Members are destroyed in reverse order: the page goes first, and the frame outlives the view
  // that was loaded with it.
  ReviewPageFrame frame;
  ReviewHost host;
  std::unique_ptr<qePCBView> view;
  std::unique_ptr<plat::ui::Widget> parent;
  D page;
};

// ------------------------------------------------------------------ entries

TEST_F(ReviewPageTest, EntriesShowFlagReviewerTimeAndTheCommentUnderThem) {
  qePcbReview* a = AddReview("ann", "check the via", 0, {0, 0, 10, 10});
  qePcbReview* b = AddReview("bob", "", 1, {20, 20, 30, 30});
  qePcbReview* reply = AddReply(a, "cid", "done");
  page.RefreshReviews();
  // A reply has an entry of its own, so two reviews and one reply make three.
  ASSERT_EQ(Grid().Entries().size(), 3u);
  const qeGridRow* ea = Entry(a);
  EXPECT_EQ(Grid().ColumnTitle(4), "Review ID");
  EXPECT_EQ(Grid().ColumnWidth(4), 0);
  EXPECT_EQ(Shown(ea->header, G::COL_NAME), "ann");
  EXPECT_EQ(Shown(ea->header, G::COL_TIME), S(a->GetTimeStamp()));
  // State 0 shows the follow-up image and state 1 the complete one, while a reply has its own
  // image.
  EXPECT_EQ(Grid().Cell(ea->header, G::COL_ICON)->image, CFlagItem::kImageFollowUp);
  EXPECT_EQ(Grid().Cell(Entry(b)->header, G::COL_ICON)->image, CFlagItem::kImageComplete);
  EXPECT_EQ(Grid().Cell(Entry(reply)->header, G::COL_ICON)->image, CFlagItem::kImageReply);
  // The hidden column names the review by its stable id, never its address.
  EXPECT_EQ(Grid().Cell(ea->header, G::COL_ID)->integer, static_cast<int64_t>(a->GetObjectId()));
  EXPECT_EQ(Grid().EntryOfRow(ea->comment), ea);
  // The comment row sits under the header, its cells 1 to 3 merged; the
  // reply nests under its review.
  EXPECT_EQ(Grid().ParentOf(ea->comment), ea->header);
  EXPECT_EQ(Grid().ParentOf(Entry(reply)->header), ea->header);
  // Merged ranges are looked up by the position on screen, so the row number is translated first.
  const int32_t at = Grid().DisplayIndex(ea->comment);
  const plat::ui::GridRange* merged = Grid().MergedAt(at, 2);
  ASSERT_NE(merged, nullptr);
  EXPECT_EQ(merged->left, 1);
  EXPECT_EQ(merged->right, 3);
}

// The grey text is display only. It must not turn into the comment when the editor is opened and
// left, nor be there to edit.
TEST_F(ReviewPageTest, AnEmptyCommentShowsTheGreyPlaceholderAndEditsFromAnEmptyEditor) {
  qePcbReview* a = AddReview("ann", "", 0, {0, 0, 10, 10});
  page.RefreshReviews();
  qeGridRow* entry = Entry(a);
  EXPECT_EQ(Shown(entry->comment, G::COL_ICON), "Comment..");
  EXPECT_EQ(Grid().Cell(entry->comment, G::COL_ICON)->textColour, 0x7F7F7F);
  Grid().SelectEntry(entry, false);

  // Left empty: the placeholder comes back, the review keeps no text.
  ASSERT_TRUE(Grid().BeginCellEdit(entry->comment, G::COL_ICON));
  // Opening the editor empties the cell; otherwise the user would have to delete "Comment.."
  // before typing.
  EXPECT_EQ(Shown(entry->comment, G::COL_ICON), "");
  const std::string empty;
  Grid().EndCellEdit(entry->comment, G::COL_ICON, &empty);
  EXPECT_EQ(Shown(entry->comment, G::COL_ICON), "Comment..");
  EXPECT_EQ(Grid().Cell(entry->comment, G::COL_ICON)->textColour, 0x7F7F7F);
  EXPECT_EQ(S(a->GetComment()), "");

  // Typed: the review takes it in the default colour and is touched.
  a->SetTimeStampText("2000-01-01 00:00:00");
  ASSERT_TRUE(Grid().BeginCellEdit(entry->comment, G::COL_ICON));
  const std::string typed = "move C12";
  Grid().EndCellEdit(entry->comment, G::COL_ICON, &typed);
  EXPECT_EQ(S(a->GetComment()), "move C12");
  // The edit may have rebuilt the list, so the entry is fetched anew rather than used through the
  // old pointer.
  entry = Entry(a);
  EXPECT_EQ(Shown(entry->comment, G::COL_ICON), "move C12");
  EXPECT_EQ(Grid().Cell(entry->comment, G::COL_ICON)->textColour, -1);
  // The stamp was first set to a date long past, so the change shows even if the whole test runs
  // within one second.
  EXPECT_NE(S(a->GetTimeStamp()), "2000-01-01 00:00:00");
  EXPECT_EQ(Shown(entry->header, G::COL_TIME), S(a->GetTimeStamp()));

  // The reviewer's name in the header row; the time is not editable.
  ASSERT_TRUE(Grid().BeginCellEdit(entry->header, G::COL_NAME));
  const std::string name = "dora";
  Grid().EndCellEdit(entry->header, G::COL_NAME, &name);
  EXPECT_EQ(S(a->GetReviewer()), "dora");
  EXPECT_FALSE(Grid().BeginCellEdit(Entry(a)->header, G::COL_TIME));
}

// Typing on the chosen entry goes into its comment, every letter, and the
// panes then keep the keys from the view's key-in; a double click on the
// comment row edits the comment wherever it lands on the merged cells.
TEST_F(ReviewPageTest, TypedLettersAllGoIntoTheChosenEntrysComment) {
  qePcbReview* a = AddReview("ann", "", 0, {0, 0, 10, 10});
  qePcbReview* b = AddReview("bob", "old", 0, {20, 20, 30, 30});
  page.RefreshReviews();
  // Sends one Char event per letter and tells whether all of them were used. DeliverInput stands
  // left of the &&, so later letters are still delivered after one is refused.
  auto type = [&](const std::string& text, uint32_t modifiers = 0) {
    bool used = true;
    for (char c : text) {
      InputEvent event;
      event.kind = InputEvent::Kind::Char;
      event.key = static_cast<unsigned char>(c);
      event.modifiers = modifiers;
      used = plat::ui::DeliverInput(Grid().Handle(), event) && used;
    }
    return used;
  };
  // The screen's editor ends with what it shows.
  auto finish = [&] {
    // The text is read before the edit ends, because ending it clears "edit.text".
    const std::string typed = Grid().Prop("edit.text");
    Grid().EndEdit(&typed);
  };
  EXPECT_FALSE(qeIsTextField(&Grid())) << "nothing chosen: keys are the view's";
  EXPECT_FALSE(type("x")) << "nothing chosen, nothing edited";
  Grid().SelectEntry(Entry(a), false);
  // Choosing an entry makes its comment row current, not its header, which is why letters go to
  // the comment without a further click.
  ASSERT_EQ(Grid().CurrentRow(), Entry(a)->comment);
  EXPECT_TRUE(qeIsTextField(&Grid())) << "the chosen comment takes the letters";
  EXPECT_FALSE(type("c", plat::ui::kModControl)) << "Ctrl+C stays a key";
  EXPECT_FALSE(Grid().Editing());
  // The first letter opens the editor and the rest must follow it in; losing either would leave
  // "heck R1" or just "C".
  ASSERT_TRUE(type("Check R1"));
  EXPECT_EQ(Grid().Prop("editing"), std::to_string(Entry(a)->comment) + "," + std::to_string(G::COL_ICON));
  EXPECT_EQ(Grid().Prop("edit.text"), "Check R1");
  finish();
  EXPECT_EQ(S(a->GetComment()), "Check R1");
  EXPECT_EQ(Grid().Prop("edit.text"), "");

  // The comment row's cells under Name and Time are the comment's; letters
  // typed before the editor shows replace the comment it shows selected.
  Grid().SelectEntry(Entry(b), false);
  // The edit is asked for under Time but opens in COL_ICON, the first of the merged cells and the
  // one that holds the comment.
  ASSERT_TRUE(Grid().BeginCellEdit(Entry(b)->comment, G::COL_TIME));
  EXPECT_EQ(Grid().Prop("editing"), std::to_string(Entry(b)->comment) + "," + std::to_string(G::COL_ICON));
  // Unlike the placeholder, a real comment stays in the cell when the editor opens.
  EXPECT_EQ(Shown(Entry(b)->comment, G::COL_ICON), "old");
  // The "m" replaces the selected "old" and the other letters are appended, giving "move C12" and
  // not "oldmove C12".
  ASSERT_TRUE(type("move C12"));
  EXPECT_EQ(Grid().Prop("edit.text"), "move C12");
  finish();
  EXPECT_EQ(S(b->GetComment()), "move C12");

  // On the header row the letters are the reviewer's name; the time takes
  // none.
  Grid().SetCurrent(Entry(b)->header, G::COL_NAME);
  ASSERT_TRUE(type("dora"));
  finish();
  EXPECT_EQ(S(b->GetReviewer()), "dora");
  // The time cannot be edited, so the grid does not count as a text field here and the letters are
  // left to the view.
  Grid().SetCurrent(Entry(b)->header, G::COL_TIME);
  EXPECT_FALSE(qeIsTextField(&Grid()));
  EXPECT_FALSE(type("x"));
  EXPECT_FALSE(Grid().Editing());
}

TEST_F(ReviewPageTest, CommentRowsAreAsHighAsTheirCountedLines) {
  // The results follow from one count: the number of lines, plus each width divided by 275 in
  // whole numbers, less a sixth of the sum, and at least 2. A width of 600 gives 1 + 2 = 3, of
  // which a sixth is 0; twelve short lines give 12 - 2 = 10.
  struct Case {
    std::vector<int32_t> widths;
    int32_t lines;
  } cases[] = {
      {{0}, 2},                                     // one short line
      {{100, 100}, 2},                              //
      {{0, 0, 0, 0, 0, 0}, 5},                      // six lines
      {std::vector<int32_t>(12, 10), 10},           // twelve lines
      {{600}, 3},                                   // one line wrapping twice
      {{274, 275, 550}, 5},                         // 3 + 0 + 1 + 2, less a sixth
  };
  for (const Case& c : cases) EXPECT_EQ(G::CommentLineCount(c.widths), c.lines) << c.widths.size();
  qePcbReview* one = AddReview("ann", "short", 0, {0, 0, 10, 10});
  qePcbReview* twelve = AddReview("ann", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12", 0, {0, 0, 10, 10});
  page.RefreshReviews();
  EXPECT_EQ(Grid().RowLines(Entry(one)->comment), 2);
  EXPECT_EQ(Grid().RowLines(Entry(twelve)->comment), 10);
  // The minimum of two lines is for comment rows; a header keeps one.
  EXPECT_EQ(Grid().RowLines(Entry(one)->header), 1);
}

// The review starts as cleared, state 2, so the first click wraps round to follow-up, 0, and the
// next two lead through complete, 1, back to 2.
TEST_F(ReviewPageTest, ThreeFlagClicksComeBackAndARepliesFlagNeverChanges) {
  qePcbReview* a = AddReview("ann", "x", qeGfxReview::FLAG_CLEARED, {0, 0, 10, 10});
  qePcbReview* reply = AddReply(a, "bob", "y");
  page.RefreshReviews();
  Grid().SelectEntry(Entry(a), false);
  std::vector<int32_t> states;
  for (int i = 0; i < 3; ++i) {
    Grid().ClickFlag();
    states.push_back(a->flagState);
  }
  EXPECT_EQ(states, (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(Grid().Cell(Entry(a)->header, G::COL_ICON)->image, CFlagItem::kImageNoFlag);
  Grid().SelectEntry(Entry(reply), false);
  Grid().ClickFlag();
  // The state is also set directly, since a reply has to refuse that just as it refuses the click.
  Grid().SetFlagState(qeGfxReview::FLAG_COMPLETE);
  EXPECT_EQ(reply->flagState, qeGfxReview::FLAG_REPLY);
}

// Three reviews are needed to tell wrapping from stepping: from the last one, the neighbour is
// "bob", and "ann" is reached by going round the end.
TEST_F(ReviewPageTest, NextWrapsToTheFirstAndPreviousBackToTheLast) {
  qePcbReview* a = AddReview("ann", "a", 0, {0, 0, 10, 10});
  AddReview("bob", "b", 0, {20, 0, 30, 10});
  qePcbReview* c = AddReview("cid", "c", 0, {40, 0, 50, 10});
  page.RefreshReviews();
  // Nothing to step from without a current entry.
  page.OnNext();
  EXPECT_EQ(view->m_currentReview, nullptr);
  Grid().SelectEntry(Entry(c), false);
  page.OnNext();
  EXPECT_EQ(view->m_currentReview, a);
  page.OnPrevious();
  EXPECT_EQ(view->m_currentReview, c);
  // The keys step too.
  Key(plat::ui::kKeyDown);
  // Down steps forward and Left steps back, with the same wrapping as the two page commands.
  EXPECT_EQ(view->m_currentReview, a);
  Key(plat::ui::kKeyLeft);
  EXPECT_EQ(view->m_currentReview, c);
  Key(plat::ui::kKeyEscape);
  // Escape has to clear both sides, the view's current review and the grid's entry, or they would
  // disagree about what is chosen.
  EXPECT_EQ(view->m_currentReview, nullptr);
  EXPECT_EQ(Grid().CurrentEntry(), nullptr);
}

// A reply has no shape of its own here, so the box and the stored settings come from the review it
// answers, while the reply itself becomes current.
TEST_F(ReviewPageTest, ChoosingAReplyZoomsToItsReviewAndRestoresTheStoredSettings) {
  qePcbReview* a = AddReview("ann", "a", 0, {100, 100, 200, 150});
  qePcbReview* reply = AddReply(a, "bob", "b");
  page.RefreshReviews();
  // The settings stored with the review differ from the view's.
  qeDisplayDB* stored = view->FindReviewDisplay(a->GetReviewId());
  ASSERT_NE(stored, nullptr);
  // The two sides are given different values, so a 1 in the view afterwards can only have come
  // from the stored settings.
  stored->SetOption(12, 1);
  view->m_displayDB.SetOption(12, 0);
  // The second argument asks for the zoom; tests that just need a chosen entry pass false.
  Grid().SelectEntry(Entry(reply), true);
  EXPECT_EQ(view->m_currentReview, reply);
  EXPECT_EQ(view->m_displayDB.GetOption(12), 1u);
  EXPECT_EQ(frame.Only("display panes").back(), "display panes -1");
  // The view shows the review's box grown by a fifth of its size each way.
  const qeRect box = a->GetBoundBox();
  const qeRect shown = view->GetViewRect();
  // For the box from (100, 100) to (200, 150) the view must cover at least x 80 to 220 and y 90 to
  // 160. These limits are one-sided because fitting the window's proportions may show more along
  // one axis; the small tolerance absorbs rounding.
  EXPECT_LE(shown.GetMinX(), box.GetMinX() - box.GetWidth() * 0.2 + 1e-6);
  EXPECT_GE(shown.GetMaxX(), box.GetMaxX() + box.GetWidth() * 0.2 - 1e-6);
  EXPECT_LE(shown.GetMinY(), box.GetMinY() - box.GetHeight() * 0.2 + 1e-6);
  EXPECT_GE(shown.GetMaxY(), box.GetMaxY() + box.GetHeight() * 0.2 - 1e-6);
  // Without an upper limit, a view that still showed the whole board would pass the four checks
  // above.
  EXPECT_LT(shown.GetWidth(), box.GetWidth() * 3) << "zoomed in to the box";
}

// The opposite direction to choosing: changing a review copies the view's settings into the stored
// ones.
TEST_F(ReviewPageTest, TouchingAReviewStoresTheViewsSettingsAndNeverRestoresThem) {
  qePcbReview* a = AddReview("ann", "a", 0, {0, 0, 10, 10});
  page.RefreshReviews();
  Grid().SelectEntry(Entry(a), false);
  // Both values are set after the entry is chosen, so choosing cannot even them out. A restore in
  // the wrong direction would leave 0 on both sides instead of 1.
  view->m_displayDB.SetOption(12, 1);
  view->FindReviewDisplay(a->GetReviewId())->SetOption(12, 0);
  Grid().SetFlagState(qeGfxReview::FLAG_COMPLETE);
  EXPECT_EQ(view->FindReviewDisplay(a->GetReviewId())->GetOption(12), 1u);
  EXPECT_EQ(view->m_displayDB.GetOption(12), 1u);
}

TEST_F(ReviewPageTest, AReplyThatPassesAloneIsListedAtTopLevel) {
  qePcbReview* a = AddReview("ann", "a", 0, {0, 0, 10, 10});
  qePcbReview* reply = AddReply(a, "bob", "b");
  // The list of reviewers is built first so that "ann" is in it when she is toggled off.
  view->m_reviewFilter.RebuildReviewers(view->GetBoardPtr());
  view->m_reviewFilter.ToggleReviewer("ann");
  page.RefreshReviews();
  EXPECT_EQ(Entry(a), nullptr);
  ASSERT_NE(Entry(reply), nullptr);
  // Parent 0 is the top level: with its review filtered out, the reply has no header to nest
  // under.
  EXPECT_EQ(Grid().ParentOf(Entry(reply)->header), 0);
}

TEST_F(ReviewPageTest, CtrlCCopiesReviewerTimeAndComment) {
  struct Case {
    const char* reviewer;
    // The second case leaves both texts empty and expects "Reviewer" and "Comment.." in their
    // place, so the copied text keeps its form.
    const char* comment;
    std::string expected;  // after the time stamp
  } cases[] = {{"ann", "check R1", "ann: T\ncheck R1"}, {"", "", "Reviewer: T\nComment.."}};
  for (const Case& c : cases) {
    qePcbReview* review = AddReview(c.reviewer, c.comment, 0, {0, 0, 10, 10});
    // A fixed stamp makes the copied text predictable.
    review->SetTimeStampText("T");
    page.RefreshReviews();
    Grid().SelectEntry(Entry(review), false);
    Key('C', plat::ui::kModControl);
    std::string bytes;
    ASSERT_TRUE(plat::Clipboard::Instance().GetData(plat::kClipText, bytes));
    // Going through c_str cuts the data at its first NUL, so a terminator stored with the text
    // does not spoil the comparison.
    EXPECT_EQ(std::string(bytes.c_str()), c.expected);
  }
}

TEST_F(ReviewPageTest, ContextMenuStatesFollowTheCurrentEntry) {
  qePcbReview* a = AddReview("ann", "a", qeGfxReview::FLAG_COMPLETE, {0, 0, 10, 10});
  qePcbReview* reply = AddReply(a, "bob", "b");
  page.RefreshReviews();
  struct Case {
    qePcbReview* current;
    std::vector<std::pair<int32_t, bool>> enabled;
    // The flag command that carries the check mark, or 0 for none. A reply has none, as its state
    // is not one of the three.
    int32_t checked;
  } cases[] = {
      {nullptr,
       {{G::ID_CANCEL, false}, {G::ID_COPY, false}, {G::ID_FOLLOW_UP, false}, {G::ID_REPLY, false},
        {G::ID_DELETE, false}, {G::ID_EXPAND_ALL, true}, {G::ID_EXPAND_SELECTED, false}, {G::ID_COLLAPSE_ALL, true}},
       0},
      {a,
       {{G::ID_CANCEL, true}, {G::ID_FOLLOW_UP, true}, {G::ID_COMPLETE, true}, {G::ID_REPLY, true},
        {G::ID_COLLAPSE_SELECTED, true}},
       G::ID_COMPLETE},
      {reply, {{G::ID_COPY, true}, {G::ID_FOLLOW_UP, false}, {G::ID_CLEAR_FLAG, false}, {G::ID_DELETE, true}}, 0},
  };
  for (const Case& c : cases) {
    if (c.current != nullptr)
      Grid().SelectEntry(Entry(c.current), false);
    else
      Grid().ClearChoice();
    // The menu is built anew for each case because its states are taken from the entry that is
    // current at that moment.
    plat::ui::Menu menu = Grid().BuildContextMenu();
    for (const auto& [id, on] : c.enabled) {
      ASSERT_NE(menu.Find(id), nullptr) << id;
      EXPECT_EQ(menu.Find(id)->enabled, on) << id;
    }
    for (int32_t id : {G::ID_FOLLOW_UP, G::ID_COMPLETE, G::ID_CLEAR_FLAG})
      EXPECT_EQ(menu.Find(id)->checked, id == c.checked ? 1 : 0) << id;
  }
  // Closing the menu without a choice lets the entry go; a choice runs.
  Grid().SelectEntry(Entry(a), false);
  // The host answers as if follow-up had been picked, and the review, complete until now, must
  // change.
  host.answer = G::ID_FOLLOW_UP;
  Grid().ShowContextMenu(5, 5);
  EXPECT_EQ(a->flagState, qeGfxReview::FLAG_FOLLOW_UP);
  // With 0 as the answer no command runs, and the choice is dropped in the grid and in the view
  // alike.
  host.answer = 0;
  Grid().ShowContextMenu(5, 5);
  EXPECT_EQ(Grid().CurrentEntry(), nullptr);
  EXPECT_EQ(view->m_currentReview, nullptr);
}

// The open or closed state is kept in the review itself, as expanded, so it does not depend on the
// grid's rows.
TEST_F(ReviewPageTest, ExpandingAReviewOpensItsRepliesAndIsStored) {
  qePcbReview* a = AddReview("ann", "a", 0, {0, 0, 10, 10});
  qePcbReview* reply = AddReply(a, "bob", "b");
  page.RefreshReviews();
  Grid().CollapseAll();
  EXPECT_EQ(a->expanded, 0);
  // A row inside a closed parent is not on screen and has a negative display index.
  EXPECT_LT(Grid().DisplayIndex(Entry(reply)->header), 0);
  Grid().ExpandEntry(*Entry(a), true);
  EXPECT_EQ(a->expanded, 1);
  EXPECT_TRUE(Grid().Expanded(Entry(reply)->header));
  // The reply's comment row lies two levels down, so it shows only when both the review and the
  // reply are open.
  EXPECT_GE(Grid().DisplayIndex(Entry(reply)->comment), 0);
  // Merges follow the shown rows.
  EXPECT_NE(Grid().MergedAt(Grid().DisplayIndex(Entry(reply)->comment), 1), nullptr);
}

// ------------------------------------------------------------------ page

TEST_F(ReviewPageTest, NewReplyAndDeleteGoThroughTheReviewProcedure) {
  page.OnNew();
  ASSERT_EQ(Grid().Entries().size(), 1u);
  qePcbReview* review = Grid().Entries()[0]->review;
  EXPECT_EQ(view->m_currentReview, review);
  // A new review becomes current in the view and in the grid, which lets OnReply work on it
  // without a further choice.
  EXPECT_EQ(Grid().CurrentEntry(), Grid().Entries()[0].get());
  page.OnReply();
  ASSERT_EQ(Grid().Entries().size(), 2u);
  EXPECT_EQ(review->GetReplies().GetCount(), 1);
  EXPECT_TRUE(Grid().Expanded(Entry(review)->header));
  // The reply just made is the current entry, so it is what gets deleted; its review stays as the
  // one remaining entry.
  page.OnDelete();
  EXPECT_EQ(review->GetReplies().GetCount(), 0);
  // The count covers the whole test: deleting updates the selection info once, creating and
  // replying do not.
  EXPECT_EQ(host.selectionUpdates, 1);
  EXPECT_EQ(Grid().Entries().size(), 1u);
  // The buttons' states.
  Grid().ClearChoice();
  EXPECT_TRUE(page.IsCommandEnabled(D::IDC_NEW));
  EXPECT_FALSE(page.IsCommandEnabled(D::IDC_REPLY));
  EXPECT_FALSE(page.IsCommandEnabled(D::IDC_NEXT));
  // Without a view even New is disabled, and a refresh leaves an empty list instead of keeping
  // entries whose reviews can no longer be reached.
  host.view = nullptr;
  EXPECT_FALSE(page.IsCommandEnabled(D::IDC_NEW));
  page.RefreshReviews();
  EXPECT_TRUE(Grid().Entries().empty());
}

// Time comes from the fixture's clock, and a timer that is due runs when messages are pumped.
// Letters arrive at 0, 50 and 100 ms, and the loop ends at 150; 140 more make 190 ms since the
// last letter, and the final 10 reach 200.
TEST_F(ReviewPageTest, QuickTypingRebuildsOnce200MsAfterTheLastLetter) {
  AddReview("ann", "alpha", 0, {0, 0, 10, 10});
  AddReview("bob", "beta", 0, {0, 0, 10, 10});
  page.RefreshReviews();
  const int32_t before = page.RebuildCount();
  plat::ui::TestDriver driver(page);
  for (const char* text : {"a", "al", "alp"}) {
    ASSERT_TRUE(driver.Type(D::IDC_SEARCH, text));
    clock.Advance(50);
    plat::PumpMessages();
  }
  EXPECT_EQ(page.RebuildCount(), before);
  // The filter takes the search text at once; just the rebuild waits.
  EXPECT_EQ(S(view->m_reviewFilter.GetSearchText()), "alp");
  clock.Advance(140);
  plat::PumpMessages();
  EXPECT_EQ(page.RebuildCount(), before) << "190 ms after the last letter";
  clock.Advance(10);
  plat::PumpMessages();
  EXPECT_EQ(page.RebuildCount(), before + 1);
  EXPECT_EQ(Grid().Entries().size(), 1u);
  clock.Advance(1000);
  plat::PumpMessages();
  // The timer fires once per pause in typing, so a further second brings no second rebuild.
  EXPECT_EQ(page.RebuildCount(), before + 1);

  // Esc in the box clears the search and rebuilds at once.
  ASSERT_TRUE(driver.Type(D::IDC_SEARCH, "zz"));
  page.Item(D::IDC_SEARCH)->SetFocus();
  InputEvent esc;
  esc.kind = InputEvent::Kind::KeyDown;
  esc.key = plat::ui::kKeyEscape;
  plat::ui::DeliverInput(page.Item(D::IDC_SEARCH)->Handle(), esc);
  // Typing "zz" started the timer again, but no time has passed, so this rebuild comes from
  // Escape.
  EXPECT_EQ(page.RebuildCount(), before + 2);
  EXPECT_FALSE(page.IsTimerPending());
  EXPECT_EQ(page.Item(D::IDC_SEARCH)->Text(), "");
  EXPECT_EQ(S(view->m_reviewFilter.GetSearchText()), "");
  EXPECT_EQ(Grid().Entries().size(), 2u);
  clock.Advance(1000);
  plat::PumpMessages();
  EXPECT_EQ(page.RebuildCount(), before + 2) << "the pending timer was stopped";
}

// All works as a switch: if something is hidden it shows everything, and if everything is shown it
// hides everything. The flags and the reviewers follow the same rule.
TEST_F(ReviewPageTest, FlagAndReviewerAllShowEverythingThenHideEverything) {
  AddReview("ann", "a", 0, {0, 0, 10, 10});
  AddReview("bob", "b", 1, {0, 0, 10, 10});
  page.RefreshReviews();
  qeReviewFilter& filter = view->m_reviewFilter;
  // Two of the three flags are switched off behind the page's back, leaving follow-up as the one
  // still checked in the menu.
  filter.m_showComplete = filter.m_showNoFlag = 0;
  plat::ui::Menu menu = page.BuildViewMenu();
  EXPECT_EQ(menu.Find(D::ID_VIEW_FOLLOW_UP)->checked, 1);
  EXPECT_EQ(menu.Find(D::ID_VIEW_COMPLETE)->checked, 0);
  EXPECT_TRUE(menu.Find(D::ID_VIEW_SHOW_ALL)->enabled);
  page.RunViewCommand(D::ID_VIEW_FLAG_ALL);
  EXPECT_EQ(filter.m_showFollowUp + filter.m_showComplete + filter.m_showNoFlag, 3);
  EXPECT_EQ(Grid().Entries().size(), 2u);
  page.RunViewCommand(D::ID_VIEW_FLAG_ALL);
  EXPECT_EQ(filter.m_showFollowUp + filter.m_showComplete + filter.m_showNoFlag, 0);
  EXPECT_TRUE(Grid().Entries().empty());
  // Show All is the way back from a filter that hides everything.
  page.RunViewCommand(D::ID_VIEW_SHOW_ALL);
  EXPECT_EQ(Grid().Entries().size(), 2u);

  // Reviewers: one hidden, All shows them all, again hides them all.
  menu = page.BuildViewMenu();
  // Reviewer commands are numbered upwards from ID_VIEW_REVIEWER_FIRST, so + 1 is the second
  // reviewer in the list.
  ASSERT_NE(menu.Find(D::ID_VIEW_REVIEWER_FIRST + 1), nullptr);
  EXPECT_EQ(menu.Find(D::ID_VIEW_REVIEWER_FIRST + 1)->text, "bob");
  page.RunViewCommand(D::ID_VIEW_REVIEWER_FIRST + 1);
  EXPECT_EQ(Grid().Entries().size(), 1u);
  page.RunViewCommand(D::ID_VIEW_REVIEWER_ALL);
  EXPECT_EQ(Grid().Entries().size(), 2u);
  page.RunViewCommand(D::ID_VIEW_REVIEWER_ALL);
  EXPECT_TRUE(Grid().Entries().empty());
  // Closing the menu without a choice rebuilds nothing.
  const int32_t rebuilds = page.RebuildCount();
  // 0 is what the host returns for a menu closed without a choice.
  page.RunViewCommand(0);
  EXPECT_EQ(page.RebuildCount(), rebuilds);
}

TEST_F(ReviewPageTest, FilterMenuSearchesAndIsDisabledWithoutReviews) {
  // Walks through submenus as well. The lambda receives itself as an argument because it cannot
  // refer to itself by name, and separators are skipped since they are no commands.
  auto allDisabled = [](const std::vector<plat::ui::MenuItem>& items, auto&& self) -> bool {
    for (const plat::ui::MenuItem& item : items)
      if (!item.Separator() && (item.enabled || !self(item.sub, self))) return false;
    return true;
  };
  // Both menus are built before the board has a review; the same commands would be available
  // later.
  plat::ui::Menu empty = page.BuildFilterMenu();
  EXPECT_TRUE(allDisabled(empty.Items(), allDisabled));
  plat::ui::Menu viewMenu = page.BuildViewMenu();
  EXPECT_TRUE(allDisabled(viewMenu.Items(), allDisabled));

  AddReview("ann", "resistor", 0, {0, 0, 10, 10});
  AddReview("bob", "ann's capacitor", 0, {0, 0, 10, 10});
  // The text is set on the filter directly, so no search timer is involved and the command below
  // does the rebuild.
  view->m_reviewFilter.SetSearchText("ann");
  page.RunFilterCommand(D::ID_FILTER_ANYTHING);
  // "ann" is found as the first reviewer and inside the second review's comment, so both entries
  // pass.
  EXPECT_EQ(Grid().Entries().size(), 2u);
  page.RunFilterCommand(D::ID_FILTER_COMMENTS);  // reviewers only
  // Running the command switches comments off, which leaves the reviewers to search and just the
  // entry by "ann".
  EXPECT_EQ(Grid().Entries().size(), 1u);
  plat::ui::Menu menu = page.BuildFilterMenu();
  EXPECT_EQ(menu.Find(D::ID_FILTER_REVIEWERS)->checked, 1);
  EXPECT_EQ(menu.Find(D::ID_FILTER_COMMENTS)->checked, 0);
  EXPECT_TRUE(menu.Find(D::ID_FILTER_ANYTHING)->enabled);
}

}  // namespace
}  // namespace qeTest
