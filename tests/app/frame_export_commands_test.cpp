// The frame's export, import and cross-probe commands on a real main frame
// with a loaded board: which translator dialog opens for which board, the
// boxes and log lines of refused exports, the Design Architect import and
// the cross-probe switches of the ribbon.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/qeIntegrationDialogs.h"
#include "foundation/qeMsg.h"
#include "frame_fixture.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrLayer.h"
#include "model/qePcbLayer.h"
#include "platform/ui/ribbon.h"
#include "view/qeDesignReaders.h"

using namespace qeLibrary;

namespace {

// Runs the frame's export, import and cross-probe commands and judges them by what they leave
// behind: recorded dialog calls, message boxes in the modal history and log lines. Tests that need
// a board open a dummy file through a reader registered for this kind, which does no parsing and
// only stamps the board as PADS; they then set the board's kind and layers themselves. The frame
// reaches the recorder through a pointer handed over in the set-up, and messages reach the
// fixture's log through a global pointer. Both are wired after the base set-up, since that is what
// creates the frame.
constexpr int32_t kFixtureKind = 0x7A0000;

struct FixtureReader : qePcbParser {
  FixtureReader(int32_t kind, const qeFile& file) : qePcbParser(kind, file) {}
  // The file's content plays no part: a test that wants another kind or a given number of layers
  // changes the board after the load.
  void Parse(qeLibBoard* board) override { board->SetDesignKind(QE_KIND_PADS); }
  bool Bind() override { return true; }
};

// The dialogs the commands open, as calls.
struct RecordingDialogs : qeIntegrationDialogs {
  // Kept in call order and compared as a whole, so an extra, repeated or misplaced call fails a
  // test as surely as a missing one.
  std::vector<std::string> calls;
  intptr_t RunPadsTranslator(qeLibBoard&, int32_t word) override {
    // The word is written in decimal: a PADS board, 0x40000, gives "pads 262144", and low bits set
    // beside the kind show up too, as in "pads 262147" for the kind with 3 added.
    calls.push_back("pads " + std::to_string(word));
    return 1;
  }
  intptr_t RunAllegroTranslator(qeLibBoard&, int32_t word) override {
    calls.push_back("allegro " + std::to_string(word));
    return 1;
  }
  intptr_t RunBoardStationTranslator(qeLibBoard&, int32_t word) override {
    calls.push_back("boardstation " + std::to_string(word));
    return 1;
  }
  void ShowRunningApplications(qeLibBoard* board, int32_t direction) override {
    // Only whether a board came along is recorded, because a schematic reaches this dialog with a
    // null board.
    calls.push_back(std::string(board != nullptr ? "running board " : "running none ") + std::to_string(direction));
  }
};

// The observer below ignores its context argument, so this global tells it where to write. It is
// null outside a running test, and messages are then dropped.
std::vector<std::string>* g_log = nullptr;
void Observe(void*, uint32_t, const char* message, const char*) {
  if (g_log != nullptr) g_log->push_back(message);
}

// Gives the board `count` conductor layers (ids 1 to count) and nothing else.
void SetConductorLayers(qeLibBoard& board, int count) {
  qeMgrLayer* layers = board.GetLayerManager();
  ASSERT_NE(layers, nullptr);
  // The layers are collected before the first one is removed, so the iterator never walks a list
  // that is changing under it.
  std::vector<qePcbLayer*> old;
  for (auto it = layers->GetLayerIterator(); it.GetNode() != nullptr;) old.push_back(it.GetNext());
  for (qePcbLayer* layer : old) layers->RemoveLayer(layer);
  for (int i = 1; i <= count; ++i) {
    // The manager keeps the pointer and nothing here deletes it; the next call takes the layer out
    // again through RemoveLayer.
    auto* layer = new qePcbLayer();
    layer->SetLayer(i);
    layers->AddLayer(layer);
  }
  // A failed ASSERT leaves only this helper, which is why callers wrap it in
  // ASSERT_NO_FATAL_FAILURE to stop the test as well.
  ASSERT_EQ(board.GetConductorLayerCount(), count);
}

// Covers everything since the last ResetModalState and passes over other modals, such as file
// dialogs, so they cannot upset a comparison of box texts.
std::vector<std::string> BoxTexts() {
  std::vector<std::string> out;
  for (const plat::ui::ShownModal& m : plat::ui::ModalHistory())
    if (m.kind == plat::ui::ModalKind::MessageBox) out.push_back(m.text);
  return out;
}

class FrameExportTest : public qeTest::FrameWithViewsTest {
 protected:
  void SetUp() override {
    FrameWithViewsTest::SetUp();
    qeRegisterDesignReader(kFixtureKind, [](const stReaderInput& input) -> std::unique_ptr<qePcbParser> {
      return std::make_unique<FixtureReader>(kFixtureKind, *input.file);
    });
    // The frame gets a bare pointer. That holds because the base tear-down destroys the frame
    // while this fixture's members still exist.
    frame_->SetIntegrationDialogs(&dialogs_);
    g_log = &log_;
    qeMsgSetObserver(Observe, nullptr);
  }
  void TearDown() override {
    // The observer goes first, so messages sent while the frame is being destroyed are not
    // recorded.
    qeMsgSetObserver(nullptr, nullptr);
    g_log = nullptr;
    FrameWithViewsTest::TearDown();
  }
  // Writes a small file, opens it with the fixture kind so that the reader registered above
  // handles it, and returns the newest child frame's view, or null if that is not a design view.
  qePCBView* OpenFixture(const std::string& name) {
    const std::string path = tmp_ / name;
    std::ofstream(path) << "fixture\r\n";
    frame_->OpenDocument(path.c_str(), kFixtureKind, "");
    // The load runs beside this thread: wait for it, join the loader, then pump the messages it
    // posted. Looking at the view earlier could find it half loaded.
    frame_->WaitWhileLoading();
    frame_->JoinLoader();
    plat::PumpMessages();
    auto* view = dynamic_cast<qePCBView*>(frame_->ChildFrames().back()->GetView());
    if (view != nullptr) frame_->ActivateView(*view);
    return view;
  }
  // Asks the frame's update handler with a fresh state object, so the answer reflects the current
  // settings and not what the ribbon last drew.
  bool Ticked(int32_t id) {
    plat::ui::CmdUI ui;
    ui.id = id;
    frame_->RunUpdate(ui);
    return ui.checked != 0;
  }

