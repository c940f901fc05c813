// The reverse direction: a left-button release over Capture's design view
// reads Capture's selection through the registry and applies it to the
// active view; the probe-list reader, the read-back on a board and on a
// schematic, and the simpler forms of a reference designator.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "../view/view_fixture.h"
#include "cross_probe_fixture.h"
#include "model/qeCadPart.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrLayer.h"
#include "model/qeMgrObjCad.h"
#include "model/qeMgrPart.h"
#include "model/qeSchInst.h"
#include "model/qeSchNet.h"
#include "model/qeSchematic.h"
#include "render/qeDisplayDB.h"

using namespace qeLibrary;

namespace {

// Names the objects in the manager's list 1, in list order, so an expected vector checks the order
// of selection as well as its members. GetNext both returns the object and moves the iterator on,
// which is why the loop header has no step. A pin is named through its owner, as in "U4.1"; a type
// not handled here becomes "?" so that it fails a comparison instead of vanishing.
std::vector<std::string> Selected(const qeMgrObjCad& manager) {
  std::vector<std::string> out;
  for (auto it = manager.GetList(1)->GetIterator(); it.GetNode() != nullptr;) {
    const qeObjCad* o = it.GetNext();
    if (auto* c = dynamic_cast<const qeInstComp*>(o)) out.push_back(static_cast<const char*>(c->GetRefDes()));
    else if (auto* p = dynamic_cast<const qeInstPin*>(o))
      out.push_back(std::string(static_cast<const char*>(static_cast<const qeInstComp*>(p->GetOwner())->GetRefDes())) +
                    "." + static_cast<const char*>(p->GetPinNumber()));
    else if (auto* n = dynamic_cast<const qeCadNet*>(o)) out.push_back(std::string("net ") + static_cast<const char*>(n->GetNetName()));
    else if (auto* i = dynamic_cast<const qeSchInst*>(o)) out.push_back(static_cast<const char*>(i->refDes));
    else if (auto* sp = dynamic_cast<const qeSchPin*>(o)) out.push_back(std::string("pin ") + static_cast<const char*>(sp->pinName));
    else out.push_back("?");
  }
  return out;
}

// Joins each pair as kind, colon, text, with a space between pairs. Only the first colon of a pair
// belongs to this format: "5:1:2" is kind 5 with the text "1:2", and "2: GND" is kind 2 with a
// text that begins with a space.
std::string ListText(const qeContainerVector<int>& kinds, const qeContainerVector<qeString>& texts) {
  std::string out;
  for (int32_t i = 0; i < kinds.GetCount(); ++i)
    out += (i ? " " : "") + std::to_string(kinds.GetAt(i)) + ":" + static_cast<const char*>(texts.GetAt(i));
  return out;
}

// Appends to both containers in step, because the reader and ApplyProbeList pair a kind with its
// text by index alone.
void List(std::initializer_list<std::pair<int, const char*>> items, qeContainerVector<int>& kinds,
          qeContainerVector<qeString>& texts) {
  for (auto& [k, t] : items) {
    kinds.Add(k);
    texts.Add(qeString(t));
  }
}

// Hands a list straight to the dialog, skipping the mouse, the registry and the parser, so tests
// built on it cover only how items are applied.
void ApplyList(CCadCrossProbeDlg& dlg, std::initializer_list<std::pair<int, const char*>> items, bool fit) {
  qeContainerVector<int> kinds;
  qeContainerVector<qeString> texts;
  List(items, kinds, texts);
  dlg.ApplyProbeList(&kinds, &texts, fit);
}

// Puts a loaded board behind the dialog and adds the net GND for net items to find. Tests either
// inject a mouse release and follow the whole path through the registry, or call Apply to start at
// the finished list.
class ReadBackTest : public qeTest::CrossProbeFixture {
 public:
  void SetUp() override {
    CrossProbeFixture::SetUp();
    pcbView_ = qeTest::LoadedView(viewFrame_, 13 * 13);
    board_ = pcbView_->GetBoardPtr();
    ASSERT_NE(board_, nullptr);
    // A board that came without a net manager borrows the fixture's nets_ member; TearDown has to
    // take it back.
    if (!board_->GetNetManager()) board_->SetNetManager(&nets_);
    auto* gnd = new qeCadNet();
    gnd->SetNetName("GND");
    board_->GetNetManager()->AddNet(gnd);
    frame_.view = pcbView_.get();
    // Registration has to precede injected input: the dialog receives mouse releases through this
    // sink.
    ASSERT_TRUE(dlg_.RegisterRawInput());
  }
  // The order matters. A borrowed nets_ is a plain member, so the board lets go of it before the
  // view is destroyed, and the frame drops its view pointer before that pointer would dangle.
  // board_ is tested because TearDown also runs after a failed assertion in SetUp.
  void TearDown() override {
    if (board_ && board_->GetNetManager() == &nets_) board_->SetNetManager(nullptr);
    frame_.view = nullptr;
    pcbView_.reset();
    CrossProbeFixture::TearDown();
  }
  void Apply(std::initializer_list<std::pair<int, const char*>> items, bool fit = false) {
    ApplyList(dlg_, items, fit);
  }
  // The screen point in the middle of Capture's design view.
  static constexpr int32_t kViewX = 350, kViewY = 180;

