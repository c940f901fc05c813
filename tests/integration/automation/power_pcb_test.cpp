// The PADS Layout wrapper against a fake PADS Layout: visibility and active
// layer copy, zoom, ASCII import and export, and the macro files it writes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "geometry/qeUnits.h"
#include "integration/automation/qePowerPCB.h"
#include "support/msg_capture.h"
#include "tests/integration/automation/fake_servers.h"

using namespace qeLibrary;
using qeTest::FakeHost;
using qeTest::FakePads;
using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

// Each entry is a layer number, a kind and a name. Layer 3 is the only one of kind 1; the others
// are of kind 0, which shows as "(H)" in the macro text.
const std::vector<qeTest::FakeLayer> kFourLayers = {
    {1, 0, "Bottom1"}, {2, 0, "Top"}, {3, 1, "Inner"}, {4, 0, "Bottom"}};

// Each triple is group, index and visible, and the order of the list is kept. Group 1 entries
// address layers by number; group 0 entries go to document call 11524, so {0, 3, 1} becomes
// 11524(3, true).
qeContainerVector<qePadsDisplayItem> Items(std::vector<std::array<int32_t, 3>> list) {
  qeContainerVector<qePadsDisplayItem> items;
  for (const auto& e : list) {
    qePadsDisplayItem item;
    item.group = e[0];
    item.index = e[1];
    item.visible = e[2] != 0;
    items.Add(item);
  }
  return items;
}

// A fake PADS Layout started through the wrapper, with a private work base.
class PowerPCB : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep parallel test processes, and tests within one
    // process, out of each other's folder.
    base_ = fs::temp_directory_path() /
            ("qe_pads_" + std::to_string(getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder left by an aborted run with the same process id would otherwise bring old macro
    // files into this test.
    fs::remove_all(base_);
    fs::create_directories(base_);
    // The wrapper refuses a work base that group or others can read, so the bits left by the umask
    // have to be taken away before a macro can be written.
    fs::permissions(base_, fs::perms::owner_all);
    const std::string base = base_.string();
    // The lambda holds its own copy of the path, so the source does not depend on the fixture
    // staying alive.
    qePowerPCB::SetWorkBaseSource([base] { return base; });
  }
  void TearDown() override {
    // The source goes first, so nothing can be handed the path of a folder that is already
    // deleted.
    qePowerPCB::SetWorkBaseSource(nullptr);
    fs::remove_all(base_);
  }

  // Starts PADS Layout on `host` and clears the transcript.
  void Start(FakeHost& host, FakePads& pads, qePowerPCB& wrapper) {
    // The factory refers to `pads` and reads `pads.app` only when PADS Layout is started, so
    // `pads` has to be alive at CreateApp.
    host.Register(qePowerPCB::kProgId, [&pads] { return pads.app; });
    // A failed assertion here leaves only Start; the calling test goes on with a wrapper that has
    // no application.
    ASSERT_TRUE(wrapper.CreateApp(true));
    // The calls made while starting are dropped, so an expected transcript begins with the
    // operation under test.
    host.transcript().clear();
  }
  // A missing folder counts as empty, because it need not exist in the cases where no macro is
  // written.
  bool MacroFolderEmpty() const {
    const fs::path macro = base_ / "import" / "macro";
    return !fs::exists(macro) || fs::is_empty(macro);
  }
  // Property 51008 is read straight from the fake layers, in layer order. Such reads leave no line
  // in the transcript, so this may be called before the transcript is compared.
  static std::vector<bool> Shown(const FakePads& pads) {
    std::vector<bool> shown;
    for (auto* layer : pads.layer) shown.push_back(layer->Get(51008).AsBool());
    return shown;
  }

  fs::path base_;
};