  RecordingDialogs dialogs_;
  std::vector<std::string> log_;
};

constexpr const char* kPadsRefusal =
    "Can not translate to PADS Layout.\nNumber of electrical layers must be between 2 and 64.";
constexpr const char* kNotSupported = "This function is not supported.";

TEST_F(FrameExportTest, ExportsFollowTheBoardsKindLayersAndTheMemberFlag) {
  qePCBView* view = OpenFixture("board.fix");
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->GetBoardPtr(), nullptr);
  qeLibBoard& board = *view->GetBoardPtr();
  struct Case {
    const char* name;
    // The whole design word given to the board, which may hold more bits than the kind alone.
    int32_t word;
    int layers;
    // Copied to the application's m_member before the export; the two Zuken rows differ in nothing
    // else but the outcome.
    bool member;
    int32_t target;
    const char* dialog;  // the recorded call, or null
    const char* box;     // the box text, or null
    bool logged;         // the ODB++ log line
  };
  // The PADS rows sit on both sides of each limit: 1 and 65 layers are refused, 2 and 64 pass. In
  // the ODB++ row the extra bit 0x2000000 outweighs a PADS kind with four layers, which would
  // otherwise open the dialog, and the refusal is a log line without a box.
  const Case cases[] = {
      {"PADS, one layer", QE_KIND_PADS, 1, false, QE_KIND_PADS, nullptr, kPadsRefusal, false},
      {"PADS, two layers", QE_KIND_PADS, 2, false, QE_KIND_PADS, "pads 262144", nullptr, false},
      {"PADS, 64 layers", QE_KIND_PADS | 3, 64, false, QE_KIND_PADS, "pads 262147", nullptr, false},
      {"PADS, 65 layers", QE_KIND_PADS, 65, false, QE_KIND_PADS, nullptr, kPadsRefusal, false},
      {"Allegro board to BoardStation", QE_KIND_ALLEGRO, 4, false, QE_KIND_BOARDSTATION, "boardstation 65536",
       nullptr, false},
      {"BoardStation board to Allegro", QE_KIND_BOARDSTATION, 4, false, QE_KIND_ALLEGRO, "allegro 131072", nullptr,
       false},
      {"Xpedition board to Xpedition", QE_KIND_XPEDITION, 4, false, QE_KIND_XPEDITION, nullptr, nullptr, false},
      {"ODB++ board", 0x2000000 | QE_KIND_PADS, 4, false, QE_KIND_PADS, nullptr, nullptr, true},
      {"Zuken board", QE_KIND_ZUKEN_DESIGN, 4, false, QE_KIND_ALLEGRO, nullptr, kNotSupported, false},
      {"Zuken board, member", QE_KIND_ZUKEN_DESIGN, 4, true, QE_KIND_ALLEGRO, "allegro 327680", nullptr, false},
      {"GDS board", QE_KIND_GDS, 4, false, QE_KIND_PADS, nullptr, kNotSupported, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    board.SetDesignKind(c.word);
    ASSERT_NO_FATAL_FAILURE(SetConductorLayers(board, c.layers));
    app_.m_member = c.member;
    // All three records are emptied before each export, so a row cannot pass or fail on what the
    // row before it left.
    dialogs_.calls.clear();
    log_.clear();
    plat::ui::ResetModalState();
    frame_->ExportToTarget(c.target);
    // A null in the table means an empty list, so rows without a dialog also prove that none was
    // opened.
    EXPECT_EQ(dialogs_.calls, c.dialog ? std::vector<std::string>{c.dialog} : std::vector<std::string>{});
    EXPECT_EQ(BoxTexts(), c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{});
    bool odbLine = false;
    // Searched as part of a line, because other messages may be logged in the same export and are
    // no concern of this test.
    for (const std::string& line : log_) odbLine |= line.find("ODB++ data type is not supported.") != std::string::npos;
    EXPECT_EQ(odbLine, c.logged);
  }
}

TEST_F(FrameExportTest, RibbonExportButtonsReachTheirTargets) {
  qePCBView* view = OpenFixture("board.fix");
  ASSERT_NE(view, nullptr);
  view->GetBoardPtr()->SetDesignKind(QE_KIND_PADS);
  ASSERT_NO_FATAL_FAILURE(SetConductorLayers(*view->GetBoardPtr(), 4));
  // Five commands are expected to leave four dialog calls and one box, so each has exactly one
  // visible result on this four-layer PADS board.
  for (int32_t id : {1288, 1113, 1115, 1290, 1683}) EXPECT_TRUE(frame_->RunCommand(id)) << id;
  // The translator of each target takes any board of the four tool kinds.
  EXPECT_EQ(dialogs_.calls,
            (std::vector<std::string>{"allegro 262144", "boardstation 262144", "pads 262144", "running board 2"}));
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{
                            "Can not translate to Xpedition Layout.\nThis feature is currently under development."}));
}