  qeTest::RecordingFrame viewFrame_;
  std::unique_ptr<qePCBView> pcbView_;
  qeLibBoard* board_ = nullptr;
  qeMgrNet nets_;
};

TEST_F(ReadBackTest, ALeftReleaseOverCapturesViewReadsItsSelection) {
  MakeCapture();
  // The first letter of a token gives the kind in either case, and blanks before it are skipped:
  // "cU3" is component U3, "pu4.1" pin 1 of U4, " nGND" the net GND.
  captureSelection_ = "cU3,pu4.1, nGND";
  EXPECT_EQ(plat::InjectRawMouse(kViewX, kViewY, plat::kRawLeftButtonUp), 1);
  EXPECT_EQ(log_.lines, std::vector<std::string>{"view cmd 65000 sent @0"});
  EXPECT_EQ(RegistryText(), " ") << "cleared to one space";
  EXPECT_EQ(Selected(board_->GetSelectionManager()), (std::vector<std::string>{"U3", "U4.1", "net GND"}));

  // The next release finds the space: an empty list clears the selection.
  captureSelection_.clear();
  // Emptied so that the next comparison sees just the command sent by the second release.
  log_.lines.clear();
  plat::InjectRawMouse(kViewX, kViewY, plat::kRawLeftButtonUp);
  EXPECT_EQ(log_.lines, std::vector<std::string>{"view cmd 65000 sent @0"});
  EXPECT_TRUE(Selected(board_->GetSelectionManager()).empty());
}

// Each case differs from the accepted left release in one respect and must leave four things
// alone: the command log, the registry value, the selection and the clock.
TEST_F(ReadBackTest, OtherInputAndOtherWindowsReadNothing) {
  MakeCapture();
  struct Case {
    const char* name;
    std::function<void(ReadBackTest&)> act;
  };
  const std::vector<Case> cases = {
      {"right release", [](ReadBackTest&) { plat::InjectRawMouse(kViewX, kViewY, plat::kRawRightButtonUp); }},
      {"left press", [](ReadBackTest&) { plat::InjectRawMouse(kViewX, kViewY, plat::kRawLeftButtonDown); }},
      {"wheel data", [](ReadBackTest&) { plat::InjectRawMouse(kViewX, kViewY, plat::kRawLeftButtonUp, 120); }},
      {"a key", [](ReadBackTest&) { EXPECT_EQ(plat::InjectRawKey(0x41, true), 0) << "no keyboard sink"; }},
      {"over the hierarchy", [](ReadBackTest&) { plat::InjectRawMouse(150, 180, plat::kRawLeftButtonUp); }},
      {"over the desktop", [](ReadBackTest&) { plat::InjectRawMouse(1500, 900, plat::kRawLeftButtonUp); }},
      {"cross-probing off", [](ReadBackTest& t) {
         t.frame_.on = false;
         plat::InjectRawMouse(kViewX, kViewY, plat::kRawLeftButtonUp);
         // Switched back on, or the cases after this one would pass merely because probing is off.
         t.frame_.on = true;
       }},
      {"another user's Capture", [](ReadBackTest& t) {
         const int32_t other = t.capturePid_;
         // Only Capture's process changes owner; every other process still belongs to the current
         // user. The id is captured by value since the callback is stored outside this function,
         // and passing nullptr afterwards removes it.
         plat::SetProcessOwnerSource([other](int32_t pid) {
           return pid == other ? plat::CurrentUserId() + 1 : plat::CurrentUserId();
         });
         plat::InjectRawMouse(kViewX, kViewY, plat::kRawLeftButtonUp);
         plat::SetProcessOwnerSource(nullptr);
       }},
  };
  plat::Registry::CurrentUser().CreateKey(kCaptureSelectionKey);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Written afresh for each case as a live bait: a wrongly accepted input would select U5 and
    // turn the value into one space. The explicit length 4 keeps the closing zero byte, which a
    // plain literal would lose.
    plat::Registry::CurrentUser().SetValue(kCaptureSelectionKey, kCaptureSelectionValue,
                                           {plat::RegType::String, std::string("CU5\0", 4)});
    c.act(*this);
    EXPECT_TRUE(log_.lines.empty());
    EXPECT_EQ(RegistryText(), std::string("CU5\0", 4));
    EXPECT_TRUE(Selected(board_->GetSelectionManager()).empty());
  }
  // The clock has not moved, so none of the rejected inputs waited for Capture to answer.
  EXPECT_EQ(clock_.NowMs(), 0);
}

