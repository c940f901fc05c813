// The automation channels against fake ViewDraw, Xpedition and PADS Layout:
// what each request asks the tool (golden transcripts), the scripts it
// leaves in the work base, what the tool then selects, what the readers
// bring back, and requests that a tool fails at any call.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "../view/view_fixture.h"
#include "cross_probe_tools_fixture.h"
#include "integration/automation/qeVbsText.h"
#include "model/qeCadPart.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrObjCad.h"
#include "model/qeMgrPart.h"
#include "tests/support/msg_capture.h"

// Drives the automation channels of the cross-probe window against fake ViewDraw, Xpedition and
// PADS Layout tools and checks the results. A test starts a process with a window tree, puts the
// fake tool on the fixture's automation host, then sends a probe through the dialog or calls the
// channels directly. The fakes run the script or answer the calls, so a test can compare the
// host's transcript, the script text and the tool's selection, or the lists and board selection a
// reader brings back. The tools belong to the current host: FreshHost must come before they are
// made, and references to tools of an earlier host must not be used after it. Window handles and
// file paths are stored in the fixture by the Make functions, so these have to run before anything
// attaches to a window.
extern "C" const char* norvane_test_data_dir();

using namespace qeLibrary;
using qeTest::Items;

namespace {

// Folds the two parallel lists into one string, so a whole list can be checked with one
// comparison: kinds {1, 3} with texts {"U1", "U2.4"} give "1:U1 3:U2.4". A single entry of kind 0
// with an empty text gives "0:", while empty lists give "". The count comes from kinds, so texts
// must be at least as long.
std::string ListText(const qeContainerVector<int>& kinds, const qeContainerVector<qeString>& texts) {
  std::string out;
  for (int32_t i = 0; i < kinds.GetCount(); ++i)
    out += (i ? " " : "") + std::to_string(kinds.GetAt(i)) + ":" + static_cast<const char*>(texts.GetAt(i));
  return out;
}

// Reads the golden file as bytes and puts the script path in place of the first "@SCRIPT@", with
// its quotes doubled as inside a script literal. A golden file without the placeholder is returned
// as it is.
std::string Golden(const std::string& name, const std::string& scriptPath) {
  std::string text;
  EXPECT_TRUE(plat::ReadWholeFile(std::string(norvane_test_data_dir()) + "/crossprobe/" + name, text)) << name;
  std::string quoted;
  EXPECT_TRUE(qeVbsLiteral(scriptPath, &quoted));
  const size_t at = text.find("@SCRIPT@");
  // 8 is the length of "@SCRIPT@"; a placeholder of another length needs this number changed too.
  if (at != std::string::npos) text.replace(at, 8, quoted);
  return text;
}

// Names what the board has selected in mode 1, in list order. Components appear as their bare
// reference and nets and pins get a prefix, so a net called U1 cannot pass for the component U1.
// An object of another type becomes "?", which makes the comparison fail instead of dropping it
// silently.
std::vector<std::string> BoardSelection(qeLibBoard& board) {
  std::vector<std::string> out;
  // The loop header has no step because GetNext in the body moves the iterator on; leaving the
  // body early before that call would loop forever.
  for (auto it = board.GetSelectionManager().GetList(1)->GetIterator(); it.GetNode() != nullptr;) {
    const qeObjCad* o = it.GetNext();
    if (auto* c = dynamic_cast<const qeInstComp*>(o)) out.push_back(static_cast<const char*>(c->GetRefDes()));
    else if (auto* n = dynamic_cast<const qeCadNet*>(o)) out.push_back(std::string("net ") + static_cast<const char*>(n->GetNetName()));
    else if (auto* p = dynamic_cast<const qeInstPin*>(o)) out.push_back(std::string("pin ") + static_cast<const char*>(p->GetPinNumber()));
    else out.push_back("?");
  }
  return out;
}

// Adds the three tools, a board view and a component U4 to the shared fixture. The Make functions
// build a tool's process, windows and fake together and keep the handles in members, which lets
// table entries reach them later through a reference to the test.
class CrossProbeToolsTest : public qeTest::CrossProbeToolsFixture {
 public:
  void SetUp() override {
    CrossProbeToolsFixture::SetUp();
    u4_.SetRefDes("U4");
    // The order matters: tests take pin 0 for the probe text "U4.7" and pin 1, whose number is
    // empty, for "U4.".
    for (const char* n : {"7", ""}) {
      auto* pin = new qeInstPin(&u4_);
      pin->SetPinNumber(n);
      u4_.AddPin(pin);
    }
  }
  void TearDown() override {
    // The frame holds a plain pointer to the view, so it is cleared first; otherwise the base
    // teardown would run with the frame still pointing at a destroyed view.
    frame_.view = nullptr;
    // Destroyed by hand because members die in reverse order of declaration: nets_ would go before
    // view_, leaving the board with a net manager that no longer exists.
    view_.reset();
    CrossProbeToolsFixture::TearDown();
  }