TEST_F(FrameExportTest, SchematicsAreNotExportedButReachRunningApplications) {
  qePCBView* view = OpenSchematic();
  ASSERT_NE(view, nullptr);
  // Of the three calls only this one shows a box; the running-applications dialog still opens,
  // with a null board.
  frame_->ExportToTarget(QE_KIND_PADS);
  frame_->OnBtnExportPads();  // without a board: nothing
  frame_->ExportToRunningApplication();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{kNotSupported});
  EXPECT_EQ(dialogs_.calls, std::vector<std::string>{"running none 2"});
}

TEST_F(FrameExportTest, DesignArchitectImportOpensTheChosenFileAsASchematic) {
  const std::string file = tmp_ / "top.mgc_schematic.attr";
  // The file must really exist: the last step below shows that a chosen path without a file makes
  // the import return false.
  std::ofstream(file) << "attributes\n";
  std::string title, filters;
  // The script answers the file dialog when the import opens it, and copies the title and filters
  // out because the session is gone by the time they are compared.
  plat::ui::ScriptModal(plat::ui::ModalKind::File, 0, [&](plat::ui::ModalSession& s) {
    title = s.text;
    filters = s.window->Prop("filters");
    s.answer = file;
    s.End(plat::ui::kIdOk);
    return true;
  });
  // True means that a file was chosen and its opening begun, not that the load succeeded.
  EXPECT_TRUE(frame_->ImportDesignArchitect());
  frame_->WaitWhileLoading();
  frame_->JoinLoader();
  plat::PumpMessages();
  EXPECT_EQ(title, "Import from Board Station Design Architect");
  EXPECT_EQ(filters, "Design Architect (*.mgc_schematic.attr)|*.mgc_schematic.attr|");
  // No schematic reader is built: the window that opened for it has gone
  // again and the load said why.
  bool opened = false;
  for (const std::string& line : log_) opened |= line.find("top.mgc_schematic.attr") != std::string::npos;
  EXPECT_TRUE(opened);

  // Cancel, and a chosen file that is not there, open nothing.
  plat::ui::ScriptAnswer(plat::ui::ModalKind::File, plat::ui::kIdCancel);
  EXPECT_FALSE(frame_->ImportDesignArchitect());
  plat::ui::ScriptAnswer(plat::ui::ModalKind::File, plat::ui::kIdOk, tmp_ / "gone.mgc_schematic.attr");
  EXPECT_FALSE(frame_->ImportDesignArchitect());
}

