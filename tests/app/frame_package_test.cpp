// The frame's package start (the program file is a package), the
// "-sharepkg" build and the attachments of packaged documents.
#include <gtest/gtest.h>
#include <sodium.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/CDockableStartPage.h"
#include "app/CEditorApp.h"
#include "app/CMainFrame.h"
#include "app/qeChildFrame.h"
#include "app/qeFrameShell.h"
#include "app/qeMainFramePackageHost.h"
#include "app/qeProgramFrameParts.h"
#include "formats/framework/qeBoardSummary.h"
#include "fonts/qeFontTextStroker.h"
#include "foundation/CSelfExtractor.h"
#include "frame_fixture.h"
#include "model/qeLibBoard.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/driver.h"
#include "platform/window.h"
#include "support/file_bytes.h"
#include "support/msg_capture.h"
#include "ui/qeSharePackageGeneralDlg.h"
#include "ui/qeSharePackagePasswordDlg.h"
#include "ui/qeSharePackageSetupDlg.h"
#include "view/qePCBView.h"

extern "C" const char* norvane_source_dir();

using namespace qeLibrary;
namespace fs = std::filesystem;

namespace {

using qeTest::Listing;
using qeTest::Load;
using qeTest::Save;

// The leading bytes of a PNG whose header declares width x height.
std::string PngHeader(uint32_t width, uint32_t height) {
  std::string png("\x89PNG\r\n\x1a\n", 8);
  png += std::string("\0\0\0\x0dIHDR", 8);
  for (uint32_t v : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<char>((v >> shift) & 0xFF));
  png += std::string("\x08\x06\0\0\0", 5) + std::string(4, '\0');
  return png;
}

// A design view that takes a document's bytes as its design; loads are
// counted so a test sees them run one at a time.
class PlainView : public qeFrameView {
 public:
  PlainView(plat::ui::Widget* parent, plat::ui::Document* doc) : qeFrameView(parent, doc) {}
  static std::vector<std::string> loads;  // each load's document bytes
  static std::atomic<int> running, mostAtOnce;

  void LoadDesign(qeViewFrame& viewFrame) override {
    mostAtOnce = std::max(mostAtOnce.load(), ++running);
    loads.push_back(Load(static_cast<const char*>(GetInputPath())));
    --running;
    m_loaded = true;
    m_loading = LOAD_IDLE;
    viewFrame.SetToolMode(CMainFrame::TOOL_SELECT);
  }
  bool ShowsBoard() const override { return m_loaded; }
  bool ShowsSchematic() const override { return false; }
  const void* GetDesign() const override { return m_loaded ? this : nullptr; }
  std::atomic<bool> m_loaded{false};
};
std::vector<std::string> PlainView::loads;
std::atomic<int> PlainView::running{0}, PlainView::mostAtOnce{0};

class FramePackageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(qeTest::ResetFrameApp(tmp_, app_));
    plat::ui::ResetModalState();
    program_ = tmp_ / "bin/norvane";
    PlainView::loads.clear();
    PlainView::mostAtOnce = 0;
  }
  void TearDown() override {
    frame_.reset();
    qeMsgSetReportWindows(nullptr);
    plat::ui::ResetModalState();
  }
  // The program's document template, its views made by `view`.
  void UseViews(qeFrameShell::ViewFactory view) { qeFrameShell(app_, std::move(view)).CreateDocumentTemplate(); }
  void UsePlainViews() {
    UseViews([](plat::ui::ChildFrame& frame, plat::ui::Document& doc) -> qeFrameView* {
      return frame.Add<PlainView>(&frame, &doc);
    });
  }
  void UseDesignViews() { UseViews(qeFrameShell::DesignViewFactory()); }
  CMainFrame& MakeFrame() {
    frame_ = std::make_unique<CMainFrame>();
    app_.SetMainFrame(frame_.get());
    parts_ = std::make_unique<qeProgramFrameParts>(*frame_);
    frame_->SetParts(parts_.get());
    EXPECT_EQ(frame_->OnCreate(), 0);
    return *frame_;
  }
  void EndFrame() {
    frame_.reset();
    parts_.reset();
    app_.SetMainFrame(nullptr);
    plat::ClearQuit();
  }
  // Makes the program file a package of `files` (name, bytes), locked when
  // a password is given.
  void MakeProgramPackage(const std::vector<std::pair<std::string, std::string>>& files,
                          const std::string& password = {}) {
    const std::string stub = tmp_ / "stub";
    Save(stub, "#!PROGRAM" + std::string(64, 'P'));
    fs::create_directories(tmp_ / "entries");
    CSelfExtractor writer;
    writer.SetKeyLimits(crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN);
    if (!password.empty()) {
      ASSERT_TRUE(writer.SetLockPassword(password));
    }
    for (const auto& [name, bytes] : files) {
      Save(tmp_ / ("entries/" + name), bytes);
      ASSERT_TRUE(writer.AddFile(tmp_ / ("entries/" + name)));
    }
    ASSERT_EQ(writer.CreatePackage(stub, program_), QE_PKG_DONE);
  }
  void Args(std::vector<std::string> args) {
    args.insert(args.begin(), program_);
    std::vector<char*> raw;
    for (std::string& a : args) raw.push_back(a.data());
    app_.m_args = qeArgsEditor();
    app_.m_args.Parse(static_cast<int>(raw.size()), raw.data());
  }

  qeTest::TempDir tmp_;
  std::string program_;
  CEditorApp app_;
  std::unique_ptr<CMainFrame> frame_;
  std::unique_ptr<qeProgramFrameParts> parts_;
  plat::VirtualClock clock_;
  plat::ScopedClock scoped_{&clock_};
};

