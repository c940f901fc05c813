// The finders against real processes under the tools' image names, fake
// top-level windows with the tools' titles and fake automation servers:
// the title tables of each tool, open files, the running-object table, the
// schematic process query, and a whole refresh with every tool running.
#include <filesystem>

#include "platform/ui/dialog.h"
#include "running_app_fixture.h"

namespace qeTest {
namespace {

namespace fs = std::filesystem;

// Only the processes a test started (and this one) count as the user's: the
// finders then never meet the tools that other test runs on the machine
// start at the same time.
class FindersTest : public RunningAppFindersTest {
 protected:
  void OnlyOurs() {
    std::vector<int32_t> ours = {plat::CurrentProcessId()};
    for (const auto& p : programs_) ours.push_back(p->Id());
    const int64_t me = plat::CurrentUserId();
    plat::SetProcessOwnerSource([ours, me](int32_t pid) -> int64_t {
      return std::find(ours.begin(), ours.end(), pid) != ours.end() ? me : me + 1;
    });
  }
  // A fresh window table holding one tool window and the viewer above it.
  static void OneWindow(const std::string& title, int32_t pid) {
    plat::ResetWindowSystem();
    Window(title, pid);
    ViewerOnTop();
  }
};

TEST_F(FindersTest, AllegroTitles) {
  MakeFile("C:/work/proj/board.brd");
  MakeFile("C:/work/proj/unnamed.brd");
  const int32_t journal = Start("allegro.exe", MakeFile("C:/jrl/allegro.jrl"));
  const int32_t me = plat::CurrentProcessId();
  OnlyOurs();
  struct Case {
    const char* title;
    int32_t pid;
    const char* text;  // null: no row
    const char* file;  // the design file's path under the test folder
  };
  const Case cases[] = {
      {"Allegro PCB Designer: board.brd Project: C:/work/proj", me, "C:\\work\\proj\\board.brd", "C:/work/proj/board.brd"},
      // The title search ignores case; the folder's own ':' are dropped.
      {"ALLEGRO pcb: board.brd Project: C:/work:/proj", me, "C:\\work\\proj\\board.brd", "C:/work/proj/board.brd"},
      // Three tokens, or a drive of two letters: no folder.
      {"Allegro PCB: board.brd Project: /work/proj", me, nullptr, nullptr},
      {"Allegro PCB: board.brd Project: CD:/work/proj", me, nullptr, nullptr},
      // A new board is never listed, even when it exists and a journal is open.
      {"Allegro PCB: unnamed.brd Project: C:/work/proj", journal, nullptr, nullptr},
      // A board on a drive the viewer does not see: the open journal gives
      // the folder; without one nothing is listed.
      {"Allegro PCB: other.brd Project: D:/guest/proj", journal, "D:\\guest\\proj\\other.brd", "C:/jrl/other.brd"},
      {"Allegro PCB: other.brd Project: D:/guest/proj", me, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    OneWindow(c.title, c.pid);
    qeTranslatorOpenAppDlg dlg;
    EXPECT_EQ(dlg.FindAllegro("Allegro PCB"), c.text ? 1 : 0);
    ASSERT_EQ(dlg.GetRowCount(), c.text ? 1 : 0);
    if (!c.text) continue;
    EXPECT_EQ(Rows(dlg), std::vector<std::string>{std::string("10000 ") + c.text});
    EXPECT_EQ(fs::weakly_canonical(dlg.GetRowFile(0).GetNativePath()), fs::weakly_canonical(tmp_ / c.file));
    EXPECT_EQ(dlg.GetRowProcess(0)->GetProcessId(), c.pid);
  }
}

TEST_F(FindersTest, BoardStationTitles) {
  MakeFile("c:/bs/design/pcb/layout");
  MakeFile("abs/design/pcb/layout");
  const std::string absolute = tmp_ / "abs/design";
  const int32_t me = plat::CurrentProcessId();
  struct Case {
    std::string title;
    std::string text;  // empty: no row
  };
  const Case cases[] = {
      {"Layout -", ""},
      {"Layout - ", ""},
      // A drive path gets its first letter upper-cased in the row text.
      {"Layout - c:/bs/design", "C:/bs/design"},
      {"Layout - " + absolute, absolute},
      // Only an existing absolute folder is a session's design folder.
      {"Layout - c:/bs/absent", ""},
      {"Layout - c:/bs/design/pcb/layout", ""},
      {"Layout - abs/design", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    OneWindow(c.title, me);
    qeTranslatorOpenAppDlg dlg;
    EXPECT_EQ(dlg.FindBoardStation("Layout -"), c.text.empty() ? 0 : 1);
    if (c.text.empty()) {
      EXPECT_EQ(dlg.GetRowCount(), 0);
    } else {
      EXPECT_EQ(Rows(dlg), std::vector<std::string>{"20000 " + c.text});
    }
  }
}

TEST_F(FindersTest, PadsLayoutTitles) {
  MakeFile("C:/pads/board.pcb");
  MakeFile("C:/pads/Upper.PCB");
  MakeFile("C:/PADS Projects/default.pcb");
  MakeFile("C:/pads/board.asc");
  const std::string live = MakeFile("live/moved.pcb");
  const int32_t holder = Start("POWERPCB.EXE", live);
  const int32_t me = plat::CurrentProcessId();
  OnlyOurs();
  struct Case {
    const char* title;
    int32_t pid;
    bool attach;       // the attach-to-running flag before the search
    const char* text;  // null: no row
    bool notFound;     // the design-not-found flag after
  };
  const Case cases[] = {
      {"C:\\pads\\board.pcb - PADS Layout", me, false, "C:\\pads\\board.pcb", false},
      // The modified marker and blanks go; upper case counts.
      {"  C:\\pads\\board.pcb* - PADS Layout", me, false, "C:\\pads\\board.pcb", false},
      {"C:\\pads\\Upper.PCB - PADS Layout", me, false, "C:\\pads\\Upper.PCB", false},
      {"Decal: C:\\pads\\board.pcb - PADS Layout", me, false, nullptr, false},
      {"C:\\PADS Projects\\default.pcb - PADS Layout", me, false, nullptr, false},
      {"C:/PADS Projects/default.pcb - PADS Layout", me, false, nullptr, false},
      {"C:\\pads\\board.asc - PADS Layout", me, false, nullptr, false},
      // Gone from disk: the file PADS Layout holds open stands in.
      {"C:\\gone\\moved.pcb - PADS Layout", holder, false, "C:\\gone\\moved.pcb", false},
      // Neither on disk nor open: listed only to attach to the running one.
      {"C:\\gone\\lost.pcb - PADS Layout", me, false, nullptr, false},
      {"C:\\gone\\lost.pcb - PADS Layout", me, true, "C:\\gone\\lost.pcb", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    OneWindow(c.title, c.pid);
    qeTranslatorOpenAppDlg dlg;
    dlg.m_bAttachRunning = c.attach;
    EXPECT_EQ(dlg.FindPadsByTitle("- PADS Layout"), c.text ? 1 : 0);
    EXPECT_EQ(dlg.m_bDesignNotFound, c.notFound);
    if (!c.text) {
      EXPECT_EQ(dlg.GetRowCount(), 0);
      continue;
    }
    EXPECT_EQ(Rows(dlg), std::vector<std::string>{std::string("40000 ") + c.text});
    if (c.pid == holder) {
      EXPECT_EQ(fs::weakly_canonical(dlg.GetRowFile(0).GetNativePath()), fs::weakly_canonical(live));
    }
  }
}

TEST_F(FindersTest, SystemDesignerTitlesAndTheZukenFolder) {
  MakeFile("zds/bin/Win32/zds2edif.exe");
  const int32_t pid = Start("SYSDSNER.EXE");
  OnlyOurs();
  qeString kept;
  int32_t sets = 0;
  qeTranslatorOpenAppDlg::SetZukenFolderHook([&] { return kept; }, [&](const qeString& f) {
    kept = f;
    ++sets;
  });
  struct Case {
    const char* title;
    const char* text;  // null: no row
  };
  const Case cases[] = {
      {"System Designer : C:\\zuken\\top.sdm", "C:\\zuken\\top.sdm"},
      {"Design Editor - C:\\zuken\\sheet1.SHT", "C:\\zuken\\sheet1.SHT"},
      {"C:\\zuken\\plain.sdm", "C:\\zuken\\plain.sdm"},
      {"System Designer : C:\\zuken\\notes.txt", nullptr},
      {"System Designer : ", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    OneWindow(c.title, pid);
    log_.clear();
    qeTranslatorOpenAppDlg dlg;
    EXPECT_EQ(dlg.FindSystemDesigner(), c.text ? 1 : 0);
    if (c.text) {
      EXPECT_EQ(Rows(dlg), std::vector<std::string>{std::string("60007 ") + c.text});
    } else {
      EXPECT_NE(std::find(log_.begin(), log_.end(), "Information Not found .sdm file (" + std::to_string(pid) + ")"),
                log_.end());
    }
  }
  // The installation folder is read off the first process and then kept.
  EXPECT_EQ(fs::weakly_canonical(static_cast<const char*>(kept)), fs::weakly_canonical(tmp_.path()));
  EXPECT_EQ(sets, 1);
  qeTranslatorOpenAppDlg::SetZukenFolderHook(nullptr, nullptr);
}

TEST_F(FindersTest, ViewDrawTitlesOfTheProcess) {
  const int32_t pid = Start("VIEWDRAW.EXE");
  OnlyOurs();
  struct Case {
    const char* title;
    const char* text;  // null: no row
    bool unresolved;
  };
  const Case cases[] = {
      {"ViewDraw - C:\\vd\\board.prj - [top.1]", "C:\\vd\\board.prj", false},
      {"ViewDraw - C:\\vd\\Board.PRJ", "C:\\vd\\Board.PRJ", false},
      {"ViewDraw - C:\\a\\very\\long\\path\\cut", nullptr, true},
      {"ViewDraw", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    OneWindow(c.title, pid);
    qeTranslatorOpenAppDlg dlg;
    EXPECT_EQ(dlg.FindViewDrawByProcess(), c.text ? 1 : 0);
    if (c.text) {
      EXPECT_EQ(Rows(dlg), std::vector<std::string>{std::string("600FF ") + c.text});
    }
    ASSERT_EQ(dlg.m_vecUnresolved.GetCount(), c.unresolved ? 1 : 0);
    if (c.unresolved) {
      EXPECT_STREQ(static_cast<const char*>(dlg.m_vecUnresolved.GetAt(0)), c.title);
    }
  }
}

TEST_F(FindersTest, DuplicatesOfOneDesignGiveOneRow) {
  // Two DxDesigner instances on one project.
  auto* a = host_.Own<FakeDxDesigner>(host_, "a", "C:/dx/proj.prj");
  auto* b = host_.Own<FakeDxDesigner>(host_, "b", "C:/dx/proj.prj");
  auto* c = host_.Own<FakeDxDesigner>(host_, "c", "");
  host_.AddRunning(a->Entry());
  host_.AddRunning(b->Entry());
  host_.AddRunning(c->Entry());
  // Two Design Architect sessions on one folder spelled in two cases, and
  // a shell on another.
  Start("da.exe", {}, {"-schematic", "C:/da/Board"});
  Start("DA.EXE", {}, {"-schematic", "c:/DA/board"});
  Start("sh.exe", {}, {"-Schematic", "C:/da/other"});
  OnlyOurs();
  {
    qeTranslatorOpenAppDlg dlg;
    // Every instance counts, duplicates included; an empty project is
    // listed with an empty text.
    EXPECT_EQ(dlg.FindDxDesigner(), 3);
    EXPECT_EQ(Rows(dlg), (std::vector<std::string>{"600FF C:/dx/proj.prj", "600FF "}));
    EXPECT_EQ(dlg.FindDesignArchitect(), 2);
    ASSERT_EQ(dlg.GetRowCount(), 4);
    EXPECT_EQ(std::string(dlg.GetRowText(2)), "C:\\da\\Board");
    EXPECT_EQ(std::string(dlg.GetRowFile(2).GetPath()), "C:\\da\\Board\\schematic.mgc_schematic.attr");
    EXPECT_EQ(std::string(dlg.GetRowText(3)), "C:\\da\\other");
    EXPECT_EQ(dlg.GetRowProcess(2)->GetProcessId(), programs_[0]->Id());
  }
  // The duplicate wrapper was deleted and the rows' wrappers with the dialog.
  EXPECT_TRUE(host_.ReferenceFaults().empty()) << host_.ReferenceFaults().front();
}

TEST(SchematicCommandLine, TheWordAfterTheFirstSchematicOption) {
  const std::pair<std::string, std::string> cases[] = {
      {"/opt/da.exe -schematic C:/da/Board", "C:/da/Board"},
      {"da.exe -SCHEMATIC c:/x -schematic c:/y", "c:/x"},
      // The word after the first option, even an option itself.
      {"da.exe -schematic -schematic", "-schematic"},
      {"da.exe -schematic", ""},
      {"da.exe -schematic  C:/after/two/blanks", ""},
      {"da.exe -layout C:/x", ""},
      {"da.exe -schematic " + std::string(40000, 'x'), ""},
  };
  for (const auto& [line, folder] : cases)
    EXPECT_EQ(qeTranslatorOpenAppDlg::SchematicFolderOf(line), folder) << line.substr(0, 60);
}

TEST_F(FindersTest, OtherUsersProgramsAreNotLookedAt) {
  MakeFile("C:/pads/board.pcb");
  const int32_t mine = Start("POWERPCB.EXE", MakeFile("mine/a.pcb"));
  const int32_t theirs = Start("powerpcb.exe", MakeFile("theirs/b.pcb"));
  const int32_t theirWindow = Start("padslayout.exe");
  plat::ResetWindowSystem();
  Window("C:\\pads\\board.pcb - PADS Layout", theirWindow);
  ViewerOnTop();
  // Only `mine` and this program belong to the user.
  (void)theirs;
  const int64_t me = plat::CurrentUserId();
  const std::vector<int32_t> ours = {mine, plat::CurrentProcessId()};
  plat::SetProcessOwnerSource([ours, me](int32_t pid) -> int64_t {
    return std::find(ours.begin(), ours.end(), pid) != ours.end() ? me : me + 1;
  });
  qeTranslatorOpenAppDlg dlg;
  EXPECT_EQ(dlg.FindPadsByProcess(), 1);
  EXPECT_EQ(dlg.GetRowProcess(0)->GetProcessId(), mine);
  EXPECT_EQ(dlg.FindPadsByTitle("- PADS Layout"), 0);
}

TEST_F(FindersTest, RefreshListsEveryToolInFinderOrder) {
  MakeFile("C:/al/board.brd");
  MakeFile("c:/bs/design/pcb/layout");
  const int32_t me = plat::CurrentProcessId();
  const int32_t capture = Start("Capture.exe");
  Start("da.exe", {}, {"-schematic", "C:/da/Board"});
  Start("VIEWDRAW.EXE");
  const std::string zukenBoard = MakeFile("zk/board.pcb"), zukenDesign = MakeFile("zk/top.dsgn");
  Start("BDSCHEME.EXE", zukenBoard);
  Start("DFBOARDTOOL.EXE", zukenDesign);
  const int32_t system = Start("SYSDSNER.EXE");
  const std::string pads = MakeFile("pads/live.pcb");
  Start("POWERPCB.EXE", pads);
  OnlyOurs();
  auto* xp = host_.Own<FakeXpedition>(host_, "x", "C:/xp/board.pcb");
  auto* dx1 = host_.Own<FakeDxDesigner>(host_, "d1", "C:/dx/proj.prj");
  auto* dx2 = host_.Own<FakeDxDesigner>(host_, "d2", "C:/dx/proj.prj");
  for (const FakeRunning& r : {xp->Entry(), dx1->Entry(), dx2->Entry()}) host_.AddRunning(r);
  Window("Allegro PCB Designer: board.brd Project: C:/al", me);
  Window("Layout - c:/bs/design", me);
  MakeCapture(capture, "OrCAD Capture - [C:\\cap\\design.opj]");
  Window("System Designer : C:\\zuken\\top.sdm", system);
  qeTranslatorOpenAppDlg& dlg = Make(qeTranslatorOpenAppDlg::MODE_IMPORT, false);
  ViewerOnTop();
  const std::vector<std::string> expected = {
      "10000 C:\\al\\board.brd",
      "20000 C:/bs/design",
      "30000 C:/xp/board.pcb",
      "60002 C:\\cap\\design.opj",
      "60008 C:\\da\\Board",
      "600FF C:/dx/proj.prj",
      "50000 " + fs::weakly_canonical(zukenBoard).string(),
      "50000 " + fs::weakly_canonical(zukenDesign).string(),
      "60007 C:\\zuken\\top.sdm",
      "40000 " + fs::weakly_canonical(pads).string(),
  };
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    dlg.FindRunningApplications();
    EXPECT_EQ(Rows(dlg), expected);
    EXPECT_EQ(dlg.m_vecFile.GetCount(), dlg.GetRowCount());
    EXPECT_EQ(dlg.m_vecText.GetCount(), dlg.GetRowCount());
    // Board tools show picture 2, schematic tools picture 0.
    const std::vector<int32_t>& shown = dlg.GetList()->DisplayRows();
    ASSERT_EQ(shown.size(), expected.size());
    for (size_t i = 0; i < shown.size(); ++i) {
      const int32_t kind = dlg.GetRowProcess(static_cast<int32_t>(i))->GetKind();
      EXPECT_EQ(dlg.GetList()->Cell(shown[i], 0)->image, kind <= kAppKindZuken ? 2 : 0) << i;
      EXPECT_EQ(dlg.GetList()->Cell(shown[i], 0)->text, static_cast<const char*>(dlg.GetRowText(static_cast<int32_t>(i))));
    }
    EXPECT_EQ(dlg.GetCurrentRow(), 0);
    EXPECT_TRUE(dlg.IsOkEnabled());
    EXPECT_EQ(dlg.GetWindowCaption(), "Import from Running Applications");
    // One PADS Layout process holding a design: the import attaches to it.
    EXPECT_TRUE(dlg.m_bAttachRunning);
    // Several rows may be chosen for an import.
    EXPECT_FALSE(dlg.GetList()->SingleSelection());
  }
  // No message box: every ViewDraw title named its project (and ViewDraw
  // was not asked, DxDesigner answered).
  EXPECT_TRUE(plat::ui::ModalHistory().empty());
}

TEST_F(FindersTest, AttachFlagFollowsThePadsProcesses) {
  const std::string a = MakeFile("pads/a.pcb"), b = MakeFile("pads/b.pcb");
  qeTranslatorOpenAppDlg& dlg = Make(qeTranslatorOpenAppDlg::MODE_IMPORT, false);
  ViewerOnTop();
  OnlyOurs();
  // None running: the flag keeps its value.
  dlg.FindRunningApplications();
  EXPECT_FALSE(dlg.m_bAttachRunning);
  dlg.m_bAttachRunning = true;
  dlg.FindRunningApplications();
  EXPECT_TRUE(dlg.m_bAttachRunning);
  EXPECT_EQ(dlg.GetRowCount(), 0);
  EXPECT_FALSE(dlg.IsOkEnabled());
  // Two rows: no single one to attach to; one row: attach.
  Start("POWERPCB.EXE", a);
  const int32_t second = Start("POWERPCB.EXE", b);
  OnlyOurs();
  dlg.FindRunningApplications();
  EXPECT_EQ(dlg.GetRowCount(), 2);
  EXPECT_FALSE(dlg.m_bAttachRunning);
  programs_.back()->Terminate(1000);
  ASSERT_FALSE(programs_.back()->Running());
  (void)second;
  dlg.FindRunningApplications();
  EXPECT_EQ(dlg.GetRowCount(), 1);
  EXPECT_TRUE(dlg.m_bAttachRunning);
}

TEST_F(FindersTest, ExportAndCrossProbingListThePadsRows) {
  MakeFile("C:/al/board.brd");
  const std::string pads = MakeFile("pads/live.pcb");
  Start("POWERPCB.EXE", pads);
  OnlyOurs();
  Window("Allegro PCB Designer: board.brd Project: C:/al", plat::CurrentProcessId());
  struct Case {
    int32_t mode;
    const char* caption;
    int32_t rows;
  };
  const Case cases[] = {
      {qeTranslatorOpenAppDlg::MODE_NONE, "Open Application", 0},
      {qeTranslatorOpenAppDlg::MODE_EXPORT, "Export to Running Application", 1},
      {qeTranslatorOpenAppDlg::MODE_CROSS_PROBE, "Cross Probing", 1},
      {qeTranslatorOpenAppDlg::MODE_IMPORT, "Import from Running Applications", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    qeTranslatorOpenAppDlg& dlg = Make(c.mode, false);
    ViewerOnTop();
    dlg.FindRunningApplications();
    EXPECT_EQ(dlg.GetWindowCaption(), c.caption);
    ASSERT_EQ(dlg.GetRowCount(), c.rows);
    if (c.rows == 1) {
      EXPECT_EQ(dlg.GetRowProcess(0)->GetKind(), kAppKindPads);
      EXPECT_TRUE(dlg.GetList()->SingleSelection());
      // OK now reaches the PADS Layout actions with that row.
      actions_.calls.clear();
      dlg.OnOK();
      EXPECT_EQ(actions_.calls.size(), 1u);
    }
  }
}

TEST_F(FindersTest, RefreshForgetsAMissingPadsDesign) {
  MakeFile("C:/pads/board.pcb");
  OnlyOurs();
  const plat::WindowHandle pads = Window("C:\\gone\\lost.pcb - PADS Layout", plat::CurrentProcessId());
  qeTranslatorOpenAppDlg& dlg = Make(qeTranslatorOpenAppDlg::MODE_IMPORT, false);
  ViewerOnTop();
  dlg.m_bAttachRunning = true;
  dlg.FindRunningApplications();
  EXPECT_TRUE(dlg.m_bDesignNotFound);
  EXPECT_EQ(dlg.GetRowCount(), 1);
  // The title now names a design that exists: the flag of the earlier
  // refresh must not make the import attach to PADS Layout.
  plat::SetWindowTitle(pads, "C:\\pads\\board.pcb - PADS Layout");
  dlg.FindRunningApplications();
  EXPECT_EQ(dlg.GetRowCount(), 1);
  EXPECT_FALSE(dlg.m_bDesignNotFound);
}

TEST_F(FindersTest, CutShortViewDrawTitlesAreReportedOnce) {
  const std::string cut54 = "ViewDraw - " + std::string(54, 'x');
  const std::string cut55 = "ViewDraw - " + std::string(5, 'y') + std::string(50, 'z');
  const std::string fixed =
      "Some designs can not be viewed because the file path exceeds 144.\n"
      "Please use 'From Xpedition xDX Designer' or 'From PADS Designer'.\n\n";
  qeContainerVector<qeString> titles;
  titles.Add(cut54.c_str());
  EXPECT_EQ(qeTranslatorOpenAppDlg::UnresolvedTitlesMessage(titles), fixed);
  titles.Add(cut55.c_str());
  EXPECT_EQ(qeTranslatorOpenAppDlg::UnresolvedTitlesMessage(titles), fixed + "yyyyy" + std::string(45, 'z') + "....\n");

  // Through a refresh: the box shows once and the list is emptied.
  const int32_t pid = Start("VIEWDRAW.EXE");
  OnlyOurs();
  Window(cut55, pid);
  qeTranslatorOpenAppDlg& dlg = Make(qeTranslatorOpenAppDlg::MODE_IMPORT, false);
  ViewerOnTop();
  dlg.FindRunningApplications();
  EXPECT_EQ(dlg.GetRowCount(), 0);
  EXPECT_EQ(dlg.m_vecUnresolved.GetCount(), 0);
  ASSERT_EQ(plat::ui::ModalHistory().size(), 1u);
  EXPECT_EQ(plat::ui::ModalHistory()[0].text, fixed + "yyyyy" + std::string(45, 'z') + "....\n");
}

}  // namespace
}  // namespace qeTest