// The wait runs on the fixture's clock, so the second is simulated. A timeout does not stop the
// read: the value left from before is applied, selecting U5, and is then cleared as usual.
TEST_F(ReadBackTest, ACaptureThatNeverAnswersCostsOneSecondThenTheOldValueIsRead) {
  MakeCapture();
  plat::SetWindowAnswering(view_, false);
  plat::Registry::CurrentUser().CreateKey(kCaptureSelectionKey);
  plat::Registry::CurrentUser().SetValue(kCaptureSelectionKey, kCaptureSelectionValue,
                                         {plat::RegType::String, std::string("CU5\0", 4)});
  plat::InjectRawMouse(kViewX, kViewY, plat::kRawLeftButtonUp);
  EXPECT_EQ(clock_.NowMs(), 1000);
  EXPECT_TRUE(log_.lines.empty());
  EXPECT_EQ(Selected(board_->GetSelectionManager()), std::vector<std::string>{"U5"});
  EXPECT_EQ(RegistryText(), " ");
}

TEST_F(ReadBackTest, AValueThatIsNoTextReadsAsEmpty) {
  MakeCapture();
  // Selected beforehand to tell "nothing applied" from "an empty list applied": the latter would
  // clear U7, as a value of one space does.
  pcbView_->SelectObject(board_->FindComponent("U7", false));
  plat::Registry::CurrentUser().CreateKey(kCaptureSelectionKey);
  for (plat::RegType type : {plat::RegType::Binary, plat::RegType::Dword}) {
    // The bytes would parse to U5 if read as text, so only the type check keeps them out.
    plat::Registry::CurrentUser().SetValue(kCaptureSelectionKey, kCaptureSelectionValue, {type, "CU5"});
    dlg_.ReadCaptureSelection(view_, false);
    EXPECT_EQ(RegistryText(), "CU5") << "not cleared";
    EXPECT_EQ(Selected(board_->GetSelectionManager()), std::vector<std::string>{"U7"}) << "nothing applied";
  }
  // With no view handle no command goes out: the log stays at the two entries made by the two
  // passes of the loop.
  dlg_.ReadCaptureSelection(0, false);
  EXPECT_EQ(log_.lines.size(), 2u);
}