// Version 9.5 lies between 9.0 and 10, the range where the active layer is set by a macro. Layers
// 2 and 3 are both shown; the first of them in the list becomes active, so the macro names "Top".
TEST_F(PowerPCB, LayersCopiedAndActiveLayerSetByMacroBeforeVersionTen) {
  FakeHost host;
  plat::ScopedAutomationHost scope(&host);
  FakePads pads(host, "9.5", 2, kFourLayers);
  {
    // The inner block ends the wrapper before the checks, so the references it held have been
    // given back when ReferenceFaults is read.
    qePowerPCB wrapper;
    Start(host, pads, wrapper);
    // The two group 0 entries are carried out before any layer is touched, although {0, 5, 0}
    // stands last. The group 1 entries give layers 1 to 4 the states false, true, true, false.
    const auto items = Items({{0, 3, 1}, {1, 1, 0}, {1, 2, 1}, {1, 3, 1}, {1, 4, 0}, {0, 5, 0}});
    wrapper.SetDisplayItems(&items);
  }
  EXPECT_EQ(Shown(pads), (std::vector<bool>{false, true, true, false}));
  ASSERT_EQ(pads.macros.size(), 1u);
  EXPECT_EQ(pads.macros[0].path, (base_ / "import" / "macro" / "pads_ChangeActivelayer.mcr").string());
  EXPECT_EQ(pads.macros[0].name, "qe_ChangeActivelayer");
  // The text is the label for kind 0 followed by the layer name, with no line end after it.
  EXPECT_EQ(pads.macros[0].bytes, "MainFrame.StandardToolbarCurrentLayer = \"(H) Top\"");
  // The file is removed once the macro has run. Its text can still be checked because the fake
  // kept the bytes during the run.
  EXPECT_TRUE(MacroFolderEmpty());
  // 0 and 2 are the values the fake starts with; both are 1 while the display is being changed.
  EXPECT_EQ(pads.prefs["DRC"].AsInt(), 0);
  EXPECT_EQ(pads.prefs["Nudge"].AsInt(), 2);
  const std::string macro = pads.macros[0].path;
  // The order matters here. Both preferences are read before either is set to 1, calls 10507 and
  // 10508 enclose the display work and the macro run, and the old values are put back last.
  // Property 13003 is read before each of the four layers and once more after the last, five times
  // in all.
  EXPECT_EQ(host.transcript(), (Lines{
                                   "app.get 10010()",
                                   "app.get 10003()",
                                   "doc.get 11014(text:\"DRC\")",
                                   "doc.get 11014(text:\"Nudge\")",
                                   "doc.put 11014(text:\"DRC\", int32:1)",
                                   "doc.put 11014(text:\"Nudge\", int32:1)",
                                   "app.call 10507()",
                                   "doc.call 11524(int32:3, bool:true)",
                                   "doc.call 11524(int32:5, bool:false)",
                                   "doc.get 11038()",
                                   "layers.get 13003()",
                                   "layers.get 0(int32:1)",
                                   "layer1.get 51004()",
                                   "layer1.put 51008(bool:false)",
                                   "layers.get 13003()",
                                   "layers.get 0(int32:2)",
                                   "layer2.get 51004()",
                                   "layer2.get 51007()",
                                   "layer2.get 0()",
                                   "layer2.put 51008(bool:true)",
                                   "layers.get 13003()",
                                   "layers.get 0(int32:3)",
                                   "layer3.get 51004()",
                                   "layer3.put 51008(bool:true)",
                                   "layers.get 13003()",
                                   "layers.get 0(int32:4)",
                                   "layer4.get 51004()",
                                   "layer4.put 51008(bool:false)",
                                   "layers.get 13003()",
                                   "app.call 10502(text:\"" + macro + "\", text:\"qe_ChangeActivelayer\")",
                                   "app.call 10508()",
                                   "doc.put 11014(text:\"DRC\", int32:0)",
                                   "doc.put 11014(text:\"Nudge\", int32:2)",
                                   }));
  // The streamed part is evaluated only when the check fails, so front() is never asked of an
  // empty list.
  EXPECT_TRUE(host.ReferenceFaults().empty()) << host.ReferenceFaults().front();
}

