// Importing from running programs through the running-application dialog:
// the import folders, PADS Layout's ASCII export and when it counts, the
// embedded panel's all-or-nothing list, the popup's row-by-row opening, the
// kinds schematics open as, BoardStation's answer on the test clock, and
// the export and cross-probe rows of PADS Layout.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../../formats/boardstation/mbs_support.h"
#include "../../foundation/file_temp_dir.h"
#include "../../model/fake_capture.h"
#include "geometry/qeUnits.h"
#include "integration/runningapps/qeRunningAppHandler.h"
#include "integration/automation/qePowerPCB.h"
#include "integration/runningapps/qeRunningAppImport.h"
#include "model/qeInstComp.h"
#include "model/qeLibBoard.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "support/msg_capture.h"
#include "tests/integration/runningapps/fake_pads_parts.h"
#include "tests/integration/runningapps/running_app_fixture.h"

namespace qeTest {
namespace {

namespace fs = std::filesystem;

// Shared by the PADS tests. Its base name is what the expected export file name "board.asc" comes
// from, so a change here has to be carried into that check too.
constexpr const char* kDesign = "/designs/board.pcb";

// The frame side of an import, noting what was asked of it.
struct FakeImportFrame : qeRunningAppImportFrame {
  struct Open {
    std::string path;
    int32_t kind;
    std::string padsDesign;
    // Lets a test compare whole lists with one EXPECT_EQ, so a wrong kind or a wrong PADS design
    // fails it as surely as a wrong path.
    bool operator==(const Open&) const = default;
  };
  // Cleared by a test to stand for a frame that exists without its window; an import must then
  // leave the frame alone.
  bool mainWindow = true;
  int mode = 0;
  // mode holds just the last value, so the order of the changes is kept here. A mode that was set
  // and put back again would otherwise leave no trace.
  std::vector<int> modes;
  std::vector<bool> batch;
  std::vector<Open> opened;
  // One inner vector for one PostOpenList call. Three rows handed over together give a size of 1
  // here, while three separate calls would give 3.
  std::vector<std::vector<Open>> posted;
  int waits = 0;

  bool HasMainWindow() override { return mainWindow; }
  int GetToolMode() override { return mode; }
  void SetToolMode(int m) override {
    mode = m;
    modes.push_back(m);
  }
  void EndToolMode() override {}
  void BeginToolMode() override {}
  void SetBatchOpen(bool on) override { batch.push_back(on); }
  // The strings are copied into std::string, so an entry can still be compared after the dialog it
  // came from has been reset.
  void OpenDocument(const qeString& path, int32_t kind, const qeString& padsDesign) override {
    opened.push_back({static_cast<const char*>(path), kind, static_cast<const char*>(padsDesign)});
  }
  void PostOpenList(std::vector<stRunningAppImportPath> list) override {
    std::vector<Open> entries;
    for (const auto& e : list)
      entries.push_back({static_cast<const char*>(e.strPath), e.nKind, static_cast<const char*>(e.strPadsDesign)});
    posted.push_back(entries);
  }
  // Counts the call and returns at once, since nothing loads here; the count tells how many opened
  // rows the import waited for.
  void WaitWhileLoading() override { ++waits; }
};

class RunningAppImportTest : public RunningAppDialogTest {
 protected:
  void SetUp() override {
    RunningAppDialogTest::SetUp();
    base_ = tmp_.path() + "/work";
    ::mkdir(base_.c_str(), 0700);
    const std::string base = base_;
    // The source is set on the class, not on an object, so it outlives this fixture. The lambda
    // holds its own copy of the path for that reason, and TearDown has to take the source away
    // again, or a later test would still be pointed at this test's folder.
    qePowerPCB::SetWorkBaseSource([base] { return base; });
  }
  void TearDown() override {
    qePowerPCB::SetWorkBaseSource(nullptr);
    RunningAppDialogTest::TearDown();
  }