  // A board view of U1 to U169 and the net GND as the active view.
  qeLibBoard& Board() {
    view_ = qeTest::LoadedView(viewFrame_, 13 * 13);
    qeLibBoard* board = view_->GetBoardPtr();
    // The fixture's own net manager is lent only to a board that has none, so the calls below can
    // rely on a non-null manager in both cases.
    if (!board->GetNetManager()) board->SetNetManager(&nets_);
    auto* gnd = new qeCadNet();
    gnd->SetNetName("GND");
    board->GetNetManager()->AddNet(gnd);
    // Until this assignment the frame answers with a null view; tests that don't call Board()
    // probe without a board.
    frame_.view = view_.get();
    return *board;
  }

  // ViewDraw on the desktop holding board.prj; another instance holding
  // other.prj and an Xpedition come first in the running-object table.
  qeTest::FakeViewDraw& MakeViewDraw(const std::string& title = "") {
    // The project has to exist on disk, since a title that names no existing project makes the
    // channel probe nothing.
    project_ = MakeFile("board.prj");
    const int32_t pid = StartProgram("viewdraw.exe");
    // The default title carries the full project path between "DxDesigner - " and the sheet, which
    // is where the channel learns which instance to look for. The view sits five levels below the
    // main window.
    vdView_ = MakeTree(pid, title.empty() ? "DxDesigner - " + project_ + " - [top.1]" : title, 5, "AfxFrameOrView42",
                       &vdMain_);
    auto* xp = Host().Own<qeTest::FakeXpeditionTool>(Host(), "xp", 1);
    auto* other = Host().Own<qeTest::FakeViewDraw>(Host(), "vdo", tmp_ / "other.prj");
    auto* vd = Host().Own<qeTest::FakeViewDraw>(Host(), "vd", project_);
    // The order of registration is the order in which instances are asked. The wanted one goes in
    // last, so a channel that simply took the first entry would fail the tests.
    Host().AddRunning(xp->Entry());
    Host().AddRunning(other->Entry());
    Host().AddRunning(vd->Entry());
    // What the scripts can find when the fake runs them: a probe for U4.7 selects something only
    // because U4 has a pin 7 here.
    vd->design.components = {{"U4", {"7"}}, {"U1", {"1"}}};
    vd->design.nets = {"GND"};
    return *vd;
  }

  // Xpedition on the desktop (its GUI object answers its main window); a
  // second instance with another window comes first in the table.
  qeTest::FakeXpeditionTool& MakeXpedition() {
    const int32_t pid = StartProgram("ExpeditionPCB.exe");
    xpView_ = MakeTree(pid, "Xpedition PCB - board.pcb", 3, "AfxFrameOrView140", &xpMain_);
    // The window handle is this tool's identity, so MakeTree must have filled xpMain_ before the
    // fakes are built. Adding 1000 gives the second instance a handle that differs from the main
    // window's.
    auto* other = Host().Own<qeTest::FakeXpeditionTool>(Host(), "xpo", static_cast<int32_t>(xpMain_ + 1000));
    auto* xp = Host().Own<qeTest::FakeXpeditionTool>(Host(), "xp", static_cast<int32_t>(xpMain_));
    Host().AddRunning(other->Entry());
    Host().AddRunning(xp->Entry());
    // U12 and U7 are listed without a suffix on purpose: probes for "U12A" and "U7B.1" find
    // nothing at first and succeed only through the script's second, simpler search.
    xp->design.components = {{"U1", {"1"}}, {"U12", {}}, {"R5", {"2"}}, {"U7", {"1"}}};
    xp->design.nets = {"GND", "VCC"};
    return *xp;
  }

  // PADS Layout holding board.pcb open, with `active` as its active design.
  qeTest::FakePadsTool& MakePads(const std::string& active = "") {
    pcb_ = MakeFile("board.pcb");
    // The process must really hold the file open, because the open file, not the window title,
    // tells the channel which design belongs to it.
    const int32_t pid = StartHolding("POWERPCB.EXE", pcb_);
    padsView_ = MakeTree(pid, "PADS Layout - board.pcb", 1, "AfxFrameOrView140", &padsMain_);
    // With an argument, the tool's active design differs from the file its process holds, which
    // forces the channel to bind to the file.
    return *Host().Own<qeTest::FakePadsTool>(Host(), active.empty() ? pcb_ : active);
  }

  std::string ScriptFile(const char* name) { return workBase_ + "/" + name; }

  // This component belongs to no board; its reference and pins are enough to form the probe texts.
  qeInstComp u4_;
  qeTest::RecordingFrame viewFrame_;
  // Hides the base fixture's view_, which is a window handle; in this class the plain name means
  // the board view.
  std::unique_ptr<qePCBView> view_;
  qeMgrNet nets_;
  std::string project_, pcb_;
  plat::WindowHandle vdMain_ = 0, vdView_ = 0, xpMain_ = 0, xpView_ = 0, padsMain_ = 0, padsView_ = 0;
};

TEST_F(CrossProbeToolsTest, ViewDrawRunsThePinScriptOfTheInstanceHoldingTheProject) {
  qeTest::FakeViewDraw& vd = MakeViewDraw();
  Probe(u4_.GetPins().GetAt(0));
  const std::string path = ScriptFile("cp2viewdraw.vbs");
  // The instance with other.prj is asked for its document and rejected, then the one with
  // board.prj matches and receives the run command. No "xp" line appears although that entry is
  // first in the table. The script path is quoted inside the command.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"vdoapp.call 228()", "vdodoc.call 3()", "vdapp.call 228()",
                                               "vddoc.call 3()", "vdapp.call 29(text:\"run \"" + path + "\"\")"}));
  ASSERT_EQ(vd.scripts.size(), 1u);
  EXPECT_EQ(vd.scripts[0], Golden("vd_pin.vbs", path)) << "CR LF on disk";
  EXPECT_EQ(vd.design.selected, std::vector<std::string>{"pin U4.7"});
  // lstat looks at the path itself, so a link would not be mistaken for the file. Mode 0600 leaves
  // the script readable and writable for its owner alone.
  struct stat info {};
  ASSERT_EQ(::lstat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_TRUE(Host().ReferenceFaults().empty());
}