// ------------------------------------------------------------ package start

TEST_F(FramePackageTest, PackagedDocumentsOpenInTurnBehindTheLogoAndLeaveNothing) {
  UsePlainViews();
  const std::string logo = PngHeader(2, 2) + "rest of the picture";
  ASSERT_NO_FATAL_FAILURE(MakeProgramPackage(
      {{"First.qed", "first design"}, {"SHARELOGOFILE.png", logo}, {"Second.QED", "second design"}}));
  CMainFrame& frame = MakeFrame();
  frame.InitFrame();
  ASSERT_TRUE(plat::IsWindow(frame.Handle()));
  ASSERT_TRUE(plat::HasTimer(frame.Handle(), CMainFrame::TIMER_OPEN_PACKAGE));
  const std::string folder = frame.GetShareWorkFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_FALSE(plat::PathExists(folder + "SHARELOGOFILE.png")) << "the logo was read, its file is gone";
  EXPECT_TRUE(frame.EnsureShareWorkFolder());
  EXPECT_EQ(frame.GetShareWorkFolder(), folder) << "a second call keeps the folder";

  clock_.Advance(100);
  plat::PumpMessages();  // timer 1960
  EXPECT_FALSE(plat::HasTimer(frame.Handle(), CMainFrame::TIMER_OPEN_PACKAGE));
  EXPECT_EQ(PlainView::loads, (std::vector<std::string>{"first design", "second design"}));
  EXPECT_EQ(PlainView::mostAtOnce.load(), 1);
  EXPECT_EQ(frame.ChildFrames().size(), 2u);
  ASSERT_NE(frame.Client(), nullptr);
  const std::vector<uint8_t>& shown = frame.Client()->BackgroundPictureData();
  EXPECT_EQ(std::string(shown.begin(), shown.end()), logo);
  EXPECT_EQ(frame.Client()->Prop("background").rfind("memory:", 0), 0u);
  EXPECT_TRUE(Listing(folder).empty()) << "every extracted entry is deleted";
}

