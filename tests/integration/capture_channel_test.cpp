// The OrCAD Capture channel against a fake Capture: a real process under
// the image name "Capture.exe" owning fake windows that note every command,
// text and key they take with the virtual time.
#include <gtest/gtest.h>

#include <functional>

#include "cross_probe_fixture.h"
#include "model/qeInstComp.h"
#include "model/qeCadPart.h"
#include "model/qeInstVia.h"
#include "model/qeSchInst.h"
#include "model/qeSchNet.h"

using namespace qeLibrary;

namespace {

class CaptureChannelTest : public qeTest::CrossProbeFixture {
 public:
  // U1 with its pin 5 (owned by the test).
  void SetUp() override {
    // The base fixture comes first. Some tests call TearDown and SetUp again for each case; u1_ is
    // a member and lives on through that, while pin_ then points at the newest pin.
    CrossProbeFixture::SetUp();
    u1_.SetRefDes("U1");
    pin_ = new qeInstPin(&u1_);
    pin_->SetPinNumber("5");
    u1_.AddPin(pin_);
  }
  qeInstComp u1_;
  qeInstPin* pin_ = nullptr;
};

// The typing road, from the Find command on: what every forward request
// with a name sends when the search bar is at hand.
std::vector<std::string> TypedRoad(int64_t t0, const std::string& text) {
  auto at = [t0](int64_t dt) { return " @" + std::to_string(t0 + dt); };
  return {"main cmd 57636 posted" + at(0), "edit text " + text + " sent" + at(10), "main cmd 4875 sent" + at(10),
          "main cmd 4877 posted" + at(85), "main cmd 4877 posted" + at(160)};
}

TEST_F(CaptureChannelTest, APinIsTypedIntoTheFindBarWithThePauses) {
  MakeCapture();
  Probe(pin_);
  // Command 5576 opens a request whatever is selected. The second command depends on the kind of
  // object: 4870 for a pin, 4859 for a component.
  std::vector<std::string> expected = {"main cmd 5576 posted @0", "main cmd 4870 posted @0"};
  for (const std::string& line : TypedRoad(0, "U1.5")) expected.push_back(line);
  EXPECT_EQ(log_.lines, expected);
  // The last post is at 160 and one more pause follows it: 10 + 3 * 75 = 235.
  EXPECT_EQ(clock_.NowMs(), 235) << "three pauses of 75 ms after two of 5 ms";
  EXPECT_EQ(plat::GetWindowTitle(edit_), "U1.5");
}

// Without an object there is no name to type, so neither the kind's command nor any pause follows.
TEST_F(CaptureChannelTest, NothingSelectedStartsOnlyTheRequest) {
  MakeCapture();
  Probe(nullptr);
  EXPECT_EQ(log_.lines, std::vector<std::string>{"main cmd 5576 posted @0"});
  EXPECT_EQ(clock_.NowMs(), 0);
}

// Showing the bar takes 20 ms of virtual time, so the typing road begins at 20 and not at 0. A
// component is typed by its reference name alone.
TEST_F(CaptureChannelTest, AHiddenSearchBarIsShownFirst) {
  MakeCapture(100, 100, /*searchVisible=*/false);
  Probe(&u1_);
  std::vector<std::string> expected = {"main cmd 5576 posted @0", "main cmd 4859 posted @0",
                                       "bar cmd 50021 posted @0"};
  for (const std::string& line : TypedRoad(20, "U1")) expected.push_back(line);
  EXPECT_EQ(log_.lines, expected);
  EXPECT_TRUE(plat::IsWindowVisible(searchBar_));
}

TEST_F(CaptureChannelTest, WithoutAFindWindowTheHierarchyRunsTheFindAgain) {
  // The second find sends no text. Four key messages go to the hierarchy tree first, then the Find
  // command is posted; its later steps are 5 ms apart instead of 75, at 10, 15 and 20.
  auto hierarchyRoad = [](int64_t t0) {
    auto at = [t0](int64_t dt) { return " @" + std::to_string(t0 + dt); };
    return std::vector<std::string>{"tree keydown 36 posted" + at(0), "tree keyup 36 posted" + at(0),
                                    "tree keydown 40 posted" + at(0), "tree keyup 40 posted" + at(0),
                                    "main cmd 57636 posted" + at(0),  "main cmd 4875 sent" + at(10),
                                    "main cmd 4877 posted" + at(15),  "main cmd 4877 posted" + at(20)};
  };
  // No find window at all, a hidden one, and a session log bar that does
  // not answer (its text reads empty, so it matches by class only and is
  // not the session log).
  for (int variant = 0; variant < 3; ++variant) {
    SCOPED_TRACE(variant);
    // Each variant needs fresh windows, so the fixture is taken down and set up inside the test.
    TearDown();
    SetUp();
    log_.lines.clear();
    // The clock is moved back to 0 because the expected lines carry absolute times.
    clock_.Advance(-clock_.NowMs());
    MakeCapture(100, 100, true, /*findWindow=*/variant != 1);
    if (variant == 0) plat::DestroyWindow(findWindow_);
    if (variant == 2) plat::SetWindowAnswering(logBar_, false);
    Probe(pin_);
    std::vector<std::string> expected = {"main cmd 5576 posted @0", "main cmd 4870 posted @0"};
    for (const std::string& line : TypedRoad(0, "U1.5")) expected.push_back(line);
    // The hierarchy road begins where the typing road ends, after its last pause at 235.
    for (const std::string& line : hierarchyRoad(235)) expected.push_back(line);
    EXPECT_EQ(log_.lines, expected);
  }
}

// The edit is looked up before the Find command is posted, so without it not even command 57636
// goes out; the two opening commands have already been posted.
TEST_F(CaptureChannelTest, AMissingWindowOnTheRoadEndsTheRequestQuietly) {
  MakeCapture();
  plat::DestroyWindow(edit_);
  Probe(pin_);
  EXPECT_EQ(log_.lines, (std::vector<std::string>{"main cmd 5576 posted @0", "main cmd 4870 posted @0"}));
}

// 1024 characters are still typed and 1025 are not. A name that is too long is left out of the
// probe list, so the request goes on as if nothing were selected.
TEST_F(CaptureChannelTest, ANameOverTheBoundIsNotTyped) {
  MakeCapture();
  u1_.SetRefDes(std::string(1025, 'U').c_str());
  Probe(&u1_);
  EXPECT_EQ(log_.lines, std::vector<std::string>{"main cmd 5576 posted @0"}) << "an empty list probes kind 0";
  log_.lines.clear();
  u1_.SetRefDes(std::string(1024, 'U').c_str());
  Probe(&u1_);
  // Two opening commands and the five lines of the typing road.
  ASSERT_EQ(log_.lines.size(), 7u);
  // The literal is the log line with an empty text, so adding 1024 gives the full length: nothing
  // was cut off. The refused probe used no time, which is why the text is still sent at 10.
  EXPECT_EQ(log_.lines[3].size(), std::string("edit text  sent @10").size() + 1024);
}

// Which program's main window is probed: the table of desktops.
TEST_F(CaptureChannelTest, TheTargetIsTheTopmostServedMainWindowOfThisUser) {
  struct Case {
    const char* name;
    std::function<void(CaptureChannelTest&)> build;
    const char* expected;  // "capture", a channel call's head, or "" for nothing
  };
  // The program made later lies on top, so the order of the calls in each builder sets the
  // stacking.
  auto pads = [](CaptureChannelTest& t) { t.MakeProgram("PowerPCB.exe"); };
  // Where Capture is above PADS but unfit, the expected PADS call shows that the search goes on to
  // the next window instead of giving up. The image name is compared without regard to case, as
  // "VIEWDRAW.EXE" shows. The child window belongs to a served program, yet its parent Capture is
  // still the one probed.
  const std::vector<Case> cases = {
      {"Capture above PADS", [&](CaptureChannelTest& t) { pads(t); t.MakeCapture(); }, "capture"},
      {"PADS above Capture", [&](CaptureChannelTest& t) { t.MakeCapture(); pads(t); }, "ProbePads"},
      {"Capture too narrow", [&](CaptureChannelTest& t) {
         pads(t);
         t.MakeCapture();
         plat::SetWindowRect(t.main_, {0, 0, 200, 600});
       }, "ProbePads"},
      {"Capture too low", [&](CaptureChannelTest& t) {
         pads(t);
         t.MakeCapture();
         plat::SetWindowRect(t.main_, {0, 0, 800, 200});
       }, "ProbePads"},
      {"Capture hidden", [&](CaptureChannelTest& t) {
         pads(t);
         t.MakeCapture();
         plat::ShowWindow(t.main_, plat::ShowMode::Hide);
       }, "ProbePads"},
      {"an owned window", [&](CaptureChannelTest& t) {
         pads(t);
         // The size and the image name would both do; having the dialog as owner is what rules
         // this window out.
         t.MakeProgram("Capture.exe", {0, 0, 800, 600}, t.dlg_.GetSafeHwnd());
       }, "ProbePads"},
      {"a child window", [&](CaptureChannelTest& t) {
         t.MakeCapture();
         const int32_t pid = t.StartProgram("ViewDraw.exe");
         plat::CreateWindow({"Afx", "child", t.main_, 0, true, {0, 0, 800, 600}, {}, pid});
       }, "capture"},
      {"another user's Capture", [&](CaptureChannelTest& t) {
         pads(t);
         t.MakeCapture();
         const int32_t other = t.capturePid_;
         // Only Capture's process is given a different user id; the PADS process stays with the
         // current user and is taken instead. The lambda holds the process id by value because it
         // outlives the builder.
         plat::SetProcessOwnerSource([other](int32_t pid) {
           return pid == other ? plat::CurrentUserId() + 1 : plat::CurrentUserId();
         });
       }, "ProbePads"},
      {"a program that is not served", [&](CaptureChannelTest& t) {
         pads(t);
         t.MakeProgram("Notepad.exe");
       }, "ProbePads"},
      {"Xpedition on top", [&](CaptureChannelTest& t) {
         pads(t);
         t.MakeProgram("ExpeditionPCB.exe");
       }, "ProbeXpedition"},
      {"ViewDraw on top", [&](CaptureChannelTest& t) { t.MakeProgram("VIEWDRAW.EXE"); }, "ProbeViewDraw"},
      {"nothing served", [&](CaptureChannelTest& t) { t.MakeProgram("sleep"); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Windows, processes and owner settings of the case before would change the stacking, so each
    // case starts over.
    TearDown();
    SetUp();
    log_.lines.clear();
    channels_.calls.clear();
    c.build(*this);
    Probe(&u1_, 1, 1, 0);
    const std::string expected = c.expected;
    if (expected == "capture") {
      EXPECT_TRUE(channels_.calls.empty());
      ASSERT_FALSE(log_.lines.empty());
      // The first line is enough to tell that Capture was probed; the tests above compare the rest
      // of the road.
      EXPECT_EQ(log_.lines[0], "main cmd 5576 posted @0");
    } else {
      EXPECT_TRUE(log_.lines.empty());
      if (expected.empty()) {
        EXPECT_TRUE(channels_.calls.empty());
      } else {
        ASSERT_EQ(channels_.calls.size(), 1u);
        // The process id differs from run to run, so only the part of the call before it is
        // compared.
        EXPECT_EQ(channels_.calls[0].rfind(expected + " pid=", 0), 0u) << channels_.calls[0];
      }
    }
  }
}

TEST_F(CaptureChannelTest, TheOtherChannelsGetTheirArguments) {
  MakeProgram("ExpeditionPCB.exe");
  Probe(pin_, 1, 0, 1);
  ASSERT_EQ(channels_.calls.size(), 1u);
  // The three numbers given to Probe are fit, move and cancel, in that order. The brackets hold
  // the probe list, here kind 3 for a pin with its full name.
  EXPECT_NE(channels_.calls[0].find(" fit=1 move=0 cancel=1 [3:U1.5]"), std::string::npos) << channels_.calls[0];
  channels_.calls.clear();
  // Made later, this program lies above the first one and becomes the target. Its call carries fit
  // but neither move nor cancel, and a null object gives kind 0 with an empty text.
  MakeProgram("ViewDraw.exe");
  Probe(nullptr, 1);
  ASSERT_EQ(channels_.calls.size(), 1u);
  EXPECT_NE(channels_.calls[0].find(" fit=1 [0:]"), std::string::npos) << channels_.calls[0];
}

TEST_F(CaptureChannelTest, FindChildWindowMatchesClassTextOrBoth) {
  MakeCapture();
  // The control bar and the log bar have the same class; with no text to tell them apart, the
  // first one met is returned.
  EXPECT_EQ(CCadCrossProbeDlg::FindChildWindow(main_, "AfxControlBar80", ""), controlBar_) << "the first in depth";
  EXPECT_EQ(CCadCrossProbeDlg::FindChildWindow(main_, "AfxControlBar80", "Session Log"), logBar_);
  EXPECT_EQ(CCadCrossProbeDlg::FindChildWindow(main_, "", "HierarchyView"), hierarchy_);
  EXPECT_EQ(CCadCrossProbeDlg::FindChildWindow(main_, "Orcad Capture", ""), main_) << "the window itself";
  EXPECT_EQ(CCadCrossProbeDlg::FindChildWindow(main_, "", ""), 0u) << "both empty never match";
  EXPECT_EQ(CCadCrossProbeDlg::FindChildWindow(main_, "edit", ""), 0u) << "exact case";
  EXPECT_EQ(CCadCrossProbeDlg::FindChildWindow(0, "Edit", ""), 0u);
  // A window that does not answer can still be found by its class, as the last line shows, since
  // only its text is out of reach.
  plat::SetWindowAnswering(hierarchy_, false);
  EXPECT_EQ(CCadCrossProbeDlg::FindChildWindow(main_, "", "HierarchyView"), 0u) << "no text from a hung window";
  EXPECT_EQ(CCadCrossProbeDlg::FindChildWindow(main_, "SysTreeView32", ""), hierarchy_);
}

}  // namespace

namespace {

// BuildProbeList fills two lists side by side, with entry i of one belonging to entry i of the
// other. They are joined as kind:text with blanks between, so an empty list gives an empty string.
std::string ProbeText(const std::vector<qeObjCad*>& objects) {
  qeContainerVector<int> kinds;
  qeContainerVector<qeString> texts;
  CCadCrossProbeDlg::BuildProbeList(objects, kinds, texts);
  std::string out;
  for (int32_t i = 0; i < kinds.GetCount(); ++i)
    out += (i ? " " : "") + std::to_string(kinds.GetAt(i)) + ":" + static_cast<const char*>(texts.GetAt(i));
  return out;
}

TEST(ProbeList, ObjectsGiveKindsAndTextsWithTheOnePinRule) {
  // The three instances differ in their pins: `vcc` has one pin with a net, `bare` has one pin
  // without a net, and `r1` has two pins.
  qeSchInst vcc, bare, r1;
  auto* vccPin = new qeSchPin();
  vccPin->pinName = "1";
  vccPin->netName = "VCC";
  vcc.AddPin(vccPin);
  bare.AddPin(new qeSchPin());
  r1.refDes = "R1";
  for (const char* name : {"1", "2"}) {
    auto* pin = new qeSchPin();
    pin->pinName = name;
    r1.AddPin(pin);
  }
  qeSchSameNet group;
  group.name = "N7";
  qeInstComp u2;
  u2.SetRefDes("U2");
  qeInstPin loosePin;  // no owning component
  qeCadNet gnd;
  gnd.SetNetName("GND");

  EXPECT_EQ(ProbeText({&vcc}), "2:VCC") << "a power symbol alone probes its net";
  EXPECT_EQ(ProbeText({&vcc, &bare}), "2:VCC") << "one without a net name is skipped";
  // The power symbol rule holds only while the selected instances have a single pin each. With
  // `r1` in the list, `vcc` becomes a component too, and as it has no reference name its text is
  // empty: "1:".
  EXPECT_EQ(ProbeText({&vcc, &r1}), "1: 1:R1") << "beside a resistor every instance is a component";
  // A pin gives kind 3 with its component's name in front, a net gives kind 2, and the order of
  // the selection is kept.
  EXPECT_EQ(ProbeText({r1.FindPin("2"), &group}), "3:R1.2 2:N7");
  // A pin without a component has no full name to probe, so it is skipped and the objects after it
  // still follow. Board and schematic nets share kind 2.
  EXPECT_EQ(ProbeText({&u2, &loosePin, &gnd, &group}), "1:U2 2:GND 2:N7");
  EXPECT_EQ(ProbeText({}), "");
}

}  // namespace