TEST_F(ReadBackTest, TheSelectionValueReadsAsTokens) {
  // Builds n two-character tokens, "C0,C1,...,C9,C0,...", which take 3n - 1 bytes with their
  // commas; 1364 of them make 4,091.
  auto tokens = [](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += (i ? ",C" : "C") + std::to_string(i % 10);
    return s;
  };
  const std::string full = tokens(1364) + ",C12";  // 4,095 bytes
  ASSERT_EQ(full.size(), 4095u);
  struct Case {
    std::string value;
    std::string expected;
  };
  // The letters C, N, P, A and L give kinds 1, 2, 3, 4 and 5. Empty tokens and unknown letters
  // such as X yield nothing, a zero byte ends the value, and a lone letter still yields an item
  // with an empty text. Blanks around a token go, but one after the letter stays in the text.
  const std::vector<Case> cases = {
      {"cU1,PU2.3, L1:2", "1:U1 3:U2.3 5:1:2"},
      {"X7,,NGND", "2:GND"},
      {"N GND", "2: GND"},
      {"  aX1:Y2:3:4  ", "4:X1:Y2:3:4"},
      {" ", ""},
      {",,,", ""},
      {"", ""},
      {std::string("CU1\0CU2", 7), "1:U1"},
      {"C", "1:"},
      {full, ""},
      {full + "5", ""},
      {tokens(2500), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.substr(0, 40));
    qeContainerVector<int> kinds;
    qeContainerVector<qeString> texts;
    CCadCrossProbeDlg::ParseCaptureSelection(c.value, kinds, texts);
    ASSERT_EQ(kinds.GetCount(), texts.GetCount());
    // Values of 4,095 bytes or more are checked below by count and last text, so their expected
    // string is left empty and not compared.
    if (c.value.size() < 4095) {
      EXPECT_EQ(ListText(kinds, texts), c.expected);
      continue;
    }
    // Long values: every token up to the bound, the cut one dropped.
    const size_t kept = c.value == full ? 1365u : c.value == full + "5" ? 1364u : 1365u;
    // At exactly 4,095 bytes "C12" survives as token 1365. One byte more turns it into "C125",
    // which the bound cuts, so it is dropped and token 1364, "C3", is last. With 2,500 tokens the
    // bound falls just after the comma behind token 1365, so "C4" is whole and kept.
    const char* last = c.value == full ? "12" : c.value == full + "5" ? "3" : "4";
    EXPECT_EQ(static_cast<size_t>(kinds.GetCount()), kept);
    EXPECT_EQ(std::string(static_cast<const char*>(texts.GetAt(kinds.GetCount() - 1))), last);
  }
}

TEST_F(ReadBackTest, BoardItemsSelectShowLayersAndZoom) {
  const qeRect extents = pcbView_->GetExtentRect();
  // A suffixed reference finds its base; an unplaced or unknown one nothing.
  Apply({{1, "U12A"}, {1, "NOPE"}, {3, "u4.2"}, {3, "U4"}, {3, "U4.2.1"}, {2, "GND"}, {2, "gnd"}, {9, "U1"}});
  EXPECT_EQ(Selected(board_->GetSelectionManager()), (std::vector<std::string>{"U12", "U4.2", "net GND"}));

  // The pin already selected is not added again.
  Apply({{3, "U4.2"}, {3, "U4.2"}});
  EXPECT_EQ(Selected(board_->GetSelectionManager()), (std::vector<std::string>{"U4.2"}));

  // Areas: zero means the whole design; short, infinite or unreadable ones
  // are ignored; the last one wins and beats fit.
  pcbView_->ZoomToRect(0, 0, 10, 10);
  const qeRect small = pcbView_->GetViewRect();
  for (const char* bad : {"10:10:20", "inf:0:1:1", "0:nan:1:1", "1e999:0:1:1", "0:0:1:-1e400"}) {
    SCOPED_TRACE(bad);
    Apply({{4, bad}});
    EXPECT_EQ(pcbView_->GetViewRect().GetCenter().x, small.GetCenter().x);
  }
  Apply({{4, "0:0:0:0"}});
  EXPECT_NEAR(pcbView_->GetViewRect().GetCenter().x, extents.GetCenter().x, 1e-6);
  EXPECT_NEAR(pcbView_->GetViewRect().GetCenter().y, extents.GetCenter().y, 1e-6);
  // The four numbers are two corners, so the centre is ((100 + 300) / 2, (200 + 400) / 2) = (200,
  // 300). The leading blank and the trailing "xyz" do no harm, and the component is still selected
  // although the area decides the zoom.
  Apply({{1, "U1"}, {4, "0:0:10:10"}, {4, " 100:200:300:400xyz"}}, /*fit=*/true);
  EXPECT_NEAR(pcbView_->GetViewRect().GetCenter().x, 200, 1e-6);
  EXPECT_NEAR(pcbView_->GetViewRect().GetCenter().y, 300, 1e-6);
  EXPECT_EQ(Selected(board_->GetSelectionManager()), std::vector<std::string>{"U1"});
}