// "Do not show page on startup" ticked in the settings file: the start
// page stays away while the package starts; once its only document has
// closed, the page is back.
TEST_F(FramePackageTest, TheStartPageBoxKeepsThePageAwayAtStartAndTheLastCloseBringsItBack) {
  UsePlainViews();
  ASSERT_NO_FATAL_FAILURE(MakeProgramPackage({{"Board.qed", "design"}}));
  const std::string settings = std::string(app_.GetTempFolder().GetText()) + "/norvane";
  ASSERT_TRUE(plat::MakeFolder(settings) || plat::IsFolder(settings));
  std::ofstream(settings + "/norvane.ini") << "[GENERAL]\nDONOTSHOWSTARTPAGE=1\n";
  CMainFrame& frame = MakeFrame();
  ASSERT_NE(frame.GetStartPagePane(), nullptr);
  ASSERT_TRUE(frame.GetStartPagePane()->Visible());
  frame.InitFrame();
  ASSERT_TRUE(frame.Settings().m_doNotShowStartPage);
  EXPECT_FALSE(frame.GetStartPagePane() != nullptr && frame.GetStartPagePane()->Visible());
  clock_.Advance(100);
  plat::PumpMessages();  // timer 1960 opens the document
  ASSERT_EQ(frame.ChildFrames().size(), 1u);
  EXPECT_EQ(frame.GetStartPagePane(), nullptr);

  frame.CloseAllDocuments();
  plat::PumpMessages();
  EXPECT_TRUE(frame.ChildFrames().empty());
  ASSERT_NE(frame.GetStartPagePane(), nullptr);
  EXPECT_TRUE(frame.GetStartPagePane()->Visible());
  EXPECT_EQ(frame.Text().rfind("Start Page - ", 0), 0u) << frame.Text();
  // The page back shows the box ticked, as the settings hold it.
  qeStartPageDlg* page = dynamic_cast<CDockableStartPage*>(frame.GetStartPagePane())->GetPage();
  ASSERT_NE(page, nullptr);
  auto* box = page->ItemAs<plat::ui::CheckBox>(qeStartPageDlg::IDC_NOSTARTUP);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->Check(), 1);
}

// At start, before the package's document opens, the caption names the
// start page while it shows; with "Do not show page on startup" ticked it
// does not. Once the document opens the caption is the frame's own again.
TEST_F(FramePackageTest, TheCaptionNamesTheStartPageWhileItShowsAtStart) {
  UsePlainViews();
  ASSERT_NO_FATAL_FAILURE(MakeProgramPackage({{"Board.qed", "design"}}));
  const std::string settings = std::string(app_.GetTempFolder().GetText()) + "/norvane";
  ASSERT_TRUE(plat::MakeFolder(settings) || plat::IsFolder(settings));
  for (const bool ticked : {false, true}) {
    SCOPED_TRACE(ticked ? "box ticked" : "box unticked");
    std::ofstream(settings + "/norvane.ini", std::ios::trunc) << "[GENERAL]\nDONOTSHOWSTARTPAGE=" << ticked << "\n";
    CMainFrame& frame = MakeFrame();
    frame.InitFrame();
    EXPECT_EQ(frame.Text(), ticked ? "Norvane Editor" : "Start Page - Norvane Share");
    clock_.Advance(100);
    plat::PumpMessages();  // timer 1960 opens the document
    ASSERT_EQ(frame.ChildFrames().size(), 1u);
    EXPECT_EQ(frame.Text(), "Norvane Editor");
    EndFrame();
  }
}

TEST_F(FramePackageTest, ALogoDeclaringAHugePictureIsRefused) {
  UsePlainViews();
  ASSERT_NO_FATAL_FAILURE(
      MakeProgramPackage({{"Board.qed", "design"}, {"SHARELOGOFILE.png", PngHeader(100000, 100000)}}));
  qeTest::MsgCapture capture;
  CMainFrame& frame = MakeFrame();
  frame.InitFrame();
  clock_.Advance(100);
  plat::PumpMessages();
  EXPECT_EQ(PlainView::loads.size(), 1u);
  EXPECT_TRUE(frame.Client()->BackgroundPictureData().empty());
  EXPECT_TRUE(capture.Contains("too large"));
  EXPECT_TRUE(Listing(frame.GetShareWorkFolder()).empty());
}