TEST_F(PowerPCB, ActiveLayerCases) {
  struct Case {
    const char* name;
    const char* version;
    std::vector<std::array<int32_t, 3>> items;
    // A std::string rather than a plain pointer, since one case needs a name with a NUL inside; it
    // is built with an explicit length of 3 so that it does not end at "x".
    std::string layerName;
    // Chooses the label in parentheses: 0 gives H, 2 gives A and 4 gives a backslash. Kind 7 has
    // no label, so no macro is written and nothing is logged.
    int32_t kind;
    const char* macro;   // expected macro text; null: none written
    int32_t activeLayer;  // expected property 11528; 0: not set
    int logLines;
  };
  // Versions are compared as numbers; as text, "10.0" would sort below "9.5" and take the macro
  // road. A quote in a name is doubled, so a"b becomes a""b and stays inside the macro's string. A
  // line break cannot be kept inside it: the rest of the name would stand as a statement of its
  // own, so such a name is refused with a log line.
  const std::vector<Case> cases = {
      {"version 10 sets the property", "10.0", {{1, 2, 1}}, "Top", 0, nullptr, 2, 0},
      {"no layer shown: active layer untouched", "9.5", {{1, 2, 0}, {0, 1, 1}}, "Top", 0, nullptr, 0, 0},
      {"percent stays verbatim", "9.5", {{1, 2, 1}}, "50%d %s", 2,
       "MainFrame.StandardToolbarCurrentLayer = \"(A) 50%d %s\"", 0, 0},
      {"quotes are doubled", "9.5", {{1, 2, 1}}, "a\"b", 4,
       "MainFrame.StandardToolbarCurrentLayer = \"(\\) a\"\"b\"", 0, 0},
      {"line break: no macro, one log line", "9.5", {{1, 2, 1}}, "x\"\nApplication.Quit()", 0, nullptr, 0, 1},
      {"NUL: no macro, one log line", "9.5", {{1, 2, 1}}, std::string("x\0y", 3), 0, nullptr, 0, 1},
      {"unknown layer kind: no label", "9.5", {{1, 2, 1}}, "Top", 7, nullptr, 0, 0},
      {"below 9.0: nothing changes", "8.9", {{1, 2, 1}}, "Top", 0, nullptr, 0, 0},
      {"empty version counts as 0", "", {{1, 2, 1}}, "Top", 0, nullptr, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHost host;
    plat::ScopedAutomationHost scope(&host);
    // Layer 1 stays plain while layer 2 takes the kind and name of the case, so an expected active
    // layer of 2 cannot come from simply taking the first layer.
    FakePads pads(host, c.version, 2, {{1, 0, "One"}, {2, c.kind, c.layerName}});
    qeTest::MsgCapture capture;
    {
      qePowerPCB wrapper;
      Start(host, pads, wrapper);
      // Messages from starting the application are dropped; logLines counts those of
      // SetDisplayItems alone.
      capture.Clear();
      const auto items = Items(c.items);
      wrapper.SetDisplayItems(&items);
    }
    if (c.macro != nullptr) {
      ASSERT_EQ(pads.macros.size(), 1u);
      EXPECT_EQ(pads.macros[0].bytes, c.macro);
    } else {
      EXPECT_TRUE(pads.macros.empty());
    }
    EXPECT_EQ(pads.doc->Get(11528).AsInt(), c.activeLayer);
    EXPECT_EQ(static_cast<int>(capture.count()), c.logLines);
    EXPECT_TRUE(MacroFolderEmpty());
    EXPECT_EQ(pads.prefs["DRC"].AsInt(), 0);
    EXPECT_EQ(pads.prefs["Nudge"].AsInt(), 2);
    // An empty version parses as 0 and falls in here too. Below 9.0 the version is the only thing
    // read, so not even DRC and Nudge are touched.
    if (std::strtod(c.version, nullptr) < 9.0) {
      EXPECT_EQ(host.transcript(), (Lines{"app.get 10010()"}));
    }
  }
}

// A failing call anywhere between saving and restoring DRC and Nudge still
// puts both back, and the caller sees the error.
TEST_F(PowerPCB, DrcAndNudgeRestoredWhicheverCallFails) {
  // Run 0 fails nowhere and counts the calls; run k fails the k-th call
  // (the macro run among them).
  size_t calls = 0;
  // `calls` is still 0 on entry, so the test for k == 0 lets the counting run through. After it, k
  // goes from 1 to `calls`, both included.
  for (size_t k = 0; k == 0 || k <= calls; ++k) {
    SCOPED_TRACE(k);
    FakeHost host;
    plat::ScopedAutomationHost scope(&host);
    FakePads pads(host, "9.5", 2, kFourLayers);
    {
      qePowerPCB wrapper;
      Start(host, pads, wrapper);
      const auto items = Items({{1, 2, 1}, {0, 1, 1}});
      if (k == 0) {
        wrapper.SetDisplayItems(&items);
        calls = host.transcript().size();
        // With a count of 0 the loop would end after run 0 and the test would pass without one
        // failing call.
        ASSERT_GT(calls, 10u);
      } else {
        host.FailCall(static_cast<int>(k));
        EXPECT_THROW(wrapper.SetDisplayItems(&items), plat::AutomationException);
      }
    }
    // Only the failing put itself leaves its own preference at 1.
    EXPECT_EQ(pads.prefs["DRC"].AsInt(), k != 0 && k == calls - 1 ? 1 : 0);
    EXPECT_EQ(pads.prefs["Nudge"].AsInt(), k != 0 && k == calls ? 1 : 2);
    // This also covers the run in which the macro call itself fails: the file is removed on the
    // error path as well.
    EXPECT_TRUE(MacroFolderEmpty());
    EXPECT_TRUE(host.ReferenceFaults().empty()) << host.ReferenceFaults().front();
  }
}

// The rectangle has x from 100 to 0 and y from 0 to 50, and reaches the call as smaller x, larger
// y, larger x, smaller y. With PADS code 3, 50 mil become 0.05; with code 2, 50 inch become 50000;
// with code 4, 50 mil become 1.27. Code 9 is not known and leaves the numbers in the design's
// unit.
TEST_F(PowerPCB, ZoomToRectConvertsToThePadsUnit) {
  const struct {
    int32_t padsUnit;
    int designUnit;
    const char* extent;
  } cases[] = {
      {3, QE_UNIT_MIL, "view.call 12504(double:0, double:0.050000000000000003, double:0.10000000000000001, double:0)"},
      {2, QE_UNIT_INCH, "view.call 12504(double:0, double:50000, double:100000, double:0)"},
      {4, QE_UNIT_MIL, "view.call 12504(double:0, double:1.27, double:2.54, double:0)"},
      {9, QE_UNIT_MIL, "view.call 12504(double:0, double:50, double:100, double:0)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.padsUnit);
    FakeHost host;
    plat::ScopedAutomationHost scope(&host);
    FakePads pads(host, "9.5", c.padsUnit);
    qePowerPCB wrapper;
    Start(host, pads, wrapper);
    wrapper.ZoomToRect(qeRect(100, 0, 0, 50), c.designUnit);
    EXPECT_EQ(host.transcript(), (Lines{"app.get 10003()", "doc.get 11005()", "doc.get 11007()", c.extent,
                                        "view.call 12500()"}));
  }
  // Code 1 has a unit of its own, so the MM passed as second argument does not show in the result.
  EXPECT_EQ(qePowerPCB::UnitOfPadsCode(1, QE_UNIT_MM), QE_UNIT_BASIC);
}

TEST_F(PowerPCB, ImportAndExportAscii) {
  FakeHost host;
  plat::ScopedAutomationHost scope(&host);
  FakePads pads(host, "9.5", 2);
  qePowerPCB wrapper;
  Start(host, pads, wrapper);
  const qeFile ascii("/d/out/board.asc");

  // Without the flag the import is two calls: a new document is opened and the file is read into
  // it, not into the active document.
  wrapper.ImportAscii(ascii, false);
  EXPECT_TRUE(pads.macros.empty());
  EXPECT_EQ(host.transcript(), (Lines{"app.call 10500(text:\"\")", "newdoc.call 11505(text:\"/d/out/board.asc\")"}));

  host.transcript().clear();
  // With the flag, the macro that raises the layer maximum runs before the file is read.
  wrapper.ImportAscii(ascii, true);
  ASSERT_EQ(pads.macros.size(), 1u);
  EXPECT_EQ(pads.macros[0].name, "qe_maxlayer");
  EXPECT_EQ(fs::path(pads.macros[0].path).filename(), "pads_maxlayer.mcr");
  // The comparison is byte for byte: each of the four lines ends in CR LF, the last one included.
  EXPECT_EQ(pads.macros[0].bytes,
            "Application.ExecuteCommand(\"Layer Setup\")\r\n"
            "LayersSetupDlg.MaxLayers.Click()\r\n"
            "IncreaseMaximumLayerNumberDlg.Ok.Click()\r\n"
            "LayersSetupDlg.Ok.Click()\r\n");
  // Only the last call is compared, which is enough to show that the import follows the macro.
  EXPECT_EQ(host.transcript().back(), "newdoc.call 11505(text:\"/d/out/board.asc\")");
  EXPECT_TRUE(MacroFolderEmpty());

  host.transcript().clear();
  wrapper.ExportAscii(ascii);
  wrapper.SaveDocumentAs("/d/out/board.pcb");
  wrapper.QuitApp();
  EXPECT_FALSE(wrapper.IsAttached());
  // One list covers three operations: the calls up to 10508 belong to the export, the next two to
  // the save and 10501 to quitting. The export is enclosed by 10507 and 10508 just as the display
  // changes are.
  EXPECT_EQ(host.transcript(), (Lines{"app.put 10006(bool:true)", "app.call 10507()", "app.get 10003()",
                                      "doc.call 11512(text:\"/d/out/board.asc\", int32:-1, int32:0, int32:-1)",
                                      "app.call 10508()", "app.get 10003()",
                                      "doc.call 11504(text:\"/d/out/board.pcb\")", "app.call 10501()"}));

  // Detached: the operations of its own do nothing.
  host.transcript().clear();
  wrapper.ImportAscii(ascii, true);
  wrapper.ExportAscii(ascii);
  wrapper.ZoomToRect(qeRect(0, 0, 1, 1), QE_UNIT_MIL);
  const auto items = Items({{1, 1, 1}});
  wrapper.SetDisplayItems(&items);
  EXPECT_FALSE(wrapper.RunMacro("x", "a.mcr", "a"));
  EXPECT_TRUE(host.transcript().empty());
}

// Macro files go only into the private work base, as new files.
TEST_F(PowerPCB, MacroFilesAreNeverWrittenThroughLinksOrSharedFolders) {
  FakeHost host;
  plat::ScopedAutomationHost scope(&host);
  FakePads pads(host, "9.5", 2);
  qePowerPCB wrapper;
  Start(host, pads, wrapper);
  // Started after the application is up, so the count at the end holds only what the RunMacro
  // calls log.
  qeTest::MsgCapture capture;

  // A link planted where the macro goes is replaced, its target untouched.
  const fs::path macroFolder = base_ / "import" / "macro";
  fs::create_directories(macroFolder);
  // create_directories leaves permissions to the umask, so both levels are made private by hand;
  // otherwise the run below could be refused for its folder.
  fs::permissions(base_ / "import", fs::perms::owner_all);
  fs::permissions(macroFolder, fs::perms::owner_all);
  const fs::path target = base_ / "victim.txt";
  std::ofstream(target) << "keep";
  fs::create_symlink(target, macroFolder / "m.mcr");
  // A lone line feed is written as CR LF, so the three characters "A\nB" arrive as four bytes.
  EXPECT_TRUE(wrapper.RunMacro("A\nB", "m.mcr", "m"));
  ASSERT_EQ(pads.macros.size(), 1u);
  EXPECT_EQ(pads.macros[0].bytes, "A\r\nB");
  std::string kept;
  std::getline(std::ifstream(target), kept);
  EXPECT_EQ(kept, "keep");
  EXPECT_TRUE(MacroFolderEmpty());

  // Names that leave the folder, and folders that are not private.
  fs::permissions(macroFolder, fs::perms::owner_all | fs::perms::others_all);
  EXPECT_FALSE(wrapper.RunMacro("x", "m.mcr", "m"));
  // Private again, so the next two refusals can come only from the macro name.
  fs::permissions(macroFolder, fs::perms::owner_all);
  EXPECT_FALSE(wrapper.RunMacro("x", "../m.mcr", "m"));
  EXPECT_FALSE(wrapper.RunMacro("x", "", "m"));
  // Group and others get read and search rights but no write right; that alone is enough for a
  // refusal.
  fs::permissions(base_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
  EXPECT_FALSE(wrapper.RunMacro("x", "m.mcr", "m"));
  fs::permissions(base_, fs::perms::owner_all);
  const fs::path link = base_.string() + "_link";
  // The base behind the link is private again, so the link itself is the reason for the refusal.
  fs::create_directory_symlink(base_, link);
  qePowerPCB::SetWorkBaseSource([link] { return link.string(); });
  EXPECT_FALSE(wrapper.RunMacro("x", "m.mcr", "m"));
  // This removes the link and not the folder behind it. The link lies beside the base, where
  // TearDown would not reach it.
  fs::remove(link);
  qePowerPCB::SetWorkBaseSource(nullptr);
  // Without a source there is no work base, and the macro is refused rather than written to some
  // other place.
  EXPECT_FALSE(wrapper.RunMacro("x", "m.mcr", "m"));
  // The one macro is the run that replaced the link; none of the six refused ones reached the
  // application.
  EXPECT_EQ(pads.macros.size(), 1u);
  EXPECT_EQ(capture.count(), 6u);  // one line for each refusal
}

}  // namespace