TEST_F(CrossProbeToolsTest, ViewDrawRequestsThatWriteNoScript) {
  qeTest::FakeViewDraw& vd = MakeViewDraw();
  // "U4." has no pin number: connected, nothing written or run.
  Probe(u4_.GetPins().GetAt(1));
  // The last call is still part of finding the instance, so no run command followed it.
  EXPECT_EQ(Calls().back(), "vddoc.call 3()");
  EXPECT_FALSE(plat::PathExists(ScriptFile("cp2viewdraw.vbs")));

  // Nothing selected: the active view's block deselects everything.
  Calls().clear();
  // Starts with a selection, so the deselect below has something to replace.
  vd.design.selected = {"comp U1"};
  Probe(nullptr);
  // The first four calls find the instance as for any probe. Deselecting then goes through the
  // view and its block directly, with no run command and therefore no script.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"vdoapp.call 228()", "vdodoc.call 3()", "vdapp.call 228()",
                                               "vddoc.call 3()", "vdapp.get 207()", "vdview.call 8()",
                                               "vdblock.call 14()"}));
  EXPECT_EQ(vd.design.selected, std::vector<std::string>{"deselect all"});
  EXPECT_FALSE(plat::PathExists(ScriptFile("cp2viewdraw.vbs")));
  EXPECT_TRUE(Host().ReferenceFaults().empty());
}

TEST_F(CrossProbeToolsTest, AViewDrawTitleWithACutPathProbesTheFirstInstanceWithADocument) {
  // 170 characters, the path cut before its ".prj": no such file.
  std::string title = "DxDesigner - " + tmp_.path() + "/";
  // Pads the title to exactly 170 characters. The prefix takes 13 and the slash 1, so the
  // temporary path may have at most 156; with a longer one the unsigned subtraction would wrap to
  // a huge count.
  title += std::string(170 - title.size(), 'x');
  const int32_t pid = StartProgram("viewdraw.exe");
  MakeTree(pid, title, 5, "AfxFrameOrView42", &vdMain_);
  auto* empty = Host().Own<qeTest::FakeViewDraw>(Host(), "vde", "");
  // This instance answers with no document object, so the search has to pass over it instead of
  // stopping there.
  empty->app->MethodObject(228, nullptr);
  auto* first = Host().Own<qeTest::FakeViewDraw>(Host(), "vd1", "C:/a/one.prj");
  auto* second = Host().Own<qeTest::FakeViewDraw>(Host(), "vd2", "C:/b/two.prj");
  // The order decides the outcome: "first" is the earliest entry with a document and is taken
  // although its project has nothing to do with the title.
  for (auto* t : {empty, first, second}) Host().AddRunning(t->Entry());
  first->design.components = {{"U4", {"7"}}};
  Probe(&u4_);
  EXPECT_EQ(first->scripts.size(), 1u);
  EXPECT_EQ(first->design.selected, std::vector<std::string>{"comp U4"});
  EXPECT_TRUE(second->scripts.empty());

  // A shorter title naming no existing project probes nothing.
  Calls().clear();
  plat::SetWindowTitle(vdMain_, "DxDesigner - /no/such/board.prj - [top]");
  Probe(&u4_);
  // An empty transcript shows that the project is checked on disk before any running instance is
  // asked.
  EXPECT_TRUE(Calls().empty());
}