// A locked package: the password comes first, nothing is written before it.
TEST_F(FramePackageTest, ALockedPackageAsksBeforeWritingAndCancelLeavesNothing) {
  UsePlainViews();
  ASSERT_NO_FATAL_FAILURE(MakeProgramPackage({{"Board.qed", "locked design"}}, "Open Sesame"));
  using Dlg = qeSharePackagePasswordDlg;
  for (const bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "cancel" : "the right password");
    PlainView::loads.clear();
    CMainFrame& frame = MakeFrame();
    std::vector<std::string> writtenWhileAsked{"not asked"};
    plat::ui::ScriptModal(plat::ui::ModalKind::Dialog, Dlg::kTemplateId, [&](plat::ui::ModalSession& s) {
      writtenWhileAsked = Listing(frame.GetShareWorkFolder());
      plat::ui::TestDriver d(s);
      d.Type(Dlg::kPasswordId, "open sesame");
      d.Press(plat::ui::kIdOk);
      return true;
    });
    plat::ui::ScriptAnswer(plat::ui::ModalKind::MessageBox, plat::ui::kIdOk);
    plat::ui::ScriptModal(plat::ui::ModalKind::Dialog, Dlg::kTemplateId, [&](plat::ui::ModalSession& s) {
      plat::ui::TestDriver d(s);
      d.Type(Dlg::kPasswordId, "Open Sesame");
      d.Press(cancel ? plat::ui::kIdCancel : plat::ui::kIdOk);
      return true;
    });
    frame.InitFrame();
    EXPECT_TRUE(writtenWhileAsked.empty());
    const std::string folder = frame.GetShareWorkFolder();
    if (cancel) {
      EXPECT_FALSE(plat::HasTimer(frame.Handle(), CMainFrame::TIMER_OPEN_PACKAGE));
      EXPECT_TRUE(Listing(folder).empty());
      plat::PumpMessages();
      EXPECT_FALSE(plat::IsWindow(frame.Handle())) << "Cancel ends the program";
    } else {
      clock_.Advance(100);
      plat::PumpMessages();
      EXPECT_EQ(PlainView::loads, std::vector<std::string>{"locked design"});
      EXPECT_TRUE(Listing(folder).empty());
    }
    EndFrame();
    plat::ui::ResetModalState();
  }
}

// ---------------------------------------------------------- "-sharepkg"

class SharePackageBuildTest : public FramePackageTest {
 protected:
  void SetUp() override {
    FramePackageTest::SetUp();
    // The program registers the stroke font before it opens anything, so
    // labels have strokes and boxes while a package is built and when its
    // document is read back; without it here the bounds compared would
    // depend on whether an earlier test in the process registered it.
    qeRegisterFontTextStroker();
    UseDesignViews();
    // The program that becomes the stub: a plain file here.
    Save(program_, "#!PROGRAM" + std::string(64, 'P'));
    fs::create_directories(tmp_ / "out");
  }
  static std::string Source(const std::string& relative) { return std::string(norvane_source_dir()) + "/" + relative; }
  // The summary of the (last) board the frame's design views show; empty
  // without one.
  static std::string BoardSummary(CMainFrame& frame) {
    std::string summary;
    for (qePCBView* v : frame.GetDesignViews())
      if (v->HasBoard()) summary = qeFormatBoardSummary(qeSummariseBoard(*v->GetBoardPtr()));
    return summary;
  }

  // Runs the build of one command line on a new frame; answers the exit
  // status. `summary` gets the opened board's summary.
  int Build(const std::vector<std::string>& args, std::string* summary = nullptr) {
    Args(args);
    CMainFrame& frame = MakeFrame();
    frame.InitFrame();
    EXPECT_TRUE(plat::HasTimer(frame.Handle(), CMainFrame::TIMER_BUILD_PACKAGE));
    app_.SetExitCode(-1);
    frame.OnTimer(CMainFrame::TIMER_BUILD_PACKAGE);
    if (summary != nullptr) *summary = BoardSummary(frame);
    for (qePCBView* v : frame.GetDesignViews()) {
      if (!v->HasBoard()) continue;
      // No window shows during the build, yet the package opens with the view
      // it was saved with: that view has a size and shows the board's outline
      // (or, without one, everything on the board).
      EXPECT_GT(v->GetClientWidth(), 0);
      EXPECT_GT(v->GetClientHeight(), 0);
      qeRect board;
      if (!v->GetBoardPtr()->GetBoardOutlineRect(board)) board = v->GetBoardPtr()->GetBoundBox();
      const qeRect shown = v->GetVisibleWorldRect();
      EXPECT_TRUE(board.IsInside(shown)) << "shown " << shown.x1 << " " << shown.y1 << " " << shown.x2 << " "
                                         << shown.y2 << ", board " << board.x1 << " " << board.y1 << " " << board.x2
                                         << " " << board.y2;
    }
    plat::PumpMessages();
    EXPECT_FALSE(plat::IsWindow(frame.Handle())) << "the build ends the program";
    EndFrame();
    return app_.GetExitCode();
  }
  // The summary of the board the package carries.
  std::string PackagedSummary(const std::string& package) {
    CSelfExtractor reader;
    reader.SetPackagePath(package);
    EXPECT_EQ(reader.ReadTOC(package), QE_PKG_DONE);
    const std::string folder = tmp_ / "unpacked";
    fs::remove_all(folder);
    fs::create_directories(folder);
    EXPECT_EQ(reader.ExtractAll(folder), QE_PKG_DONE);
    std::string document;
    for (const std::string& name : Listing(folder))
      if (name.size() > 4 && name.substr(name.size() - 4) == ".qed") document = folder + "/" + name;
    EXPECT_FALSE(document.empty());
    CMainFrame& frame = MakeFrame();
    frame.OpenDocument(document.c_str(), 0, "");
    frame.WaitForDocumentLoad();
    const std::string summary = BoardSummary(frame);
    EndFrame();
    return summary;
  }
};