  // Creates the dialog in import mode with the real handler behind it, so OnOK runs through the
  // handler and ends in importFrame_. The reference must not be used after dialog_.reset().
  qeTranslatorOpenAppDlg& MakeImport(bool embedded) {
    qeTranslatorOpenAppDlg& dlg = Make(qeTranslatorOpenAppDlg::MODE_IMPORT, embedded);
    dlg.SetActions(&handler_);
    return dlg;
  }
  // Rows first..last selected, the first one current.
  static void Select(qeTranslatorOpenAppDlg& dlg, int32_t first, int32_t last) {
    // Filled first because both the bounds check and the current row read the display rows. The
    // ASSERT leaves just this helper when it fails, so callers wrap Select in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    dlg.FillList();
    auto* list = dlg.GetList();
    ASSERT_LT(first, static_cast<int32_t>(list->DisplayRows().size()));
    // Several rows can be selected together only with single selection off; the old selection is
    // then cleared so that the new range is the whole of it.
    list->SetSingleSelection(false);
    list->ClearSelection();
    // The current row is passed as the entry DisplayRows holds, while the range below takes
    // positions in that list: column 0, first to last, both ends included.
    list->SetCurrent(list->DisplayRows()[static_cast<size_t>(first)], 0);
    list->AddSelectionRange({0, first, 0, last});
  }
  std::vector<std::string> StampFolders() const {
    std::vector<std::string> names;
    // A missing import folder counts as no stamp folders, so a test of a failed export passes
    // whether the import folder was never made or was left empty.
    if (!fs::exists(base_ + "/import")) return names;
    for (const auto& e : fs::directory_iterator(base_ + "/import")) names.push_back(e.path().filename().string());
    // directory_iterator gives its entries in no fixed order, so the names are sorted to make the
    // result repeatable.
    std::sort(names.begin(), names.end());
    return names;
  }