TEST_F(CrossProbeToolsTest, XpeditionSelectsTheListInTheInstanceOwningTheWindow) {
  qeTest::FakeXpeditionTool& xp = MakeXpedition();
  qeProcess process;
  process.AttachWindow(xpMain_);
  const std::string path = ScriptFile("cp2mxe.vbs");
  struct Case {
    Items items;
    uint8_t fit, move, cancel;
    bool developer;
    const char* golden;
    std::vector<std::string> selected;
  };
  // Each row pairs a golden script with what the fake selects by running it. "U12A" is not in the
  // design, so the second search finds U12. "U1.2.3" has three parts and is left out, while
  // "U7B.1" ends at pin 1 of U7.
  const std::vector<Case> cases = {
      {Items{{1, "U12A"}}, 0, 0, 0, false, "xp_suffix.vbs", {"comp U12"}},
      // With move, a selected component keeps the net and the pin out.
      {Items{{1, "U1"}, {2, "GND"}, {3, "R5.2"}}, 1, 1, 0, false, "xp_move.vbs", {"comp U1"}},
      {Items{}, 0, 0, 1, false, "xp_cancel.vbs", {}},
      {Items{{3, "U1.2.3"}, {3, "U7B.1"}}, 1, 0, 0, false, "xp_three_parts.vbs", {"pin U7.1"}},
      {Items{{2, "VCC"}}, 0, 0, 0, true, "xp_developer.vbs", {"net VCC"}},
  };
  // One tool serves all the rows and its records pile up, so they are emptied before each request;
  // the check for exactly one script depends on that.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    Calls().clear();
    xp.scripts.clear();
    xp.menuCommands.clear();
    xp.design.selected.clear();
    // The channels read this flag through a callback, so setting it before the request is enough.
    developer_ = c.developer;
    tools_.ProbeXpedition(c.items.kinds, c.items.texts, c.fit, c.move, c.cancel, process);
    // The sequence is the same for every row, even for the empty list: two calls per instance to
    // compare window handles, then the script run, then the Connect menu command. What differs
    // between rows is in the script alone.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"xpoapp.get 12()", "xpogui.get 23()", "xpapp.get 12()",
                                                 "xpgui.get 23()", "xpapp.get 2()",
                                                 "xpapp.call 10(text:\"" + path + "\", bool:true)", "xpapp.get 12()",
                                                 "xpgui.call 5(text:\"Setup->Cross Probe->Connect\", bool:true)"}));
    ASSERT_EQ(xp.scripts.size(), 1u);
    EXPECT_EQ(xp.scripts[0], Golden(c.golden, path));
    EXPECT_EQ(xp.design.selected, c.selected);
  }
  EXPECT_TRUE(Host().ReferenceFaults().empty());

  // A window that no instance owns: nothing is written or run.
  Calls().clear();
  ::unlink(path.c_str());
  // A probe compares the attached window as it stands, so the view's handle matches neither
  // instance. The readers differ: they are given the view and still find the tool.
  process.AttachWindow(xpView_);
  const Items one{{1, "U1"}};
  tools_.ProbeXpedition(one.kinds, one.texts, 0, 0, 0, process);
  EXPECT_FALSE(plat::PathExists(path));
  EXPECT_EQ(Calls().size(), 4u) << "only the two GUI handles were asked";
}