TEST_F(FrameExportTest, CrossProbeSwitchesAndTheirTicks) {
  qePCBView* view = OpenFixture("board.fix");
  ASSERT_NE(view, nullptr);
  // The load switched cross-probing on; the first click switches it off,
  // the next on again (the plug-in step runs only then).
  qeEnvironmentINI& settings = frame_->Settings();
  ASSERT_TRUE(frame_->IsCrossProbeOn());
  EXPECT_TRUE(Ticked(1249));
  ::setenv("CDSROOT", "relative/install", 1);
  log_.clear();
  frame_->RunCommand(1249);
  EXPECT_FALSE(frame_->IsCrossProbeOn());
  EXPECT_FALSE(Ticked(1249));
  // An empty log shows that switching off skips the plug-in step, since that step would have
  // complained about the relative CDSROOT.
  EXPECT_TRUE(log_.empty());
  // A second command for the same switch: 1249 turned it off and 1759 turns it on again.
  frame_->RunCommand(1759);
  EXPECT_TRUE(frame_->IsCrossProbeOn());
  ::unsetenv("CDSROOT");
  ASSERT_EQ(log_.size(), 2u);  // the refused variable, then the information line
  EXPECT_NE(log_[0].find("relative/install"), std::string::npos);
  EXPECT_NE(log_[1].find("OrCAD SPB16.3"), std::string::npos);

  // 1759 waits for the view's load.
  plat::ui::CmdUI ui;
  ui.id = 1759;
  frame_->RunUpdate(ui);
  EXPECT_TRUE(ui.enabled);
  // The load state is set by hand to imitate a running load, and put back below so that the rest
  // of the test sees a loaded view.
  view->m_loadState.store(qePCBView::LOAD_RUNNING);
  // The same state object is used again, so it is set to true first; only the handler can then
  // have made it false.
  ui.enabled = true;
  frame_->RunUpdate(ui);
  EXPECT_FALSE(ui.enabled);
  view->m_loadState.store(qePCBView::LOAD_DONE);

  // Sync Tab View flips, but stays ticked while compare results show.
  settings.m_crossProbeFlags &= ~0x5u;
  frame_->RunCommand(1760);
  EXPECT_TRUE(Ticked(1760));
  frame_->RunCommand(1760);
  EXPECT_FALSE(Ticked(1760));
  settings.m_crossProbeFlags |= 0x4;
  frame_->RunCommand(1760);
  EXPECT_TRUE(Ticked(1760));
  frame_->RunCommand(1760);
  EXPECT_TRUE(Ticked(1760));
  EXPECT_EQ(settings.m_crossProbeFlags & 0x1, 0u);

  // Fit Selected (on after the load) and Move Selected flip.
  EXPECT_TRUE(Ticked(1643));
  frame_->RunCommand(1643);
  EXPECT_FALSE(Ticked(1643));
  EXPECT_FALSE(frame_->GetFitSelected());
  EXPECT_FALSE(Ticked(1765));
  frame_->RunCommand(1765);
  EXPECT_TRUE(Ticked(1765));
  EXPECT_EQ(frame_->GetCrossProbeMoveSelected(), 1);
}

TEST_F(FrameExportTest, AutoSelectImagesFollowTheCategory) {
  plat::ui::Ribbon& ribbon = *frame_->GetRibbonBar();
  for (bool on : {true, false}) {
    SCOPED_TRACE(on ? "on" : "off");
    // Starts from the opposite value, so the command has to flip the setting to arrive at the
    // expected state.
    frame_->Settings().m_autoSelect = !on;
    frame_->RunCommand(1779);
    EXPECT_EQ(Ticked(1779), on);
    int seen = 0;
    for (int32_t c = 0; c < ribbon.CategoryCount(); ++c) {
      const plat::ui::RibbonElement* e = ribbon.ElementIn(c, 1779);
      if (e == nullptr) continue;
      ++seen;
      const std::string& name = ribbon.Category(c).name;
      const bool editing = name == "Edit" || name == "Report" || name == "Tools" || name == "Review" ||
                           name == "View" || name == "Setup" || name == "PXR";
      // The listed categories use pictures 2 and 3 for on and off, the others 4 and 5, so one
      // state needs a different index depending on where the button sits.
      EXPECT_EQ(e->image, editing ? (on ? 2 : 3) : (on ? 4 : 5)) << name;
    }
    // Without a lower bound the loop would pass even if the button were found in no category at
    // all.
    EXPECT_GE(seen, 9);
  }
}

}  // namespace