TEST_F(ReadBackTest, LayerItemsShowOnlyTheNamedLayers) {
  qeDisplayDB& display = pcbView_->GetDisplay();
  const int32_t conductors = board_->GetLayerManager()->GetConductorLayerCount();
  // With more than two conductor layers, number 2 is an inner one. The first and last numbers each
  // bring two further layers with them and the last maps to 4094, whereas 2 and 3 show just
  // themselves.
  ASSERT_GT(conductors, 2);
  struct Case {
    std::string text;
    std::vector<uint32_t> shown;
  };
  const std::vector<Case> cases = {
      {"1:102", {1, 0x1000D001, 0x10002001, 0x10006FFE}},
      {std::to_string(conductors), {4094, 0x1000DFFE, 0x10002FFE}},
      {"2:101:103:104:105:106:107:108",
       {2, 0x10006001, 0x10005001, 0x10005FFE, 0x10002001, 0x10002FFE, 0x1000D001, 0x1000DFFE}},
      {"3:99999999999:-99999999999", {3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Starts from the opposite state, everything visible and active-layer mode on, so the call has
    // to hide the unnamed layers and also leave that mode.
    display.SetAllLayersVisible(true);
    display.SetActiveLayerOnly(1);
    frame_.calls.clear();
    Apply({{5, c.text.c_str()}});
    // Visibility must equal membership in the expected list, so a layer wrongly left on fails just
    // as one wrongly hidden does.
    for (uint32_t layer : {1u, 2u, 3u, 4094u, 0x1000D001u, 0x10002001u, 0x10006FFEu, 0x10006001u, 0x1000DFFEu})
      EXPECT_EQ(display.GetLayerVisible(layer), std::count(c.shown.begin(), c.shown.end(), layer) == 1) << layer;
    EXPECT_FALSE(display.IsActiveLayerOnly());
    EXPECT_EQ(frame_.calls, std::vector<std::string>{"display -1"});
  }
  // Only numbers beyond 32 bits: no layer at all, nothing changes.
  display.SetAllLayersVisible(true);
  frame_.calls.clear();
  // This is 2 to the power 32, which would wrap to 0 if it were cut to 32 bits; it is discarded
  // instead, and with no number left the display is not touched.
  Apply({{5, "4294967296"}});
  EXPECT_TRUE(display.GetLayerVisible(2));
  EXPECT_TRUE(frame_.calls.empty());
}

// Trailing letters go first, then one dash with its digits: "R5-2A" becomes "R5-2" and then "R5".
// The order shows in "U3AB-7", which stops at "U3AB". There is no simpler form when nothing would
// remain ("A", "-5"), when no digits follow the dash ("R5-x"), or when there is nothing to strip
// ("C10").
TEST(MakeAlternativeRefDes, GivesTheSimplerForm) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"U12A", "U12"}, {"R5-2", "R5"}, {"U3AB-7", "U3AB"}, {"C10", nullptr}, {"A", nullptr},
      {"-5", nullptr}, {"U-", nullptr},  {"", nullptr},     {"U12AB", "U12"}, {"R-1-22", "R-1"},
      {"R5-2A", "R5"}, {"R5-x", nullptr}};
  for (auto [in, out] : cases) {
    SCOPED_TRACE(in);
    // Filled in advance to prove that a false result leaves the output argument as it was.
    qeString alternative("unchanged");
    EXPECT_EQ(CCadCrossProbeDlg::MakeAlternativeRefDes(qeString(in), alternative), out != nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(alternative)), out ? out : "unchanged");
  }
}