TEST_F(SharePackageBuildTest, EveryReadableKindIsPackedWithItsWholeBoard) {
  const std::string gerbers = tmp_ / "gerber";
  fs::create_directories(gerbers);
  for (const char* name : {"ecc83-pp-F_Cu.gbr", "ecc83-pp-B_Cu.gbr", "ecc83-pp-Edge_Cuts.gbr", "ecc83-pp.drl"})
    fs::copy_file(Source(std::string("tests/formats/manufacturing/data/gerber/") + name), gerbers + "/" + name);
  const struct {
    const char* name;
    std::string source;
  } cases[] = {
      {"qea", Source("tests/formats/qea/data/board.qea")},
      {"pads", Source("tests/formats/pads/data/pcbrnd_v94.asc")},
      {"odb job", Source("tests/formats/manufacturing/data/odb/demo")},
      {"gerber folder", gerbers},
      {"allegro", Source("tests/formats/allegro/data/extracta/board.extracta")},
      {"zuken", Source("tests/formats/zuken/data/board.ftf")},
      {"boardstation", Source("tests/formats/boardstation/data/design")},
      {"gdsii", Source("tests/formats/gds/data/klayout_saved.gds")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string destination = tmp_ / (std::string("out/") + c.name + ".exe");
    const std::string mark = tmp_ / (std::string("out/") + c.name + ".xend");
    std::string summary;
    EXPECT_EQ(Build({"-sharepkg", "-src", c.source, "-dst", destination}, &summary), 0);
    ASSERT_TRUE(plat::IsRegularFile(destination));
    EXPECT_TRUE(plat::IsRegularFile(mark));
    EXPECT_EQ(Load(destination).rfind("#!PROGRAM", 0), 0u) << "the program is the stub";
    ASSERT_FALSE(summary.empty());
    // The bounds too: a Gerber board read back from its document keeps the
    // box its objects give.
    EXPECT_EQ(PackagedSummary(destination), summary);
  }
}

TEST_F(SharePackageBuildTest, ABuildThatCannotRunWritesNothingAndFails) {
  const std::string older = tmp_ / "out/Old.exe";
  const std::string board = Source("tests/formats/qea/data/board.qea");
  Save(tmp_ / "design.edf", "(edif design (status))");
  Save(tmp_ / "broken.asc", "!PADS-POWERPCB-V9.4-MILS! garbage\n*PART*\nnot a part\n");
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string destination;
  } cases[] = {
      {"no -src", {"-sharepkg", "-dst", older}, older},
      {"missing -src", {"-sharepkg", "-src", tmp_ / "gone.qea", "-dst", older}, older},
      {"no -dst", {"-sharepkg", "-src", board}, older},
      {"-dst is -src", {"-sharepkg", "-src", tmp_ / "same.exe", "-dst", tmp_ / "same.exe"}, tmp_ / "same.exe"},
      {"-dst is the program", {"-sharepkg", "-src", board, "-dst", program_}, program_},
      {"a schematic", {"-sharepkg", "-src", tmp_ / "design.edf", "-dst", older}, older},
      {"an unreadable board", {"-sharepkg", "-src", tmp_ / "broken.asc", "-dst", older}, older},
  };
  Save(tmp_ / "same.exe", "a design named like a package");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Save(older, "an older package");
    const std::string before = Load(c.destination);
    EXPECT_NE(Build(c.args), 0);
    EXPECT_EQ(Load(c.destination), before) << "an older package stays as it was";
    for (const std::string& name : Listing(tmp_ / "out")) EXPECT_TRUE(name == "Old.exe") << name;
    EXPECT_FALSE(plat::PathExists(tmp_ / "same.xend"));
  }
}

