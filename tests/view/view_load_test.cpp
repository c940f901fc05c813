// Loading a design into the view on a worker thread: the messages the frame
// sees, the load states, the failure path and the readers by kind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "model/qeLibBoard.h"
#include "platform/thread.h"
#include "support/msg_capture.h"
#include "view_fixture.h"

namespace qeTest {
namespace {

// Drives the view's loader against a recording frame and checks what a load leaves behind:
// messages, states, the board, the title and files on disk. It also covers snapping, selection and
// layer collection on the view itself. A load test registers a reader for a kind, gives the view
// its frame and input, then runs the loader; the helper here does so on a worker and joins it
// first, so the assertions read a view whose loader has finished. The exit code is the loader's
// result, 1 for loaded and 0 for failed. Readers are registered per kind outside the view and
// outlive a test, so tests that borrow a real kind end by registering nullptr for it.
uint32_t LoadOnThread(qePCBView& view) {
  plat::Thread worker;
  EXPECT_TRUE(worker.Start([&view](const plat::StopToken&) { return view.RunLoader(false); }));
  EXPECT_TRUE(worker.Join(-1));
  return worker.ExitCode();
}

TEST(ViewLoad, BoardLoadSendsFrameMessagesInOrderAndEndsLoaded) {
  RecordingFrame frame;
  RegisterSynthetic(0x7E0000, 300);
  qePCBView view;
  frame.view = &view;
  view.SetFrame(&frame);
  view.OnSize(640, 480);
  EXPECT_EQ(view.m_loadState.load(), qePCBView::LOAD_NONE);
  // A view that has loaded nothing is already busy, so a nonzero m_loading does not by itself mean
  // that a loader is running.
  EXPECT_EQ(view.m_loading.load(), qePCBView::BUSY_NEW);
  view.SetInput("/tmp/design.brd", 0x7E0000);

  EXPECT_EQ(LoadOnThread(view), 1u);

  std::vector<std::string> messages = frame.Only("0x");
  // Comparing whole vectors fixes order and count alike: a repeated or additional message fails as
  // much as a swapped one.
  EXPECT_EQ(messages, (std::vector<std::string>{"0xCE", "0x0A16", "0x65", "0xCC"}));
  EXPECT_TRUE(frame.timerDuringLoad) << "timer 400 repaints while the document loads";
  EXPECT_FALSE(plat::HasTimer(view.Handle(), QE_VIEW_TIMER_PROGRESS));
  // The load holds the frame in tool mode 8 and must give mode 0 back, or the frame would stay in
  // the loading tool.
  EXPECT_EQ(frame.Only("tool"), (std::vector<std::string>{"tool 8", "tool 0"}));
  EXPECT_EQ(view.m_loadState.load(), qePCBView::LOAD_DONE);
  EXPECT_EQ(view.m_loading.load(), qePCBView::BUSY_IDLE);
  EXPECT_TRUE(view.m_drawReady.load());
  EXPECT_TRUE(frame.fitSelected);
  ASSERT_NE(view.GetBoardPtr(), nullptr);
  EXPECT_GT(view.GetBoardPtr()->GetChildren().GetCount(), 0);
  // The name is the file name without folder and extension: /tmp/design.brd gives "design".
  EXPECT_EQ(std::string(view.GetDesignName()), "design");
  EXPECT_NE(view.GetFitScale(), 0.0);
  // Both progress fields return to -1, their value while no load is running.
  EXPECT_EQ(view.m_progressPos.load(), -1);
  EXPECT_EQ(view.m_loadStartTime, -1.0);
}

// Each row fails for a different reason but must leave the same state. LOAD_DONE is reached on
// failure too, so it means that the loader has ended, not that there is a board; the result,
// m_drawReady and the board pointer tell the two apart.
TEST(ViewLoad, FailuresTakeTheThrownCodePathAndCloseTheWindow) {
  RegisterSynthetic(0x7D0000, 10, /*fail=*/true);
  // Registering nullptr makes this a board kind for which no reader can be found.
  qeRegisterDesignReader(0x7C0000, nullptr);
  struct Case {
    const char* name;
    int32_t kind;
    const char* message;
  };
  const Case cases[] = {
      {"kind 0", 0, "Unknown file format."},
      {"schematic kind (no import here)", 0x60003, "cannot be read"},
      {"board kind without a reader", 0x7C0000, "cannot be read"},
      {"reader that throws something else", 0x7D0000, "could not be read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingFrame frame;
    // The capture has to exist before the loader runs, since the message is raised during the
    // load.
    MsgCapture capture;
    qePCBView view;
    view.SetFrame(&frame);
    view.SetInput("/tmp/design.xyz", c.kind);
    EXPECT_EQ(LoadOnThread(view), 0u);
    EXPECT_TRUE(capture.Contains(c.message));
    EXPECT_EQ(view.m_loadState.load(), qePCBView::LOAD_DONE);
    EXPECT_EQ(view.m_loading.load(), qePCBView::BUSY_IDLE) << "the window may close";
    EXPECT_FALSE(view.m_drawReady.load());
    EXPECT_EQ(view.GetBoardPtr(), nullptr) << "nothing is shown as loaded";
    EXPECT_FALSE(plat::HasTimer(view.Handle(), QE_VIEW_TIMER_PROGRESS));
    EXPECT_EQ(frame.GetToolMode(), 0);
    // One copy of the events serves both searches, so begin and end belong to the same container.
    // Only the presence of the two events is checked, not their order.
    const auto events = frame.Events();
    EXPECT_NE(std::find(events.begin(), events.end(), "close posted"), events.end());
    EXPECT_NE(std::find(events.begin(), events.end(), "clear loading"), events.end());
  }
}

TEST(ViewLoad, EmptyBoardExtentIsTheUnitSquareBeforeMargins) {
  RecordingFrame frame;
  auto view = LoadedView(frame, 0, 400, 300);
  ASSERT_NE(view->GetBoardPtr(), nullptr);
  // (-1, -1)-(1, 1) grown by 20 % per side is shown first; its scale sets
  // the 15-pixel margin added to the unit square.
  const double scale = std::min(400 / 2.8, 300 / 2.8);
  // The height decides here: 300 / 2.8 is about 107.14 pixels per unit, less than 400 / 2.8. The
  // margin is then 15 / 107.14 = 0.14, and the extent runs from -1.14 to 1.14 on both axes.
  const double margin = 15.0 / scale;
  const qeRect& e = view->GetExtentRect();
  EXPECT_NEAR(e.GetMinX(), -1 - margin, 1e-9);
  EXPECT_NEAR(e.GetMaxX(), 1 + margin, 1e-9);
  EXPECT_NEAR(e.GetMinY(), -1 - margin, 1e-9);
  EXPECT_NEAR(e.GetMaxY(), 1 + margin, 1e-9);
  EXPECT_EQ(view->GetDisplay().GetOption(QE_OPT_GRADIENT), 0u) << "no outline layer: no gradient";
}

TEST(ViewLoad, QeaFixtureOpensWithItsObjects) {
  qeRegisterStandardReaders();
  RecordingFrame frame;
  qePCBView view;
  view.SetFrame(&frame);
  view.OnSize(800, 600);
  const std::string path = std::string(NORVANE_SOURCE_DIR) + "/tests/formats/qea/data/board.qea";
  view.SetInput(path.c_str(), QE_VIEW_KIND_QEA);
  EXPECT_EQ(LoadOnThread(view), 1u);
  ASSERT_NE(view.GetBoardPtr(), nullptr);
  // The counts are lower bounds, so the fixture may gain objects without breaking the test.
  EXPECT_GT(view.GetBoardPtr()->GetChildren().GetCount(), 3);
  EXPECT_GE(view.GetBoardPtr()->GetConductorLayerCount(), 4);
  EXPECT_EQ(std::string(view.GetDesignName()), "board");
  EXPECT_EQ(view.m_loadState.load(), qePCBView::LOAD_DONE);
  EXPECT_FALSE(view.GetBoardOutlineShapes().GetCount() == 0) << "the fixture has a board outline";
}

TEST(ViewLoad, AGerberSetIsNamedAfterItsFolder) {
  qeRegisterStandardReaders();
  // The set's folder sits one level below a folder of the test's own, so that removing the parent
  // at the end clears everything. Its name differs from both file names, which shows where the
  // title comes from.
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "norvane_gerber_set_name" / "ecc83";
  std::filesystem::create_directories(folder);
  const std::filesystem::path data =
      std::filesystem::path(NORVANE_SOURCE_DIR) / "tests/formats/manufacturing/data/gerber";
  qeContainerVector<qeString> files;
  for (const char* name : {"ecc83-pp-B_Cu.gbr", "ecc83-pp-Edge_Cuts.gbr"}) {
    // Overwriting lets the test run again over files left by a run that stopped early.
    std::filesystem::copy_file(data / name, folder / name, std::filesystem::copy_options::overwrite_existing);
    files.Add(qeString((folder / name).c_str()));
  }
  // The set opens from its first file, as the open dispatcher hands it over.
  RecordingFrame frame;
  qePCBView view;
  view.SetFrame(&frame);
  view.OnSize(800, 600);
  view.SetInput(files.GetAt(0), QE_VIEW_KIND_GERBER);
  // The loader needs the whole list as well as the first file, and both must be set before it
  // starts.
  view.SetGerberFiles(files);
  EXPECT_EQ(LoadOnThread(view), 1u);
  ASSERT_NE(view.GetBoardPtr(), nullptr);
  EXPECT_EQ(std::string(view.GetDesignName()), "ecc83");
  qeString title;
  view.GetTitleText(title);
  EXPECT_EQ(std::string(title), "ecc83");
  std::filesystem::remove_all(folder.parent_path());
}

TEST(ViewLoad, PadsExportIsDeletedOnlyInsideTheExportFolder) {
  namespace fs = std::filesystem;
  // The process id keeps parallel runs apart; removing the folder first clears leftovers from an
  // earlier process with the same id.
  const fs::path root = fs::temp_directory_path() / ("norvane_view_pads_" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "exports" / "job");
  fs::create_directories(root / "user");
  const fs::path inside = root / "exports" / "job" / "x.asc";
  const fs::path outside = root / "user" / "x.asc";
  // The temporary stream closes at the end of the statement, so the file is complete on disk
  // before the load.
  std::ofstream(inside) << "x";
  std::ofstream(outside) << "x";
  // With a synthetic reader the one-letter files need not be valid designs; only their location
  // matters.
  RegisterSynthetic(QE_VIEW_KIND_PADS, 0);
  for (const fs::path& input : {outside, inside}) {
    RecordingFrame frame;
    frame.exportFolder = (root / "exports").c_str();
    frame.sourcePath = (root / "user" / "design.pcb").c_str();
    qePCBView view;
    view.SetFrame(&frame);
    view.SetInput(input.c_str(), QE_VIEW_KIND_PADS);
    EXPECT_EQ(view.RunLoader(false), 1u);
    // After either load the view names the source design as its input, not the .asc file it was
    // read from.
    EXPECT_EQ(std::string(view.GetInputFile()->GetPath()), (root / "user" / "design.pcb").string());
  }
  EXPECT_TRUE(fs::exists(outside)) << "a file of the user's stays";
  EXPECT_FALSE(fs::exists(inside));
  // The job folder goes together with its file, while the export folder above it stays.
  EXPECT_FALSE(fs::exists(root / "exports" / "job"));
  EXPECT_TRUE(fs::exists(root / "exports"));
  fs::remove_all(root);
  qeRegisterDesignReader(QE_VIEW_KIND_PADS, nullptr);
}

TEST(ViewCore, NewViewDefaultsAndLastViewPointer) {
  auto view = std::make_unique<qePCBView>();
  EXPECT_EQ(view->GetScale(), 1.0);
  EXPECT_EQ(view->GetFitScale(), 0.0);
  EXPECT_EQ(view->m_loadState.load(), 0);
  EXPECT_EQ(view->m_loading.load(), 3);
  EXPECT_EQ(qePCBView::GetLastView(), view.get());
  for (int i = 0; i < 9; ++i) {
    // Indexes 0, 4 and 8 are the diagonal of a 3 by 3 matrix, so both transforms start as the
    // identity.
    EXPECT_EQ(view->GetWorldToScreen().m[i], (i % 4 == 0) ? 1.0 : 0.0);
    EXPECT_EQ(view->GetScreenToWorld().m[i], (i % 4 == 0) ? 1.0 : 0.0);
  }
  ASSERT_NE(view->GetObjectFilter(), nullptr);
  EXPECT_TRUE(view->GetObjectFilter()->Lookup(0x01020203, 0xFFFFFFFFu));
  // Destroying the newest view must clear the static pointer, or GetLastView would return a
  // dangling one.
  view.reset();
  EXPECT_EQ(qePCBView::GetLastView(), nullptr) << "no pointer to a view that is gone";
}

TEST(ViewCore, SnapToGridRoundsInDouble) {
  RecordingFrame frame;
  qePCBView view;
  EXPECT_EQ(view.SnapToGrid(qePoint(0.3, 0.3), false).x, 0.3) << "no frame: unchanged";
  view.SetFrame(&frame);
  frame.Settings().AddGrid(0, 1, 1);
  qePoint p = view.SnapToGrid(qePoint(-0.5, 0.5, 7, 2), false);
  // Halves round away from zero: -0.5 goes to -1 and 0.5 to 1. Only x and y are snapped; z and r
  // pass through.
  EXPECT_EQ(p.x, -1.0);
  EXPECT_EQ(p.y, 1.0);
  EXPECT_EQ(p.z, 7.0);
  EXPECT_EQ(p.r, 2.0);
  // With true the step is a tenth of the grid: on a grid of 1, 2.34 goes to 2.3 and -2.36 to -2.4.
  EXPECT_DOUBLE_EQ(view.SnapToGrid(qePoint(2.34, -2.36), true).x, 2.3);
  EXPECT_DOUBLE_EQ(view.SnapToGrid(qePoint(2.34, -2.36), true).y, -2.4);
  // Far from the origin on a fine grid the step count leaves 32 bits.
  frame.Settings().AddGrid(0, 0.001, 0.001);
  // The step is 0.0001 here, so x lies about 98,765,432,104 steps out, far above the 4,294,967,295
  // an unsigned 32-bit count can hold.
  p = view.SnapToGrid(qePoint(9876543.2104, -9876543.2106), true);
  EXPECT_NEAR(p.x, 9876543.2104, 1e-7);
  EXPECT_NEAR(p.y, -9876543.2106, 1e-7);
  frame.Settings().AddGrid(0, 1, 1);
  p = view.SnapToGrid(qePoint(3e9 + 0.4, 0), false);
  EXPECT_EQ(p.x, 3e9);
}

TEST(ViewCore, SnapToGridZeroIntervalChangesNothing) {
  const std::string path =
      std::filesystem::temp_directory_path() / ("norvane_view_grid_" + std::to_string(::getpid()) + ".ini");
  std::ofstream(path) << "[GRID_PCB]\nSNAPTOGRID=1\nROUTING_GRID0=0:1\n";
  RecordingFrame frame;
  frame.Settings().SetPath(path.c_str());
  frame.Settings().Load();
  std::filesystem::remove(path);
  // Makes sure the zero survived loading; with a default put in its place the test would prove
  // nothing.
  ASSERT_EQ(frame.Settings().GetGridX(0), 0.0);
  qePCBView view;
  view.SetFrame(&frame);
  // Dividing by an interval of 0 would give infinity or NaN. The point must come back as it was, y
  // included.
  const qePoint p = view.SnapToGrid(qePoint(1.26, 2.74), false);
  EXPECT_EQ(p.x, 1.26);
  EXPECT_EQ(p.y, 2.74);
}

}  // namespace
}  // namespace qeTest

namespace qeTest {
namespace {

TEST(ViewLoad, GerberImportReadsIntoTheBoardOrFailsWithoutOne) {
  RegisterSynthetic(QE_VIEW_KIND_GERBER, 130);
  {
    RecordingFrame frame;
    auto view = LoadedView(frame, 0, 400, 300);
    ASSERT_NE(view->GetBoardPtr(), nullptr);
    // The board starts empty, so whatever it holds after the import came from the reader.
    EXPECT_EQ(view->GetBoardPtr()->GetChildren().GetCount(), 0);
    plat::Thread worker;
    // True selects the import into the present board, which is why LoadOnThread, which passes
    // false, is not used.
    ASSERT_TRUE(worker.Start([&view](const plat::StopToken&) { return view->RunLoader(true); }));
    ASSERT_TRUE(worker.Join(-1));
    EXPECT_EQ(worker.ExitCode(), 1u);
    EXPECT_GT(view->GetBoardPtr()->GetChildren().GetCount(), 0);
    EXPECT_EQ(view->m_loadState.load(), qePCBView::LOAD_DONE);
    EXPECT_TRUE(view->m_drawReady.load());
  }
  {
    RecordingFrame frame;
    MsgCapture capture;
    qePCBView view;
    view.SetFrame(&frame);
    view.SetInput("/tmp/none.gbr", QE_VIEW_KIND_GERBER);
    EXPECT_EQ(view.RunLoader(true), 0u);
    EXPECT_TRUE(capture.Contains("Can't be Created without a Board."));
    const auto events = frame.Events();
    EXPECT_NE(std::find(events.begin(), events.end(), "close sent"), events.end());
    // Without a board the import sends its close instead of posting it and leaves out the "clear
    // loading" step of a failed normal load.
    EXPECT_EQ(std::find(events.begin(), events.end(), "clear loading"), events.end());
  }
  qeRegisterDesignReader(QE_VIEW_KIND_GERBER, nullptr);
}

TEST(ViewCore, SelectionIsShownOnlyWhenThereIsOne) {
  RecordingFrame frame;
  auto view = LoadedView(frame, 130, 400, 300);
  view->Paint();
  // The log size after a paint is the baseline: it must stay put for an empty selection and grow
  // once an object is selected.
  const size_t invalid = view->InvalidLog().size();
  view->ShowSelection(true);
  view->ShowSelection(false);
  EXPECT_EQ(view->InvalidLog().size(), invalid) << "an empty selection does nothing";
  qeCadPcb* first = view->GetBoardPtr()->GetChildren().GetAt(0);
  view->SelectObject(first);
  view->SelectObject(first);
  // Selecting the same object twice leaves a single entry in the list.
  EXPECT_EQ(view->GetBoardPtr()->GetSelectionManager().GetList(1)->GetCount(), 1);
  EXPECT_NE(first->GetFlags() & 0x01, 0u);
  EXPECT_GT(view->InvalidLog().size(), invalid);
}

TEST(ViewCore, ActiveLayerOnlyCollectsTheNeighboursAndTheSpecialLayers) {
  RecordingFrame frame;
  auto view = LoadedView(frame, 130, 400, 300);
  qeDisplayDB& display = view->GetDisplay();
  ASSERT_EQ(display.GetLayerCount(), 4);
  display.SetActiveLayer(2);
  display.SetOption(QE_OPT_REFERENCE_COUNT, 1);
  display.SetOption(QE_OPT_REFERENCE_SIDE, 1);
  // Layer 3 is next to active layer 2 and within the reference count of 1, yet hidden, so
  // collecting it must not switch it on.
  display.SetLayerVisible(3, false);
  qeDisplayDB target;
  view->CollectVisibleLayers(target);
  EXPECT_TRUE(target.GetLayerVisible(2));
  EXPECT_FALSE(target.GetLayerVisible(3)) << "neighbours keep their own visibility";
  EXPECT_TRUE(target.GetLayerVisible(0x60002000));
}

}  // namespace
}  // namespace qeTest