// A two-sheet schematic: R1 and R2 on sheet 1, R7 (pins 1, 2) on sheet 2.
class SchematicReadBackTest : public qeTest::CrossProbeFixture {
 protected:
  void SetUp() override {
    CrossProbeFixture::SetUp();
    pcbView_ = std::make_unique<qePCBView>();
    pcbView_->SetFrame(&viewFrame_);
    auto* schematic = new qeSchematic();
    for (int sheetNo = 0; sheetNo < 2; ++sheetNo) {
      auto* sheet = new qeSchSheet();
      schematic->AddSheet(sheet);
      for (const char* ref : sheetNo == 0 ? std::vector<const char*>{"R1", "R2"} : std::vector<const char*>{"R7"}) {
        auto* inst = new qeSchInst();
        inst->refDes = ref;
        sheet->AddItem(inst);
        for (const char* name : {"1", "2"}) {
          auto* pin = new qeSchPin();
          pin->pinName = name;
          inst->AddPin(pin);
        }
        instances_[ref] = inst;
      }
      // Called once the sheet has all its instances and their pins, so the typed lists cover them.
      sheet->BuildTypedLists();
    }
    pcbView_->m_schematic = schematic;
    pcbView_->GetDisplay().SetSheetCount(2);
    // Sheets count from 1 here, so loop index 0 is sheet 1. Starting there means that finding R7
    // requires a change of sheet.
    pcbView_->GetDisplay().SetActiveSheet(1);
    frame_.view = pcbView_.get();
  }
  void TearDown() override {
    frame_.view = nullptr;
    pcbView_.reset();
    CrossProbeFixture::TearDown();
  }
  void Apply(std::initializer_list<std::pair<int, const char*>> items, bool fit = false) {
    ApplyList(dlg_, items, fit);
  }
  // One selection manager serves the whole schematic, so a selection can be checked whichever
  // sheet is active.
  qeMgrObjCad& Selection() { return pcbView_->GetSchematic()->GetSelectionManager(); }

  qeTest::RecordingFrame viewFrame_;
  std::unique_ptr<qePCBView> pcbView_;
  std::map<std::string, qeSchInst*> instances_;
};

TEST_F(SchematicReadBackTest, TheFirstItemIsFoundOnItsSheet) {
  // A schematic takes just the first item, so R1 is ignored even though it lies on the sheet being
  // shown.
  Apply({{1, "R7"}, {1, "R1"}});
  EXPECT_EQ(pcbView_->GetDisplay().GetActiveSheet(), 2);
  EXPECT_EQ(Selected(Selection()), std::vector<std::string>{"R7"});
  EXPECT_EQ(frame_.calls, (std::vector<std::string>{"refresh 11", "properties"}));

  frame_.calls.clear();
  // "r7b" has no match, so its simpler form finds R7. Sheet 2 is already active, and the refresh
  // is now recorded as 01 instead of 11.
  Apply({{3, "r7b.2"}});
  EXPECT_EQ(Selected(Selection()), std::vector<std::string>{"pin 2"}) << "the alternative reference, upper-cased pin";
  EXPECT_EQ(frame_.calls, (std::vector<std::string>{"refresh 01", "properties"}));

  // Not found, kind 0 and an empty text: the properties pane empties; only
  // a search clears the selection.
  for (auto item : std::vector<std::pair<int, const char*>>{{0, ""}, {1, ""}}) {
    frame_.calls.clear();
    Apply({item});
    EXPECT_EQ(Selected(Selection()), std::vector<std::string>{"pin 2"});
    EXPECT_EQ(frame_.calls, std::vector<std::string>{"properties none"});
  }
  frame_.calls.clear();
  // Unlike the two items above, this one is searched for; the search drops the old pin selection
  // before it comes up empty.
  Apply({{1, "R99"}});
  EXPECT_TRUE(Selected(Selection()).empty());
  EXPECT_EQ(frame_.calls, std::vector<std::string>{"properties none"});
}

TEST_F(SchematicReadBackTest, WhatTheViewerShowsAlreadyChangesNothing) {
  // Mode 1 puts the instances into the same list 1 that Selected reads.
  Selection().SetObjectMode(instances_["R1"], true, 1);
  Selection().SetObjectMode(instances_["R2"], true, 1);
  // The components match the selection as a set: their order differs and the net item does not
  // count. Were the list applied, its first item would leave R2 alone selected and the frame would
  // record calls.
  Apply({{1, "R2"}, {1, "R1"}, {2, "N1"}});
  EXPECT_EQ(Selected(Selection()), (std::vector<std::string>{"R1", "R2"}));
  EXPECT_TRUE(frame_.calls.empty());
  // One more or one fewer is no echo.
  Apply({{1, "R2"}});
  EXPECT_EQ(Selected(Selection()), std::vector<std::string>{"R2"});
}

}  // namespace