// ------------------------------------------------------------ attachments

// A document that carries `entries` as attachments: the document's bytes
// with a package behind them.
void MakeDocumentWithAttachments(const std::string& path, const std::string& scratch,
                                 const std::vector<std::pair<std::string, std::string>>& entries) {
  fs::create_directories(scratch);
  Save(scratch + "/document", "document bytes");
  CSelfExtractor writer;
  for (const auto& [name, bytes] : entries) {
    Save(scratch + "/" + name, bytes);
    ASSERT_TRUE(writer.AddFile(scratch + "/" + name));
  }
  ASSERT_EQ(writer.CreatePackage(scratch + "/document", path), QE_PKG_DONE);
}

TEST_F(FramePackageTest, AttachmentListsFollowTheirDocumentsViews) {
  UseDesignViews();
  CMainFrame& frame = MakeFrame();
  const std::string a = tmp_ / "A.qed", b = tmp_ / "B.qed";
  // Registration as a loaded view does it: a name already listed for another
  // document is taken out first, so the one registered last is kept.
  auto registerList = [&frame](const std::string& key, const std::vector<std::string>& names) {
    frame.AddAttachmentList(key);
    for (const std::string& name : names) {
      if (frame.HasAttachment(name)) frame.RemoveAttachment(name);
      frame.AddAttachment({key, name});
    }
  };
  registerList(a, {"notes.txt", "spec.pdf"});
  registerList(b, {"NOTES.TXT"});
  EXPECT_EQ(frame.CountAttachments(), 2);
  EXPECT_TRUE(frame.HasAttachment("dir/notes.txt")) << "the folder part is not compared";
  const std::vector<stAttachmentInfo> all = frame.GetAttachments();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].key, a);
  EXPECT_EQ(all[0].file, "spec.pdf");
  EXPECT_EQ(all[1].key, b);

  // Views: two of A, one of B. A view closing releases as the case asks.
  auto openView = [&frame](const std::string& path) {
    plat::ui::Document* doc = plat::ui::Application::Current()->DocTemplates().front()->OpenDocument(path);
    auto* view = dynamic_cast<qePCBView*>(doc->Views().front());
    view->SetFrame(&frame);
    view->SetInputPath(path.c_str());
    return view;
  };
  qePCBView* a1 = openView(a);
  qePCBView* a2 = openView(a);
  qePCBView* b1 = openView(b);
  frame.ReleaseAttachments(*a1);
  EXPECT_EQ(frame.CountAttachments(), 2) << "another view shows A";
  frame.ReleaseAttachments(*b1);
  EXPECT_FALSE(frame.HasAttachmentList(b)) << "B's last view";
  EXPECT_TRUE(frame.HasAttachmentList(a));
  registerList(b, {"other.txt"});
  for (qePCBView* v : {a1, b1}) frame.DestroyDocumentWindow(*v);
  plat::PumpMessages();
  ASSERT_EQ(frame.GetDesignViews().size(), 1u);
  EXPECT_TRUE(frame.HasAttachmentList(a)) << "closing B's view took only B's list";
  EXPECT_FALSE(frame.HasAttachmentList(b));
  frame.ReleaseAttachments(*a2);
  EXPECT_EQ(frame.CountAttachments(), 0) << "the last view of all";
  frame.RemoveAllAttachments();
  registerList(a, {"x.txt"});
  frame.RemoveAttachments(a);
  EXPECT_FALSE(frame.HasAttachmentList(a));
}