  TempDir tmp_;
  std::string base_;
  FakeImportFrame importFrame_;
  // Keeps a pointer to importFrame_, which therefore has to be declared before it: members are
  // built in this order and destroyed in reverse.
  qeRunningAppHandler handler_{&importFrame_};
};

qeTime At(int year, int month, int day, int hour, int minute, int second) {
  qeTime t;
  t.year = year;
  t.month = month;
  t.day = day;
  t.hour = hour;
  t.minute = minute;
  t.second = second;
  return t;
}

TEST_F(RunningAppImportTest, ImportFoldersAreFreshStampedAndInsideTheWorkBase) {
  // The two dates share their digits when month and day are not padded: 2024, 1, 11 and 2024, 11,
  // 1 both read 2024111. With two digits for each they become 20240111 and 20241101, so the
  // expected names below also prove the padding.
  const qeTime jan11 = At(2024, 1, 11, 1, 2, 3), nov1 = At(2024, 11, 1, 1, 2, 3);
  qeString a, b, c, d;
  qeRunningAppImport::MakeImportFolder(a, "board", jan11);
  qeRunningAppImport::MakeImportFolder(b, "board", nov1);
  // Two imports in one second: the second gets a folder of its own.
  qeRunningAppImport::MakeImportFolder(c, "board", jan11);
  // A file where the next folder would go is passed over.
  std::ofstream(base_ + "/import/20240111010203-board-3") << "x";
  // The plain name and "-2" are taken by the folders a and c, and "-3" by the file, so the fourth
  // call has to arrive at "-4".
  qeRunningAppImport::MakeImportFolder(d, "board", jan11);
  const std::string import = base_ + "/import/";
  EXPECT_EQ(std::string(a), import + "20240111010203-board/");
  EXPECT_EQ(std::string(b), import + "20241101010203-board/");
  EXPECT_EQ(std::string(c), import + "20240111010203-board-2/");
  EXPECT_EQ(std::string(d), import + "20240111010203-board-4/");
  // The name alone is not enough: the folder has to exist when the call returns, because an export
  // writes into it.
  for (const qeString* f : {&a, &b, &c, &d}) EXPECT_TRUE(plat::IsFolder(std::string(*f))) << *f;

  // A name from the other program never leaves the import folder.
  qeString e;
  qeRunningAppImport::MakeImportFolder(e, "../../x", jan11);
  // The result ends in a slash, so the first parent_path takes off just that slash and the second
  // takes off the stamp folder. What is left must be the import folder; a name that had climbed
  // out through "../.." would leave another one.
  EXPECT_EQ(fs::path(std::string(e)).parent_path().parent_path().string() + "/", import);
}

// Two steps of falling back are told apart. When the import folder itself cannot be had, the
// result is the temporary folder; when it exists but takes no new folder, the result is the import
// folder without a stamp folder.
TEST_F(RunningAppImportTest, ImportFolderFallsBackWhenItCannotBeMade) {
  struct Case {
    const char* name;
    std::function<std::string(const std::string& base)> prepare;  // gives the work base to use
    const char* expected;  // "temp": the temporary folder; "import": the import folder
  };
  const Case cases[] = {
      {"no work base", [](const std::string&) { return std::string(); }, "temp"},
      {"a work base that does not exist", [](const std::string& base) { return base + "/missing/deeper"; }, "temp"},
      {"a file in the import folder's place",
       [](const std::string& base) {
         std::ofstream(base + "/import") << "x";
         return base;
       },
       "temp"},
      {"an import folder that takes no folder",
       [](const std::string& base) {
         ::mkdir((base + "/import").c_str(), 0500);
         return base;
       },
       "import"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases leave a file, or a folder without write permission, at the same path, so the work
    // base is built anew before each of them.
    fs::remove_all(base_);
    ::mkdir(base_.c_str(), 0700);
    const std::string base = c.prepare(base_);
    // Replaces the source from SetUp, because a case may name another work base than base_ or an
    // empty one.
    qePowerPCB::SetWorkBaseSource([base] { return base; });
    qeString folder;
    // Called without a time, so a stamped name could not be foretold here; the expected values are
    // fallback folders, which carry no stamp.
    qeRunningAppImport::MakeImportFolder(folder, "board");
    const std::string expected = std::string(c.expected) == "temp" ? plat::TempFolder() : base_ + "/import/";
    // Permission bits do not stop root, so the 0500 folder would still take a stamp folder and the
    // comparison below would fail for a reason outside the code under test.
    if (geteuid() == 0 && std::string(c.expected) == "import") continue;  // root writes anywhere
    EXPECT_EQ(std::string(folder), expected);
    ::chmod((base_ + "/import").c_str(), 0700);
  }
}

// Separators and control characters become one underscore each, and so does each dot of a "..":
// "../x" gives two for the dots and one for the slash, "___x". A single dot inside a name stays,
// as in "my board.v2". A name that is empty or just "." is replaced by "design".
TEST(RunningAppImportNames, PlainFileNamesHaveNoSeparatorDotsOrControls) {
  const char* const cases[][2] = {
      {"board", "board"}, {"my board.v2", "my board.v2"}, {"../x", "___x"}, {"a/b\\c", "a_b_c"},
      {"a\tb\nc", "a_b_c"}, {"..", "__"},          {".", "design"},   {"", "design"},
  };
  for (const auto& c : cases) EXPECT_EQ(std::string(qeRunningAppImport::PlainFileName(c[0])), c[1]) << c[0];
}

TEST_F(RunningAppImportTest, PadsExportCountsOnlyWhenTheAsciiFileHasContent) {
  struct Case {
    // A case sets what the PADS fake does with the export call and what ExtractDesign must make of
    // it. The file decides: an export call that went through counts as a failure when the ASCII
    // file is missing or empty.
    const char* name;
    const char* rowPath;
    bool writes;
    const char* bytes;  // null: the PADS fixture
    bool failExport;
    bool result;
    const char* log;  // null: none of ours
  };
  const Case cases[] = {
      {"written", kDesign, true, nullptr, false, true, nullptr},
      {"a design without extension", "/designs/board", true, nullptr, false, true, nullptr},
      {"nothing written", kDesign, false, nullptr, false, false, "PADS Layout wrote no PADS ASCII file."},
      {"an empty file", kDesign, true, "", false, false, "PADS Layout wrote no PADS ASCII file."},
      {"the export raises", kDesign, true, nullptr, true, false, "PADS Layout did not carry out a call"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One stamp folder is expected after a good export and none after a failed one, so the folders
    // of the case before have to go first.
    fs::remove_all(base_ + "/import");
    BoundPads pads(kDesign);
    pads.exportWrites = c.writes;
    // An empty string is a value of its own here, the export of zero bytes; just null leaves the
    // fake's fixture bytes in place.
    if (c.bytes != nullptr) pads.exportBytes = c.bytes;
    // rfind with start 0 can match only at the front, so this is a "begins with" test on the
    // logged call, and just the export call raises.
    if (c.failExport) pads.host.FailCallWhere([](const std::string& l) { return l.rfind("doc.call 11512", 0) == 0; });
    qeTranslatorOpenAppDlg& dlg = MakeImport(false);
    AddRow(dlg, kAppKindPads, c.rowPath);
    // Has to exist before ExtractDesign runs, since the failure text it counts below is written
    // during that call.
    MsgCapture capture;
    qeString path;
    EXPECT_EQ(qeRunningAppHandler::ExtractDesign(dlg, 0, path), c.result);
    // A raising export never reaches the fake's handler.
    ASSERT_EQ(pads.exports.size(), c.failExport ? 0u : 1u);
    if (!pads.exports.empty()) {
      // The export is named after the design with its extension changed, so "/designs/board" and
      // "/designs/board.pcb" both end in "board.asc".
      EXPECT_EQ(fs::path(pads.exports[0]).filename(), "board.asc");
    }
    if (c.result) {
      EXPECT_EQ(std::string(path), pads.exports[0]);
      // The design is remembered under its full name, with ".pcb", even when the row named it
      // without extension.
      EXPECT_EQ(std::string(dlg.m_strLastPadsDesign), kDesign);
      EXPECT_EQ(StampFolders().size(), 1u);
    } else {
      // A failed export leaves nothing behind.
      EXPECT_TRUE(StampFolders().empty());
      EXPECT_TRUE(dlg.m_strLastPadsDesign.IsEmpty());
      EXPECT_EQ(capture.Count(c.log), 1);
    }
    // Object references have to balance on each path, also when the export call raised. The
    // front() in the message is evaluated only when the check fails, so it does not touch an empty
    // list.
    EXPECT_TRUE(pads.host.ReferenceFaults().empty()) << pads.host.ReferenceFaults().front();
    dialog_.reset();
  }
}

TEST_F(RunningAppImportTest, PadsIsReachedThroughTheDesignOrTheRunningInstance) {
  struct Case {
    const char* name;
    const char* rowPath;
    // attachRunning chooses the way to PADS Layout, bound tells whether the design path leads to
    // it. In the second case the path leads nowhere and the export still works, which proves that
    // the running instance was used.
    bool attachRunning, bound;
    bool result;
    const char* box;  // null: no box
  };
  const Case cases[] = {
      {"through the design file", kDesign, false, true, true, nullptr},
      {"through the running instance", kDesign, true, false, true, nullptr},
      {"not reachable", kDesign, false, false, false, nullptr},
      {"a path outside ASCII", "/designs/b\xC3\xA4rd.pcb", false, true, false,
       "/designs/b\xC3\xA4rd.pcb\nThe path name contains invalid characters."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoundPads pads(c.rowPath, c.attachRunning);
    // Applied after BoundPads has bound the path, because it takes that binding away again.
    if (!c.bound) pads.Unreachable(c.rowPath);
    qeTranslatorOpenAppDlg& dlg = MakeImport(false);
    dlg.m_bAttachRunning = c.attachRunning;
    AddRow(dlg, kAppKindPads, c.rowPath);
    plat::ui::ResetModalState();
    // A box is answered only where one is expected. The path outside ASCII is refused although its
    // design is bound, and the check below shows that no export was tried for it.
    if (c.box != nullptr) plat::ui::ScriptAnswer(plat::ui::ModalKind::MessageBox, plat::ui::kIdOk);
    qeString path;
    EXPECT_EQ(qeRunningAppHandler::ExtractDesign(dlg, 0, path), c.result);
    EXPECT_EQ(pads.exports.size(), c.result ? 1u : 0u);
    const auto& shown = plat::ui::ModalHistory();
    if (c.box == nullptr) {
      EXPECT_TRUE(shown.empty());
    } else {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].text, c.box);
    }
    dialog_.reset();
  }
}

// The Allegro row alone would import well. It comes before the PADS row that fails, so an import
// that handed rows over as it went would already have reached the frame.
TEST_F(RunningAppImportTest, EmbeddedImportOpensNothingWhenARowFails) {
  BoundPads pads(kDesign);
  pads.Unreachable(kDesign);
  qeTranslatorOpenAppDlg& dlg = MakeImport(true);
  AddRow(dlg, kAppKindAllegro, "/designs/a.brd");
  AddRow(dlg, kAppKindPads, kDesign);
  ASSERT_NO_FATAL_FAILURE(Select(dlg, 0, 1));
  plat::ui::ScriptAnswer(plat::ui::ModalKind::MessageBox, plat::ui::kIdOk);
  MsgCapture capture;
  dlg.OnOK();
  EXPECT_TRUE(importFrame_.posted.empty());
  EXPECT_TRUE(importFrame_.opened.empty());
  int boxes = 0;
  // The comparison gives 0 or 1, so the sum is the number of boxes with exactly this text,
  // whatever other boxes were shown.
  for (const auto& m : plat::ui::ModalHistory()) boxes += m.text == "Can not found running application.";
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(importFrame_.mode, 0);
  EXPECT_TRUE(capture.Contains("Ready"));
  // The list was looked for again: the rows made by hand are gone (what
  // else runs on the machine may be listed).
  for (int32_t row = 0; row < dlg.GetRowCount(); ++row) EXPECT_NE(std::string(dlg.GetRowText(row)), "/designs/a.brd");
  EXPECT_TRUE(dlg.Window()->Visible());
}

TEST_F(RunningAppImportTest, EmbeddedImportHandsTheFrameOneList) {
  BoundPads pads("/designs/board");  // found without extension
  // Binds the name with extension to the same document, so that PADS Layout is found under either
  // name.
  pads.host.SetBound(kDesign, pads.pads.doc);
  qeTranslatorOpenAppDlg& dlg = MakeImport(true);
  AddRow(dlg, kAppKindAllegro, "/designs/a.brd");
  AddRow(dlg, kAppKindPads, "/designs/board");
  AddRow(dlg, kAppKindSystemDesigner, "/designs/top.SDM");
  ASSERT_NO_FATAL_FAILURE(Select(dlg, 0, 2));
  dlg.OnOK();
  ASSERT_EQ(importFrame_.posted.size(), 1u);
  ASSERT_EQ(pads.exports.size(), 1u);
  // The PADS row carries two paths: the exported ASCII file to open, and the design it came from
  // with its extension completed. The other rows leave the design empty, and the SystemDesigner
  // row goes out under the schematic kind 0x60000.
  EXPECT_EQ(importFrame_.posted[0], (std::vector<FakeImportFrame::Open>{
                                        {"/designs/a.brd", kAppKindAllegro, ""},
                                        {pads.exports[0], kAppKindPads, kDesign},
                                        {"/designs/top.SDM", 0x60000, ""},
                                    }));
  EXPECT_TRUE(importFrame_.opened.empty());
  EXPECT_TRUE(plat::ui::ModalHistory().empty());
}

// The failing PADS row stands in the middle, so the test sees both sides: the row before it stays
// opened and the Xpedition row after it is not reached.
TEST_F(RunningAppImportTest, PopupImportOpensRowByRowAndStopsAtTheFirstFailure) {
  BoundPads pads(kDesign);
  pads.Unreachable(kDesign);
  qeTranslatorOpenAppDlg& dlg = MakeImport(false);
  AddRow(dlg, kAppKindAllegro, "/designs/a.brd");
  AddRow(dlg, kAppKindPads, kDesign);
  AddRow(dlg, kAppKindXpedition, "/designs/c.pcb");
  ASSERT_NO_FATAL_FAILURE(Select(dlg, 0, 2));
  MsgCapture capture;
  dlg.OnOK();
  EXPECT_EQ(importFrame_.opened, (std::vector<FakeImportFrame::Open>{{"/designs/a.brd", kAppKindAllegro, ""}}));
  // One wait for the one row that was opened; the failed row adds none.
  EXPECT_EQ(importFrame_.waits, 1);
  // Mode 9 for the first row, 0 toggled by the second, 0 after its failure.
  EXPECT_EQ(importFrame_.modes, (std::vector<int>{9, 0, 0}));
  EXPECT_TRUE(capture.Contains("Ready"));
  EXPECT_TRUE(plat::ui::ModalHistory().empty());
  // The batch flag does not outlive a stopped import.
  ASSERT_FALSE(importFrame_.batch.empty());
  EXPECT_TRUE(importFrame_.batch.front());
  EXPECT_FALSE(importFrame_.batch.back());
}

// Layout rows keep their own kind. The schematic programs are brought together under 0x60000, and
// the last two kinds open nothing at all.
TEST_F(RunningAppImportTest, RowKindsDecideWhatIsOpened) {
  struct Case {
    int32_t kind;
    const char* path;
    bool opened;
    int32_t openKind;
  };
  const Case cases[] = {
      {kAppKindAllegro, "/d/a.brd", true, kAppKindAllegro},
      {kAppKindXpedition, "/d/x.pcb", true, kAppKindXpedition},
      {kAppKindZuken, "/d/z.pcb", true, kAppKindZuken},
      {kAppKindSystemDesigner, "/d/top.SDM", true, 0x60000},
      {kAppKindDesignArchitect, "/d/sheet", true, 0x60000},
      {kAppKindDxDesigner, "/d/p.prj", true, 0x60000},
      {0x60005, "/d/other", false, 0},
      {0x70000, "/d/g.gds", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // The frame belongs to the fixture and lives through the whole loop, so the entry of the round
    // before would spoil the comparison.
    importFrame_.opened.clear();
    qeTranslatorOpenAppDlg& dlg = MakeImport(false);
    AddRow(dlg, c.kind, c.path);
    ASSERT_NO_FATAL_FAILURE(Select(dlg, 0, 0));
    dlg.OnOK();
    if (c.opened) {
      EXPECT_EQ(importFrame_.opened, (std::vector<FakeImportFrame::Open>{{c.path, c.openKind, ""}}));
    } else {
      EXPECT_TRUE(importFrame_.opened.empty());
    }
    dialog_.reset();
  }
}

TEST_F(RunningAppImportTest, NothingIsImportedWithoutMainWindowOrRows) {
  qeTranslatorOpenAppDlg& dlg = MakeImport(true);
  AddRow(dlg, kAppKindAllegro, "/designs/a.brd");
  dlg.FillList();
  // A range of row -1 only, then a main frame without its window.
  dlg.GetList()->ClearSelection();
  dlg.GetList()->AddSelectionRange({0, -1, 0, -1});
  // Calls the handler directly, so the selection of row -1 reaches it without passing through the
  // dialog's OnOK. The second half uses OnOK with a real row, and the checks at the end cover both
  // attempts.
  handler_.ImportSelected(dlg);
  ASSERT_NO_FATAL_FAILURE(Select(dlg, 0, 0));
  importFrame_.mainWindow = false;
  dlg.OnOK();
  EXPECT_TRUE(importFrame_.posted.empty());
  EXPECT_TRUE(importFrame_.opened.empty());
}

// The session answers with its geometry file 1.5 s after the request, on
// the test clock.
TEST_F(RunningAppImportTest, BoardStationRowOpensTheFolderItsSessionWrote) {
  const std::string design = tmp_.path() + "/bsdesign";
  plat::MakeFolder(design + "/pcb", true);
  plat::WindowDesc desc;
  // The window title names the design folder, and the row below names the same folder as its file.
  desc.title = "BSession " + design;
  const plat::WindowHandle window = plat::CreateWindow(desc);
  auto* session = new qeProcess;
  session->AttachWindow(window);
  session->SetKind(kAppKindBoardStation);
  qeTranslatorOpenAppDlg& dlg = MakeImport(false);
  dlg.AddRow(session, qeFile(design.c_str()), qeString("BoardStation"));
  SessionClock clock;
  // Installed before ExtractDesign so that its waiting runs on the test clock; the answer due
  // after 1500 ms then costs no real time.
  plat::ScopedClock useClock(&clock);
  clock.onTime = [&](int64_t now) {
    // The handler may run many times after 1500 ms. The check for the first file makes it write
    // the pair just once instead of rewriting files that are already being read.
    if (now >= 1500 && !plat::PathExists(design + "/pcb/geoms_ascii")) {
      std::ofstream(design + "/pcb/geoms_ascii") << "$$create_board(\"b\");\n";
      std::ofstream(design + "/pcb/geoms_ascii.qeo") << "# PCB_DA VARIANTS FILE FORMAT 1.1\n";
    }
  };
  qeString path;
  EXPECT_TRUE(qeRunningAppHandler::ExtractDesign(dlg, 0, path));
  // The handler is taken away so that nothing writes an answer during the second attempt below.
  clock.onTime = nullptr;
  // The row opens the design folder, not the geometry file the session wrote into it.
  EXPECT_EQ(std::string(path), design);
  // A session that has closed since the list was made delivers nothing.
  plat::DestroyWindow(window);
  EXPECT_FALSE(qeRunningAppHandler::ExtractDesign(dlg, 0, path));
  // Done by hand because the clock is a local object and would otherwise be gone before the
  // dialog.
  dialog_.reset();
}

// A Capture row: the running Capture (the model tests' fake) exports its
// design, and the row opens the project it names as a generic schematic.
class CaptureRowImport : public FakeCapture {};

TEST_F(CaptureRowImport, CaptureExportsAndTheRowOpensItsProjectAsASchematic) {
  proposed_ = output_;
  MakeWindows("OrCAD Capture - [/work/designs/board.opj]");
  plat::ui::ResetModalState();
  // This fixture comes from FakeCapture and has no Make, so the dialog is a local object, and its
  // mode is set before Create.
  qeTranslatorOpenAppDlg dlg;
  dlg.m_nMode = qeTranslatorOpenAppDlg::MODE_IMPORT;
  ASSERT_TRUE(dlg.Create());
  auto* process = new qeProcess;
  process->AttachWindow(main_);
  process->SetKind(kAppKindCapture);
  dlg.AddRow(process, qeFile("/work/designs/board.opj"), qeString("OrCAD Capture"));
  qeString path;
  ASSERT_TRUE(qeRunningAppHandler::ExtractDesign(dlg, 0, path));
  EXPECT_EQ(std::string(path), "/work/designs/board.opj");
  // The extraction changes the kind of the row's process from Capture to the schematic kind, and
  // the path stays the project rather than the EDIF file written beside it.
  EXPECT_EQ(dlg.GetRowProcess(0)->GetKind(), 0x60000);
  std::ifstream edif(output_);
  EXPECT_TRUE(edif.good()) << "Capture wrote its EDIF file";
}

// Export mode: the question first; No sends nothing and is no failure.
TEST_F(RunningAppImportTest, UpdatePartsAsksFirstAndNoChangesNothing) {
  struct Case {
    int32_t kind;
    int32_t answer;
    bool sent;
    bool failure;
  };
  const Case cases[] = {
      {kAppKindPads, plat::ui::kIdNo, false, false},
      {kAppKindPads, plat::ui::kIdYes, true, false},
      {kAppKindAllegro, plat::ui::kIdYes, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    BoundPads pads(kDesign);
    FakePadsParts parts(pads.host, pads.pads, 0, 0, {{"U1", 0, 0, 0, 1}});
    qeLibBoard board;
    board.SetUnit(QE_UNIT_BASIC);
    auto* comp = new qeInstComp();
    comp->SetRefDes("U1");
    // U1 stands at 0, 0 in the PADS fake and at 500, 0 on the board, so an update has exactly one
    // part to move. In basic units the 500 arrives in the expected call unscaled.
    comp->SetPosition(qePoint(500, 0));
    board.AddChild(comp);
    qeTranslatorOpenAppDlg& dlg = Make(qeTranslatorOpenAppDlg::MODE_EXPORT, false);
    dlg.SetActions(&handler_);
    dlg.m_pBoard = &board;
    AddRow(dlg, c.kind, kDesign);
    dlg.FillList();
    ASSERT_TRUE(dlg.SelectRow(0));
    plat::ui::ResetModalState();
    plat::ui::ScriptAnswer(plat::ui::ModalKind::MessageBox, c.answer);
    MsgCapture capture;
    dlg.OnOK();
    const auto& shown = plat::ui::ModalHistory();
    // The Allegro row fails before the question is put, so it shows no box. Answering No shows the
    // box, sends nothing, and must not log the failure text.
    EXPECT_EQ(shown.size(), c.failure ? 0u : 1u);
    if (!shown.empty()) {
      EXPECT_EQ(shown[0].text, "Do you want to update parts to PADS?");
    }
    EXPECT_EQ(pads.Changes("c1"), c.sent ? std::vector<std::string>{"c1.call 14500(double:500, double:0, int32:1)"}
                                         : std::vector<std::string>{});
    EXPECT_EQ(capture.Contains("Failed to update components in PADS Layout."), c.failure);
    // The answer scripted for the Allegro row is never asked for, so it is dropped here before it
    // can answer a box of a later test.
    plat::ui::ResetModalState();
    // The dialog points to board, a local object of this round, and therefore has to go first.
    dialog_.reset();
  }
}

TEST_F(RunningAppImportTest, OnlyPadsRowsBecomeTheCrossProbeLink) {
  qeTranslatorOpenAppDlg& dlg = Make(qeTranslatorOpenAppDlg::MODE_CROSS_PROBE, false);
  dlg.SetActions(&handler_);
  AddRow(dlg, kAppKindAllegro, "/designs/a.brd");
  AddRow(dlg, kAppKindPads, kDesign);
  EXPECT_FALSE(handler_.LinkPadsCrossProbe(dlg, 0));
  EXPECT_TRUE(dlg.m_strCrossProbeLink.IsEmpty());
  // A row number past the end is refused like a row of another program, without touching the rows.
  EXPECT_FALSE(handler_.LinkPadsCrossProbe(dlg, 5));
  EXPECT_TRUE(handler_.LinkPadsCrossProbe(dlg, 1));
  EXPECT_EQ(std::string(dlg.m_strCrossProbeLink), kDesign);
  // A refusal after a successful link must keep that link, not clear it.
  EXPECT_FALSE(handler_.LinkPadsCrossProbe(dlg, 0));
  EXPECT_EQ(std::string(dlg.m_strCrossProbeLink), kDesign);
}

// The popup's ticked check box links cross-probing to the imported row.
TEST_F(RunningAppImportTest, TickedCheckBoxLinksThePadsRowItImports) {
  BoundPads pads(kDesign);
  qeTranslatorOpenAppDlg& dlg = MakeImport(false);
  AddRow(dlg, kAppKindPads, kDesign);
  ASSERT_NO_FATAL_FAILURE(Select(dlg, 0, 0));
  // Called by hand so that the dialog takes note of the new selection; the check box has to be
  // enabled for the row before its tick can count.
  dlg.OnListSelChanged(0, -1);
  auto* box = dlg.ItemAs<plat::ui::CheckBox>(qeTranslatorOpenAppDlg::IDC_CROSS_PROBE);
  ASSERT_NE(box, nullptr);
  box->SetCheck(1);
  ASSERT_TRUE(dlg.IsCrossProbeCheckEnabled());
  dlg.OnOK();
  EXPECT_EQ(std::string(dlg.m_strCrossProbeLink), kDesign);
  ASSERT_EQ(importFrame_.opened.size(), 1u);
  EXPECT_EQ(importFrame_.opened[0].padsDesign, kDesign);
}

}  // namespace
}  // namespace qeTest