TEST_F(CrossProbeToolsTest, PadsLayoutSelectsByNameInTheDocumentOfTheOpenFile) {
  struct Case {
    const char* name;
    Items items;
    uint8_t fit;
    bool otherActive;
    std::vector<std::string> selects;
    bool fitted;
  };
  // Selections are written as type, name and state, so "9999  off" has two spaces because its name
  // is empty; it opens every request. Fitting needs both the flag and something selected by a
  // completed request: the empty list and the list cut short by kind 4 ask for it and don't get
  // it, and U2 after the area is not reached.
  const std::vector<Case> cases = {
      {"component and pin", Items{{1, "U1"}, {3, "U2.4"}}, 1, false, {"9999  off", "1 U1 on", "3 U2.4 on"}, true},
      {"empty list", Items{}, 1, false, {"9999  off"}, false},
      {"kind 0 and empty texts skipped", Items{{0, "X"}, {2, ""}, {2, "GND"}}, 0, false, {"9999  off", "2 GND on"}, false},
      {"an area ends the request", Items{{1, "U1"}, {4, "0:0:1:1"}, {1, "U2"}}, 1, false, {"9999  off", "1 U1 on"}, false},
      {"another design active: the file is bound", Items{{2, "GND"}}, 0, true, {"9999  off", "2 GND on"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshHost();
    qeTest::FakeHost& host = Host();
    pcb_ = MakeFile("board.pcb");
    const int32_t pid = StartHolding("POWERPCB.EXE", pcb_);
    plat::WindowHandle main = 0;
    MakeTree(pid, "PADS Layout", 1, "AfxFrameOrView140", &main);
    auto* pads = host.Own<qeTest::FakePadsTool>(host, c.otherActive ? "/x/other.pcb" : pcb_);
    qeTest::FakeObject* bound = host.Make("bound doc");
    std::vector<std::string> boundSelects;
    // Writes its calls in the same form as the fake tool's selectCalls, so one expected list
    // serves both. The handler refers to a vector of this pass of the loop; the next FreshHost
    // replaces the host before another request could reach it.
    bound->On(11502, plat::CallKind::Method, [&](const std::vector<plat::AutoValue>& args) {
      boundSelects.push_back(std::to_string(args.at(0).AsInt()) + " " + args.at(1).AsText() + " " +
                             (args.at(2).AsBool() ? "on" : "off"));
      return plat::AutoValue();
    });
    host.SetBound(pcb_, bound);
    qeProcess process;
    process.AttachWindow(main);
    tools_.ProbePads(c.items.kinds, c.items.texts, c.fit, process);
    EXPECT_EQ(c.otherActive ? boundSelects : pads->selectCalls, c.selects);
    // Fitting shows up as a single call on the tool's view.
    EXPECT_EQ(host.TranscriptOf("pads view").size(), c.fitted ? 1u : 0u);
    EXPECT_TRUE(host.ReferenceFaults().empty());
  }
}

TEST_F(CrossProbeToolsTest, ReadersBringTheToolsSelectionBack) {
  struct Case {
    const char* name;
    std::function<void(CrossProbeToolsTest&)> arrange;
    std::function<bool(CrossProbeToolsTest&, qeContainerVector<int>&, qeContainerVector<qeString>&)> read;
    const char* expected;
  };
  auto viewDraw = [](std::vector<std::string> c, std::vector<std::string> n,
                     std::vector<std::pair<std::string, std::string>> p) {
    // Captures by value, since the lists are parameters of the outer function and are gone by the
    // time a case runs.
    return [=](CrossProbeToolsTest& t) { t.MakeViewDraw().SelectInView(c, n, p); };
  };
  auto xpedition = [](std::vector<std::string> c, std::vector<std::string> n,
                      std::vector<std::pair<std::string, std::string>> p) {
    return [=](CrossProbeToolsTest& t) { t.MakeXpedition().SelectInTool(c, n, p); };
  };
  auto pads = [](std::string active, std::vector<std::pair<int32_t, std::string>> objects) {
    return [=](CrossProbeToolsTest& t) {
      qeTest::FakePadsTool& tool = t.MakePads(active);
      qeTest::FakePadsTool* target = &tool;
      // Two tools are needed here: the first stays the active one with the other design, and the
      // second stands for the file the process holds and carries the selection.
      if (!active.empty()) {
        // The design the process holds open is bound directly.
        target = t.Host().Own<qeTest::FakePadsTool>(t.Host(), t.pcb_);
        t.Host().SetBound(t.pcb_, target->doc);
        t.Host().SetActive(qePowerPCB::kProgId, tool.app);
      }
      for (const auto& [type, name] : objects) {
        qeTest::FakeObject* o = target->Named("pads obj " + name, name);
        // Type 6 objects are reported by their net, taken from property 22004, so this object
        // comes back with kind 2 as "2:VCC".
        if (type == 6) o->PropObject(22004, target->Named("pads net " + name, name));
        target->selected[type].items.push_back(o);
      }
    };
  };
  auto readViewDraw = [](CrossProbeToolsTest& t, qeContainerVector<int>& k, qeContainerVector<qeString>& x) {
    qeProcess p;
    // The readers start from the view window, as they do after a click, not from the main window.
    p.AttachWindow(t.vdView_);
    return t.tools_.ReadViewDrawList(p, k, x);
  };
  auto readXpedition = [](CrossProbeToolsTest& t, qeContainerVector<int>& k, qeContainerVector<qeString>& x) {
    qeProcess p;
    p.AttachWindow(t.xpView_);
    return t.tools_.ReadXpeditionList(p, k, x);
  };
  auto readPads = [](CrossProbeToolsTest& t, qeContainerVector<int>& k, qeContainerVector<qeString>& x) {
    qeProcess p;
    p.AttachWindow(t.padsView_);
    return t.tools_.ReadPadsList(p, k, x);
  };
  // The tools report differently. ViewDraw gives everything, ordered as components, nets, pins.
  // Xpedition gives the components if there are any, otherwise a net, otherwise a pin, so of two
  // pins the first comes back. PADS Layout gives a result for exactly one selected object; two
  // components count as nothing. "Nothing" is one entry of kind 0 with an empty text, not an empty
  // list.
  const std::vector<Case> cases = {
      {"ViewDraw, nothing selected", viewDraw({}, {}, {}), readViewDraw, "0:"},
      {"ViewDraw, components then nets then pins", viewDraw({"U1", "U2"}, {"GND"}, {{"U3", "5"}}), readViewDraw,
       "1:U1 1:U2 2:GND 3:U3.5"},
      {"Xpedition, three components", xpedition({"U1", "U2", "U3"}, {"GND"}, {}), readXpedition, "1:U1 1:U2 1:U3"},
      {"Xpedition, a net and two pins", xpedition({}, {"GND"}, {{"U1", "1"}, {"U1", "2"}}), readXpedition, "2:GND"},
      {"Xpedition, pins only", xpedition({}, {}, {{"U1", "2"}, {"U4", "1"}}), readXpedition, "3:U1.2"},
      {"Xpedition, nothing", xpedition({}, {}, {}), readXpedition, "0:"},
      {"PADS Layout, two components", pads("", {{1, "U1"}, {1, "U2"}}), readPads, "0:"},
      {"PADS Layout, one object with a net", pads("", {{6, "VCC"}}), readPads, "2:VCC"},
      {"PADS Layout, one pin", pads("", {{3, "U2.4"}}), readPads, "3:U2.4"},
      {"PADS Layout, nothing", pads("", {}), readPads, "0:"},
      {"PADS Layout, another design active", pads("/x/other.pcb", {{1, "R9"}}), readPads, "1:R9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case's tools live on a host of their own.
    FreshHost();
    // Must run before the read, because it sets the window handle that the reader attaches to.
    c.arrange(*this);
    qeContainerVector<int> kinds;
    qeContainerVector<qeString> texts;
    EXPECT_TRUE(c.read(*this, kinds, texts));
    EXPECT_EQ(ListText(kinds, texts), c.expected);
    EXPECT_TRUE(Host().ReferenceFaults().empty());
  }
}

TEST_F(CrossProbeToolsTest, HostileNamesSelectExactlyTheNamedObject) {
  const std::vector<std::string> names = {"U1\"", "A\" : CreateObject(\"WScript.Shell\").Run \"x", "R1\"\"x"};
  qeTest::FakeViewDraw& vd = MakeViewDraw();
  qeTest::FakeXpeditionTool& xp = MakeXpedition();
  for (const std::string& n : names) {
    // Decoys: what a name would become if its quotes were cut or lost.
    vd.design.components[n] = {};
    vd.design.nets.insert(n);
    xp.design.components[n] = {"1"};
  }
  // Examples of the damage these would reveal: "U1" is what is left of U1" when cut at the quote,
  // and R1"x is R1""x with its doubled quote read as one.
  for (const char* decoy : {"U1", "A", "R1", "R1\"x", "A\" : CreateObject(\"WScript.Shell\").Run \"x\""})
    vd.design.components[decoy] = {}, xp.design.components[decoy] = {};
  qeProcess viewDraw, xpedition;
  viewDraw.AttachWindow(vdMain_);
  xpedition.AttachWindow(xpMain_);
  for (const std::string& n : names) {
    SCOPED_TRACE(n);
    // The same name exists as a component and as a net, so the prefix in the result also proves
    // that the right kind was searched.
    for (int kind : {1, 2}) {
      vd.design.selected.clear();
      tools_.ProbeViewDraw(kind, qeString(n.c_str()), 1, viewDraw);
      EXPECT_EQ(vd.design.selected, std::vector<std::string>{(kind == 1 ? "comp " : "net ") + n});
    }
    xp.design.selected.clear();
    const Items items{{1, n}};
    tools_.ProbeXpedition(items.kinds, items.texts, 0, 0, 0, xpedition);
    EXPECT_EQ(xp.design.selected, std::vector<std::string>{"comp " + n});
  }
  // The literal checker finds no line whose quotes do not pair.
  for (const std::vector<std::string>* scripts : {&vd.scripts, &xp.scripts})
    for (const std::string& script : *scripts)
      for (const std::string& line : qeTest::ScriptLines(script)) EXPECT_TRUE(qeTest::VbsLiterals(line, nullptr)) << line;

  // A name holding a line break or a NUL is left out with a log line; the
  // rest of the list still goes. A single such ViewDraw name sends nothing.
  qeTest::MsgCapture log;
  xp.design.selected.clear();
  // The first name has a line break and must drop out; the second has just a quote, which a
  // literal can hold, and must still be selected.
  const Items broken{{1, "U1\r\nEnd Sub"}, {1, "U1\""}};
  tools_.ProbeXpedition(broken.kinds, broken.texts, 0, 0, 0, xpedition);
  EXPECT_EQ(xp.design.selected, std::vector<std::string>{"comp U1\""});
  EXPECT_EQ(log.Count("line break or a NUL"), 1);
  const size_t runs = vd.scripts.size();
  tools_.ProbeViewDraw(1, qeString("U1\nX"), 0, viewDraw);
  EXPECT_EQ(vd.scripts.size(), runs);
  // The count adds up over the whole capture: one line from the Xpedition list above and one from
  // this ViewDraw name.
  EXPECT_EQ(log.Count("line break or a NUL"), 2);
}

// Runs a request once undisturbed to count its calls, then repeats it with the first call failing,
// then the second, and so on to the last. After each failure the request must have stopped there,
// logged one line and left board and frame alone.
TEST_F(CrossProbeToolsTest, AFailedCallAtAnyPointEndsTheRequestAndChangesNothing) {
  struct Request {
    const char* name;
    std::function<void(CrossProbeToolsTest&)> arrange;
    std::function<void(CrossProbeToolsTest&)> run;
  };
  // Takes a pointer to the member rather than the handle's value, because the handles are still 0
  // when the table is built and are set by arrange.
  auto onMain = [](plat::WindowHandle CrossProbeToolsTest::*window) {
    return [window](CrossProbeToolsTest& t, qeProcess& p) { p.AttachWindow(t.*window); };
  };
  auto viewDrawProbe = [onMain](int kind, const char* text) {
    return [=](CrossProbeToolsTest& t) {
      qeProcess p;
      onMain(&CrossProbeToolsTest::vdMain_)(t, p);
      t.tools_.ProbeViewDraw(kind, qeString(text), 1, p);
    };
  };
  auto reader = [](plat::WindowHandle CrossProbeToolsTest::*window,
                   void (qeAutomationCrossProbeChannels::*read)(qeProcess&, bool)) {
    return [=](CrossProbeToolsTest& t) {
      qeProcess p;
      p.AttachWindow(t.*window);
      (t.tools_.*read)(p, true);
    };
  };
  const std::vector<Request> requests = {
      {"ViewDraw pin probe", [](CrossProbeToolsTest& t) { t.MakeViewDraw(); }, viewDrawProbe(3, "U4.7")},
      {"ViewDraw deselect", [](CrossProbeToolsTest& t) { t.MakeViewDraw(); }, viewDrawProbe(0, "")},
      {"ViewDraw read-back",
       [](CrossProbeToolsTest& t) { t.MakeViewDraw().SelectInView({"U1"}, {"GND"}, {{"U3", "5"}}); },
       reader(&CrossProbeToolsTest::vdView_, &qeAutomationCrossProbeChannels::ReadViewDrawSelection)},
      {"Xpedition probe", [](CrossProbeToolsTest& t) { t.MakeXpedition(); },
       [](CrossProbeToolsTest& t) {
         qeProcess p;
         p.AttachWindow(t.xpMain_);
         const Items items{{1, "U1"}, {2, "GND"}};
         t.tools_.ProbeXpedition(items.kinds, items.texts, 1, 0, 0, p);
       }},
      {"Xpedition read-back of components",
       [](CrossProbeToolsTest& t) { t.MakeXpedition().SelectInTool({"U1", "U2"}, {}, {}); },
       reader(&CrossProbeToolsTest::xpView_, &qeAutomationCrossProbeChannels::ReadXpeditionSelection)},
      {"Xpedition read-back of a pin",
       [](CrossProbeToolsTest& t) { t.MakeXpedition().SelectInTool({}, {}, {{"U1", "1"}}); },
       reader(&CrossProbeToolsTest::xpView_, &qeAutomationCrossProbeChannels::ReadXpeditionSelection)},
      {"PADS Layout probe", [](CrossProbeToolsTest& t) { t.MakePads(); },
       [](CrossProbeToolsTest& t) {
         qeProcess p;
         p.AttachWindow(t.padsMain_);
         const Items items{{1, "U1"}, {3, "U2.4"}};
         t.tools_.ProbePads(items.kinds, items.texts, 1, p);
       }},
      {"PADS Layout read-back",
       [](CrossProbeToolsTest& t) {
         qeTest::FakePadsTool& pads = t.MakePads();
         qeTest::FakeObject* o = pads.Named("via", "");
         // The object has no name of its own, so the read-back also has to make the calls that
         // lead to its net, and those get their turn to fail.
         o->PropObject(22004, pads.Named("net VCC", "VCC"));
         pads.selected[6].items.push_back(o);
       },
       reader(&CrossProbeToolsTest::padsView_, &qeAutomationCrossProbeChannels::ReadPadsSelection)},
  };
  qeLibBoard& board = Board();
  for (const Request& r : requests) {
    SCOPED_TRACE(r.name);
    FreshHost();
    r.arrange(*this);
    r.run(*this);
    const size_t calls = Calls().size();
    // Guards the loop below: a request that gave up while connecting would make few calls and test
    // almost nothing.
    ASSERT_GT(calls, 2u);
    for (size_t k = 1; k <= calls; ++k) {
      SCOPED_TRACE(k);
      // The viewer shows U5 selected before each failing request.
      board.GetSelectionManager().ClearMode(1);
      // No request in the table mentions U5, so any selection taken over from a tool would show.
      // It is set again for each pass because the undisturbed run of a reader changes the board.
      board.GetSelectionManager().SetObjectMode(board.FindComponent(qeString("U5"), true), true, 1);
      frame_.calls.clear();
      Calls().clear();
      Host().FailCall(static_cast<int>(k));
      qeTest::MsgCapture log;
      r.run(*this);
      // The failing call is itself in the transcript, so a failure at call 3 must leave exactly 3
      // entries.
      EXPECT_EQ(Calls().size(), k) << "the request ends at the failed call";
      EXPECT_EQ(log.Count("failed a call"), 1);
      EXPECT_EQ(BoardSelection(board), std::vector<std::string>{"U5"});
      EXPECT_TRUE(frame_.calls.empty());
      EXPECT_TRUE(Host().ReferenceFaults().empty());
    }
  }
}

TEST_F(CrossProbeToolsTest, WhatAToolReportsStaysBounded) {
  qeTest::MsgCapture log;
  qeTest::FakeXpeditionTool& xp = MakeXpedition();
  xp.SelectInTool({"U1", "U2"}, {"GND"}, {});
  qeProcess process;
  process.AttachWindow(xpView_);
  auto read = [&] {
    qeContainerVector<int> kinds;
    qeContainerVector<qeString> texts;
    EXPECT_TRUE(tools_.ReadXpeditionList(process, kinds, texts));
    return ListText(kinds, texts);
  };
  // A count of 2^31-1: one million item calls at most; the empty slots are
  // skipped.
  xp.comps.overrideCount = true;
  // overrideCount makes the collection report this number while it still holds two items, so reads
  // beyond them find empty slots.
  xp.comps.count = INT32_MAX;
  EXPECT_EQ(read(), "1:U1 1:U2");
  EXPECT_EQ(Host().TranscriptOf("xpcomps.get 0(").size(), 1000000u);
  // A negative count is no component: the net follows.
  Calls().clear();
  xp.comps.count = -1;
  EXPECT_EQ(read(), "2:GND");
  EXPECT_TRUE(Host().TranscriptOf("xpcomps.get 0(").empty());
  // A 100 KB name skips its item, with one log line.
  xp.comps.overrideCount = false;
  // 100 * 1024 = 102400 bytes is over the limit of 1024 and is skipped; the next name has exactly
  // 1024 bytes and is kept, so the limit itself is allowed.
  xp.comps.items.push_back(xp.Component(std::string(100 * 1024, 'U')));
  xp.comps.items.push_back(xp.Component(std::string(1024, 'V')));
  EXPECT_EQ(read(), "1:U1 1:U2 1:" + std::string(1024, 'V'));
  EXPECT_EQ(log.Count("longer than 1024 bytes"), 1);

  // PADS Layout: a huge count is more than one object; a long name none.
  qeTest::FakePadsTool& pads = MakePads();
  pads.selected[1].overrideCount = true;
  pads.selected[1].count = INT32_MAX;
  qeProcess padsProcess;
  padsProcess.AttachWindow(padsView_);
  qeContainerVector<int> kinds;
  qeContainerVector<qeString> texts;
  EXPECT_TRUE(tools_.ReadPadsList(padsProcess, kinds, texts));
  EXPECT_EQ(ListText(kinds, texts), "0:");
  // Back to the real count of 0 for this type, so the long net below is the single selected object
  // and its name alone decides the result.
  pads.selected[1].overrideCount = false;
  pads.selected[2].items.push_back(pads.Named("long net", std::string(100 * 1024, 'N')));
  // The lists are used again, so they are emptied to make the comparison depend on the second read
  // alone.
  kinds.RemoveAll();
  texts.RemoveAll();
  padsProcess.AttachWindow(padsView_);
  EXPECT_TRUE(tools_.ReadPadsList(padsProcess, kinds, texts));
  EXPECT_EQ(ListText(kinds, texts), "0:");
}

TEST_F(CrossProbeToolsTest, ALeftReleaseOverAToolsViewAppliesItsSelection) {
  // Without this registration the injected mouse release would not reach the dialog.
  ASSERT_TRUE(dlg_.RegisterRawInput());
  qeLibBoard& board = Board();
  struct Case {
    const char* name;
    std::function<void(CrossProbeToolsTest&)> arrange;
    std::vector<std::string> selected;
  };
  // The expected names must exist on the board: the components lie within U1 to U169 and GND is
  // added by Board().
  const std::vector<Case> cases = {
      {"ViewDraw", [](CrossProbeToolsTest& t) { t.MakeViewDraw().SelectInView({"U3"}, {"GND"}, {}); },
       {"U3", "net GND"}},
      {"Xpedition", [](CrossProbeToolsTest& t) { t.MakeXpedition().SelectInTool({"U1", "U2"}, {}, {}); },
       {"U1", "U2"}},
      {"PADS Layout",
       [](CrossProbeToolsTest& t) {
         qeTest::FakePadsTool& pads = t.MakePads();
         pads.selected[1].items.push_back(pads.Named("comp U9", "U9"));
       },
       {"U9"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only this tool's window lies under the cursor.
    for (plat::WindowHandle w : {vdMain_, xpMain_, padsMain_})
      if (w != 0) plat::DestroyWindow(w);
    // Zeroed so that the next pass does not destroy the same windows twice. The tools' main
    // windows share one rectangle, so a leftover one could take the click.
    vdMain_ = xpMain_ = padsMain_ = 0;
    FreshHost();
    c.arrange(*this);
    board.GetSelectionManager().ClearMode(1);
    // The release at (500, 400) is the middle of the window from (100, 100) to (900, 700). It
    // travels from raw input to the window under the cursor, to that tool's reader and on to the
    // board.
    ClickView();
    EXPECT_EQ(BoardSelection(board), c.selected);
    EXPECT_TRUE(Host().ReferenceFaults().empty());
  }
}

TEST_F(CrossProbeToolsTest, ScriptsGoOnlyIntoThePrivateWorkBaseAndNeverThroughALink) {
  qeTest::FakeXpeditionTool& xp = MakeXpedition();
  qeProcess process;
  process.AttachWindow(xpMain_);
  const Items items{{1, "U1"}};
  // A link planted where the script goes: removed, not followed.
  const std::string victim = MakeFile("victim.txt");
  const std::string script = ScriptFile("cp2mxe.vbs");
  ASSERT_EQ(::symlink(victim.c_str(), script.c_str()), 0);
  tools_.ProbeXpedition(items.kinds, items.texts, 0, 0, 0, process);
  std::string text;
  ASSERT_TRUE(plat::ReadWholeFile(victim, text));
  // This is the text MakeFile wrote; had the script gone through the link, it would have replaced
  // it.
  EXPECT_EQ(text, "design\n");
  struct stat info {};
  // lstat does not follow links, so a link still in place would fail the check for a regular file.
  ASSERT_EQ(::lstat(script.c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(xp.design.selected, std::vector<std::string>{"comp U1"});

  // A work base that other users can reach is no work base: nothing is
  // written or run, with a log line.
  ASSERT_EQ(::chmod(workBase_.c_str(), 0755), 0);
  ::unlink(script.c_str());
  qeTest::MsgCapture log;
  Calls().clear();
  tools_.ProbeXpedition(items.kinds, items.texts, 0, 0, 0, process);
  // The script of the first request was removed above, so a file here could only come from this
  // request. Mode 0755 lets others read and enter the folder without writing, and that is already
  // enough for a refusal.
  EXPECT_FALSE(plat::PathExists(script));
  EXPECT_EQ(log.Count("no private work folder"), 1);
  EXPECT_EQ(Host().TranscriptOf("xpapp.call 10").size(), 0u);
  ::chmod(workBase_.c_str(), 0700);
}

}  // namespace