TEST_F(FramePackageTest, AnAttachmentIsWrittenWithoutTouchingTheUsersFiles) {
  // The program's package holds Board.qed, which carries two attachments.
  const std::string scratch = tmp_ / "scratch";
  MakeDocumentWithAttachments(tmp_ / "packaged.qed", scratch, {{"notes.txt", "packaged notes"}, {"b.txt", "b"}});
  ASSERT_NO_FATAL_FAILURE(MakeProgramPackage({{"Board.qed", Load(tmp_ / "packaged.qed")}}));
  // A user's document elsewhere, with a neighbour named like the program's entry.
  fs::create_directories(tmp_ / "user");
  const std::string user = tmp_ / "user/Mine.qed";
  MakeDocumentWithAttachments(user, tmp_ / "scratch2", {{"notes.txt", "user notes"}});
  Save(tmp_ / "user/Board.qed", "the user's own board");
  const std::string userBytes = Load(user);

  UsePlainViews();
  CMainFrame& frame = MakeFrame();
  frame.InitFrame();
  clock_.Advance(100);
  plat::PumpMessages();
  const std::string share = frame.GetShareWorkFolder();
  const std::string packaged = share + "Board.qed";
  ASSERT_FALSE(plat::PathExists(packaged)) << "deleted after its load";
  const std::string out = tmp_ / "out";
  fs::create_directories(out);

  const struct {
    const char* name;
    stAttachmentInfo record;
    bool written;
    const char* bytes;
  } cases[] = {
      {"the user's document is read in place", {user, "notes.txt"}, true, "user notes"},
      {"the package's document comes back from the program", {packaged, "NOTES.txt"}, true, "packaged notes"},
      {"and again", {packaged, "notes.txt"}, true, "packaged notes"},
      {"an entry the document lacks", {packaged, "gone.txt"}, false, nullptr},
      {"a user's added file", {"Attachments", "notes.txt"}, false, nullptr},
      {"a missing document outside the package", {tmp_ / "user/Gone.qed", "notes.txt"}, false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(out + "/notes.txt");
    EXPECT_EQ(frame.ExtractAttachments(c.record, out), c.written);
    if (c.bytes != nullptr) {
      EXPECT_EQ(Load(out + "/notes.txt"), c.bytes);
    }
    EXPECT_FALSE(plat::PathExists(packaged)) << "the package's document goes again";
    EXPECT_EQ(Load(user), userBytes) << "a user's document is neither changed nor deleted";
    EXPECT_EQ(Load(tmp_ / "user/Board.qed"), "the user's own board");
  }
  // Without a folder the attachments work folder is used.
  EXPECT_TRUE(frame.ExtractAttachments({user, "notes.txt"}, ""));
  EXPECT_EQ(Load(tmp_ / "norvane/attachments/notes.txt"), "user notes");
}

// A package opened with its password and saved again in place: still
// locked with the same password, its record holds no password text, and the
// document keeps its attachment.
TEST_F(FramePackageTest, AReSavedPackageStaysLockedAndKeepsItsAttachments) {
  UseDesignViews();
  const std::string document = tmp_ / "Board.qed";
  Save(tmp_ / "note.txt", "attached note");
  {
    // The document: a board with an attached file and a package record
    // carrying the password's hash.
    Args({"-sharepkg"});
    CMainFrame& maker = MakeFrame();
    maker.InitFrame();
    ASSERT_NE(maker.GetPackageSettings(), nullptr);
    ASSERT_TRUE(maker.GetPackageSettings()->SetPassword("Open Sesame"));
    maker.OpenDocument((std::string(norvane_source_dir()) + "/tests/formats/qea/data/board.qea").c_str(), 0, "");
    maker.WaitForDocumentLoad();
    maker.AddAttachmentList("Attachments");
    maker.AddAttachment({"Attachments", tmp_ / "note.txt"});
    qeMainFramePackageHost host(maker);
    uint8_t hiding[qeSharePackageGeneral::HIDE_COUNT] = {};
    host.SaveDesignForPackage(document, hiding);
    ASSERT_EQ(host.GetLastSaveResult(), 1);
    EndFrame();
  }
  ASSERT_NO_FATAL_FAILURE(MakeProgramPackage({{"Board.qed", Load(document)}}, "Open Sesame"));
  Args({});
  CMainFrame& frame = MakeFrame();
  plat::ui::ScriptModal(plat::ui::ModalKind::Dialog, qeSharePackagePasswordDlg::kTemplateId,
                        [](plat::ui::ModalSession& s) {
                          plat::ui::TestDriver d(s);
                          d.Type(qeSharePackagePasswordDlg::kPasswordId, "Open Sesame");
                          d.Press(plat::ui::kIdOk);
                          return true;
                        });
  frame.InitFrame();
  clock_.Advance(100);
  plat::PumpMessages();
  ASSERT_EQ(frame.GetDesignViews().size(), 1u);
  ASSERT_EQ(frame.CountAttachments(), 1);

  ASSERT_TRUE(frame.SaveActiveDocument());
  const std::string bytes = Load(program_);
  EXPECT_EQ(bytes.find("Open Sesame"), std::string::npos);
  CSelfExtractor saved;
  saved.SetPackagePath(program_);
  ASSERT_EQ(saved.ReadTOC(program_), QE_PKG_DONE);
  EXPECT_TRUE(saved.IsLocked());
  EXPECT_FALSE(saved.Unlock("open sesame"));
  ASSERT_TRUE(saved.Unlock("Open Sesame"));
  const std::string out = tmp_ / "resaved";
  fs::create_directories(out);
  ASSERT_EQ(saved.ExtractAll(out), QE_PKG_DONE);
  ASSERT_EQ(saved.GetEntryCount(), 1);
  const std::string resaved = out + "/" + saved.GetEntryName(0);
  EXPECT_EQ(Load(resaved).find("Open Sesame"), std::string::npos) << "the record keeps no password text";
  CSelfExtractor attachments;
  attachments.SetPackagePath(resaved);
  ASSERT_EQ(attachments.ReadTOC(resaved), QE_PKG_DONE) << "the document carries its attachment";
  ASSERT_EQ(attachments.GetEntryCount(), 1);
  EXPECT_EQ(attachments.GetEntryName(0), "note.txt");
  // The record came back unchanged: the password's hash, no text.
  ASSERT_NE(frame.GetPackageSettings(), nullptr);
  EXPECT_TRUE(frame.GetPackageSettings()->CheckPassword("Open Sesame"));
}

}  // namespace

// ------------------------------------------------------- the share command

TEST_F(FramePackageTest, TheShareCommandPlacesAndResetsThePackageDialog) {
  UseDesignViews();
  Args({});
  CMainFrame& frame = MakeFrame();
  frame.CreateToolDialogs();
  frame.OnBtnSharePack();
  ASSERT_FALSE(plat::ui::ModalHistory().empty());
  EXPECT_EQ(plat::ui::ModalHistory().back().text, "The document doesn't exist.");

  frame.OpenDocument((std::string(norvane_source_dir()) + "/tests/formats/qea/data/board.qea").c_str(), 0, "");
  frame.WaitForDocumentLoad();
  frame.OnBtnSharePack();
  qeSharePackageSetupDlg& dialog = frame.PackageBuilder();
  ASSERT_NE(dialog.Window(), nullptr);
  EXPECT_TRUE(dialog.Window()->Visible());
  // Placed 632 x 410 centred on the frame; the General page with "Encrypt"
  // off then keeps the corner and takes its own height.
  const plat::WindowRect shown = dialog.Window()->Rect(), main = frame.Rect();
  EXPECT_EQ(shown.left, main.left + (main.right - main.left - 632) / 2);
  EXPECT_EQ(shown.top, main.top + (main.bottom - main.top - 410) / 2);
  EXPECT_EQ(shown.right - shown.left, 632);
  EXPECT_EQ(shown.bottom - shown.top, 298);
  // The default name: the design's name beside the program.
  const std::string name = dialog.GeneralPage().GetPackageName();
  const std::string design = static_cast<const char*>(frame.GetDesignViews().front()->GetDesignName());
  EXPECT_EQ(name, fs::path(program_).parent_path().string() + "/" + design + ".exe");
  EXPECT_TRUE(dialog.Item(qeSharePackageSetupDlg::kCreateId)->Enabled());
  EXPECT_EQ(frame.GetToolDialog(182), nullptr) << "no stand-in dialog";
  EndFrame();
}
