#include "ui/qeSharePackageSetupDlg.h"

#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/process.h"
#include "support/file_bytes.h"
#include "support/msg_capture.h"

using namespace qeLibrary;
namespace fs = std::filesystem;

namespace {

using qeTest::Listing;
using qeTest::Load;
using qeTest::Save;

// Pages, view and frame as plain fields; the view's save writes `document`
// and records what the user's settings were at that moment.
class FakeHost : public qeSharePackageHost {
 public:
  // The trailing slash matters because tests append file names straight to share, as in share +
  // "Board.qed".
  explicit FakeHost(const std::string& root) : share(root + "/share/") {
    fs::create_directories(share);
  }
  bool HasMainFrame() override { return mainFrame; }
  qeSharePackageGeneral GetGeneralPage() override { return general; }
  qeSharePackageSignature GetSignaturePage() override { return signature; }
  void SaveSignaturePage() override { ++signatureSaves; }
  void CloseBackstage() override {}
  bool HasSharePackagePage() override { return sharePage; }
  // Hands out the host's own object, so whatever the dialog changes in it shows up in user at
  // once, both during the save and afterwards.
  qeEnvironmentINI* GetUserSettings() override { return &user; }
  std::string GetShareFolder() override { return share; }
  std::string GetMovedProgramPath() override { return moved; }
  bool HasDesignView() override { return hasView; }
  std::string GetDesignName() override { return designName; }
  void SaveDesignForPackage(const std::string& path, const uint8_t* hiding) override {
    // The path, hiding flags and styles are recorded even when the save is set to fail, so a
    // recorded path does not prove that a file was written.
    savedPaths.push_back(path);
    hidingSeen.assign(hiding, hiding + qeSharePackageGeneral::HIDE_COUNT);
    // The order is PCB, SCH, GRB; expected vectors such as {3, 2, 0} must follow it.
    presetsDuringSave = {user.GetCadStyle(qeEnvironmentINI::KIND_PCB),
                         user.GetCadStyle(qeEnvironmentINI::KIND_SCH),
                         user.GetCadStyle(qeEnvironmentINI::KIND_GRB)};
    // With saveWorks false no file appears and no error is returned; the dialog can notice the
    // failure only by the missing document.
    if (saveWorks) Save(path, document);
  }
  // Calls are kept as a sequence rather than a last value, so tests can check that the busy state
  // is raised and then dropped.
  void SetLoadBusy(int value) override { busy.push_back(value); }
  void SetWaitCursor(bool) override {}
  void EnableButtons(bool enable) override { buttons.push_back(enable); }
  void FocusPropertyGrid() override { ++focusGrid; }
  void ShowProgress(bool show) override { progressShown = show; }
  bool IsProgressShown() override { return progressShown; }
  void SetProgress(int32_t percent) override { lastPercent = percent; }
  void UpdateControls() override {}
  void PumpMessages() override {}
  void WaitPumping(int32_t) override {}
  void Close() override { ++closes; }

  // The defaults describe a host on which a build succeeds; a test changes just the field whose
  // effect it examines.
  bool mainFrame = true, hasView = true, saveWorks = true, progressShown = false, sharePage = false;
  std::string share, moved, designName = "Board", document = "QED document bytes";
  qeSharePackageGeneral general;
  qeSharePackageSignature signature;
  qeEnvironmentINI user;
  std::vector<std::string> savedPaths;
  std::vector<uint8_t> hidingSeen;
  std::vector<int32_t> presetsDuringSave;
  std::vector<int> busy;
  std::vector<bool> buttons;
  // lastPercent starts at -1, outside the range of a percentage, so it differs from a reported 0.
  int signatureSaves = 0, focusGrid = 0, closes = 0, lastPercent = -1;
};

class BuilderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name make the folder unique, so tests running in parallel processes do
    // not touch one another's files.
    root_ = fs::temp_directory_path() / ("norvane_builder_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clearing must come before the host is built, since its constructor creates the share folder
    // under this root.
    fs::remove_all(root_);
    fs::create_directories(root_ + "/out");
    host_ = std::make_unique<FakeHost>(root_);
    // The program is 9 bytes of "#!PROGRAM" plus 500 of 'P', 509 in total. Tests use 509 as the
    // offset of the first entry, so a change of length here must be carried over to them.
    Save(root_ + "/program", "#!PROGRAM" + std::string(500, 'P'), 0755);
    // The name ends in .qed while the tests expect Shared.exe, so the build has to swap the
    // extension instead of appending one.
    host_->general.packageName = root_ + "/out/Shared.qed";
    dlg_ = std::make_unique<qeSharePackageSetupDlg>(*host_);
    dlg_->SetStubSource(root_ + "/program");
    dlg_->SetPackageSettings(&record_);
    // These are the lowest password hashing costs libsodium accepts, which keeps the tests that
    // derive a key quick.
    dlg_->SetKeyLimits(crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN);
  }
  void TearDown() override { fs::remove_all(root_); }
  std::string Out(const std::string& name) const { return root_ + "/out/" + name; }

  std::string root_;
  std::unique_ptr<FakeHost> host_;
  qeSharePackageINI record_;
  // Declared last and therefore destroyed first, while the host and the record it was given still
  // exist.
  std::unique_ptr<qeSharePackageSetupDlg> dlg_;
};

// Runs the whole button path: the page values reach the save and the record, the buttons are
// disabled and enabled again, and the working files are gone at the end.
TEST_F(BuilderTest, BuildsAPackageAndLeavesNothingElse) {
  host_->signature.company = "ACME";
  host_->signature.logoPath = root_ + "/logo.png";
  Save(root_ + "/logo.png", "\x89PNG logo");
  host_->general.hiding[qeSharePackageGeneral::HIDE_ON] = 1;
  host_->general.hiding[qeSharePackageGeneral::HIDE_PART] = 1;
  host_->general.disablePrinting = true;
  dlg_->OnBtnCreate();
  EXPECT_EQ(dlg_->GetLastResult(), QE_PKG_DONE);
  EXPECT_EQ(dlg_->GetPackagePath(), Out("Shared.exe"));
  EXPECT_EQ(Listing(root_ + "/out"), std::vector<std::string>{"Shared.exe"});
  // The design was saved into this folder for packing, so an empty listing shows that the build
  // removed its working copy.
  EXPECT_TRUE(Listing(host_->share).empty());
  EXPECT_EQ(host_->savedPaths, std::vector<std::string>{host_->share + "Board.qed"});
  EXPECT_EQ(host_->hidingSeen[qeSharePackageGeneral::HIDE_PART], 1);
  EXPECT_EQ(host_->buttons, (std::vector<bool>{false, true}));
  EXPECT_EQ(host_->busy, (std::vector<int>{2, 0}));
  EXPECT_EQ(host_->closes, 1);
  EXPECT_EQ(host_->signatureSaves, 1);
  EXPECT_FALSE(host_->progressShown);
  EXPECT_STREQ(record_.GetCompanyName(), "ACME");
  EXPECT_EQ(record_.m_secondFlag, 1);
  EXPECT_FALSE(record_.GetBuildDate().IsEmpty());

  CSelfExtractor package;
  package.SetPackagePath(Out("Shared.exe"));
  ASSERT_EQ(package.ReadTOC(Out("Shared.exe")), QE_PKG_DONE);
  ASSERT_EQ(package.GetEntryCount(), 2);
  EXPECT_EQ(package.GetEntryName(0), "Board.qed");
  // The logo is stored under a fixed base name and keeps the extension of the user's file, here
  // logo.png.
  EXPECT_EQ(package.GetEntryName(1), "SHARELOGOFILE.png");
  EXPECT_EQ(package.GetFirstEntry().offset, 509);  // right behind the program
  struct stat st;
  ASSERT_EQ(::stat(Out("Shared.exe").c_str(), &st), 0);
  // The mask drops the file type bits; the package must carry the program's 0755 to be runnable.
  EXPECT_EQ(st.st_mode & 0777, 0755u);
}

// Builds a package, then uses it as the stub for another. The second must take over just the
// leading 509 program bytes and drop the first package's entries, or packages would grow with
// every pass. An empty design name falls back to Default.qed.
TEST_F(BuilderTest, APackageAsStubGivesOnlyItsProgram) {
  dlg_->RunCreate(0);
  ASSERT_EQ(dlg_->GetLastResult(), QE_PKG_DONE);
  // Moving the first package out of the target folder frees the name Shared.exe and keeps the
  // source apart from the file about to be written.
  fs::rename(Out("Shared.exe"), root_ + "/first.exe");
  dlg_->SetStubSource(root_ + "/first.exe");
  host_->document = "second document";
  host_->designName = "";
  dlg_->RunCreate(0);
  ASSERT_EQ(dlg_->GetLastResult(), QE_PKG_DONE);
  EXPECT_EQ(host_->savedPaths.back(), host_->share + "Default.qed");
  const std::string second = Load(Out("Shared.exe"));
  EXPECT_EQ(second.compare(0, 509, Load(root_ + "/program")), 0);
  CSelfExtractor package;
  package.SetPackagePath(Out("Shared.exe"));
  ASSERT_EQ(package.ReadTOC(Out("Shared.exe")), QE_PKG_DONE);
  ASSERT_EQ(package.GetEntryCount(), 1);
  // An offset of 509 rules out that the first package's data still sits between the program and
  // the new document.
  EXPECT_EQ(package.GetFirstEntry().offset, 509);
  ASSERT_EQ(package.ExtractAll(root_ + "/out"), QE_PKG_DONE);
  EXPECT_EQ(Load(Out("Default.qed")), "second document");
}

TEST_F(BuilderTest, NamesAlreadyTakenGetANumber) {
  // A document of an earlier build still lies in the work folder, and a file
  // of the user's sits at the stub copy's name.
  Save(host_->share + "Board.qed", "earlier");
  Save(Out("Shared.exe.exe"), "users file");
  host_->general.packageName = Out("Shared.exe");
  dlg_->RunCreate(0);
  EXPECT_EQ(dlg_->GetLastResult(), QE_PKG_DONE);
  // Board.qed is taken, so the save goes to Board_1.qed; the checks below show that neither of the
  // older files was overwritten or cleaned away.
  EXPECT_EQ(host_->savedPaths, std::vector<std::string>{host_->share + "Board_1.qed"});
  EXPECT_EQ(Load(host_->share + "Board.qed"), "earlier");
  EXPECT_EQ(Load(Out("Shared.exe.exe")), "users file");
  EXPECT_EQ(Listing(root_ + "/out"), (std::vector<std::string>{"Shared.exe", "Shared.exe.exe"}));
}

TEST_F(BuilderTest, ZipHoldsThePackageWithItsMode) {
  host_->general.compressed = true;
  dlg_->RunCreate(0);
  ASSERT_EQ(dlg_->GetLastResult(), QE_PKG_DONE);
  EXPECT_EQ(Listing(root_ + "/out"), std::vector<std::string>{"Shared.zip"});
  // An independent reader sees one runnable entry holding the package.
  const char* script =
      "import sys, zipfile\n"
      "z = zipfile.ZipFile(sys.argv[1])\n"
      "i = z.infolist()\n"
      "assert len(i) == 1 and i[0].filename == 'Shared.exe', i\n"
      "assert (i[0].external_attr >> 16) & 0o777 == 0o755, oct(i[0].external_attr)\n"
      "d = z.read('Shared.exe')\n"
      "assert d.startswith(b'#!PROGRAM') and d.endswith(b'1.0.1$$QWER_3817$$')\n";
  plat::Process python;
  // With -c, Python puts the next argument in sys.argv[1], here the zip path. The upper 16 bits of
  // external_attr hold the Unix mode. A failed assert ends Python with a nonzero exit code, which
  // the check below turns into a test failure. python3 must be installed.
  ASSERT_TRUE(python.Start("python3", {"-c", script, Out("Shared.zip")}));
  python.Wait(-1);
  EXPECT_EQ(python.ExitCode(), 0);
}

// By the time zipping fails the package already exists, so it has to be removed again, while the
// folder that blocked the archive's name must survive.
TEST_F(BuilderTest, FailedZipLeavesNeitherFile) {
  host_->general.compressed = true;
  fs::create_directory(Out("Shared.zip"));  // the archive's name is taken by a folder
  qeTest::MsgCapture capture;
  dlg_->SetVisible(0);
  dlg_->RunCreate(0);
  EXPECT_EQ(dlg_->GetLastResult(), QE_PKG_ZIP_FAILED);
  EXPECT_FALSE(fs::exists(Out("Shared.exe")));
  EXPECT_TRUE(fs::is_directory(Out("Shared.zip")));
  EXPECT_EQ(Listing(root_ + "/out"), std::vector<std::string>{"Shared.zip"});
  EXPECT_TRUE(capture.Contains("Failed to create share package file."));
}

// Preset 5 means keep the user's own style: with choices 3, 5 and 0 over a user's SCH style of 2,
// the save sees 3, 2 and 0. Afterwards the user's values are back, and the chosen 3 lives on in
// the record.
TEST_F(BuilderTest, PresetFiveLeavesTheUsersSettingsAlone) {
  host_->user.ApplyPreset(2, qeEnvironmentINI::KIND_SCH);
  host_->user.ApplyPreset(1, qeEnvironmentINI::KIND_GRB);
  // Taken before the build to show that a single setting behind the style survives too, not just
  // the style number.
  const int32_t schClick = host_->user.GetMouseClickAction(qeEnvironmentINI::KIND_SCH);
  host_->general.presetPcb = 3;
  host_->general.presetSch = 5;
  host_->general.presetGbr = 0;
  dlg_->RunCreate(0);
  EXPECT_EQ(host_->presetsDuringSave, (std::vector<int32_t>{3, 2, 0}));
  EXPECT_EQ(host_->user.GetCadStyle(qeEnvironmentINI::KIND_SCH), 2);
  EXPECT_EQ(host_->user.GetCadStyle(qeEnvironmentINI::KIND_GRB), 1);
  // No PCB preset was applied in this test, so 5 is what untouched settings report; the 3 used
  // during the save must not stick.
  EXPECT_EQ(host_->user.GetCadStyle(qeEnvironmentINI::KIND_PCB), 5);
  EXPECT_EQ(host_->user.GetMouseClickAction(qeEnvironmentINI::KIND_SCH), schClick);
  EXPECT_EQ(record_.GetPreset(qeEnvironmentINI::KIND_PCB), 3);
}

TEST_F(BuilderTest, PasswordLocksThePackageAndIsNeverKeptInClear) {
  host_->general.encrypt = true;
  host_->general.usePassword = true;
  host_->general.password = "Open Sesame";
  // Differs from the password only in the case of one letter, so the comparison has to be
  // case-sensitive to refuse the build.
  host_->general.confirmation = "Open sesame";
  qeTest::MsgCapture capture;
  EXPECT_FALSE(dlg_->RunCreate(1));
  EXPECT_TRUE(Listing(root_ + "/out").empty());
  EXPECT_EQ(capture.count(), 1u);
  EXPECT_EQ(capture.reports()[0].level, QE_PKG_LEVEL_INPUT);

  host_->general.confirmation = "Open Sesame";
  ASSERT_TRUE(dlg_->RunCreate(1));
  ASSERT_EQ(dlg_->GetLastResult(), QE_PKG_DONE);
  EXPECT_TRUE(record_.HasPassword());
  EXPECT_TRUE(record_.CheckPassword("Open Sesame"));
  const std::string bytes = Load(Out("Shared.exe"));
  EXPECT_EQ(bytes.find("Open Sesame"), std::string::npos);
  // The entry name must be unreadable as well, so encrypting the document's contents alone would
  // not satisfy this.
  EXPECT_EQ(bytes.find("Board.qed"), std::string::npos);
  CSelfExtractor package;
  package.SetPackagePath(Out("Shared.exe"));
  ASSERT_EQ(package.ReadTOC(Out("Shared.exe")), QE_PKG_DONE);
  EXPECT_TRUE(package.IsLocked());
  // The table can be read while the package is locked, but unlocking comes before extraction.
  ASSERT_TRUE(package.Unlock("Open Sesame"));
  ASSERT_EQ(package.ExtractAll(root_ + "/out"), QE_PKG_DONE);
  EXPECT_EQ(Load(Out("Board.qed")), host_->document);

  // A re-save in place keeps the record and seals with the key of the start.
  host_->general.encrypt = false;
  // Encryption is now off on the page, yet the new package must be locked: the key comes from the
  // package unlocked above, and the record's password still has to match.
  dlg_->SetKeepSettings(true);
  dlg_->SetResaveKey(package.GetUnlockKey());
  host_->general.packageName = Out("Again.exe");
  ASSERT_TRUE(dlg_->RunCreate(0));
  CSelfExtractor again;
  ASSERT_EQ(again.ReadTOC(Out("Again.exe")), QE_PKG_DONE);
  EXPECT_TRUE(again.IsLocked());
  EXPECT_TRUE(again.Unlock("Open Sesame"));
  EXPECT_TRUE(record_.CheckPassword("Open Sesame"));
}

// Checks the message table twice per result: visible mode gives one message at the level listed,
// quiet mode lowers the level to QE_PKG_LEVEL_QUIET and, for access problems, adds a second
// message.
TEST_F(BuilderTest, ReportsFollowTheResultAndTheVisibleFlag) {
  qeMsgLoadBuiltIn();
  const std::string denied = "is not accessible.";
  struct Case {
    int result;
    const char* first;
    uint32_t visibleLevel;
    // True where quiet mode must add the "is not accessible." message; visible mode reports one
    // message either way.
    bool second;
  } cases[] = {
      {QE_PKG_STUB_COPY, "cannot be accessed", QE_PKG_LEVEL_ACCESS, true},
      {QE_PKG_NO_ENTRIES, "Share package object does not exist.", QE_PKG_LEVEL_ERROR, false},
      {QE_PKG_WRITE_FAILED, "cannot be accessed", QE_PKG_LEVEL_ACCESS, true},
      {QE_PKG_ZIP_FAILED, "Failed to create share package file.", QE_PKG_LEVEL_ERROR, false},
      {QE_PKG_NO_STUB, "Extractor file not exist.", QE_PKG_LEVEL_ACCESS, true},
      {1234, "An unknown error occurred.", QE_PKG_LEVEL_ERROR, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    {
      // The enclosing block ends this capture before the quiet one starts, so the two counts stay
      // separate.
      qeTest::MsgCapture capture;
      dlg_->SetVisible(1);
      dlg_->ReportResult(c.result);
      ASSERT_EQ(capture.count(), 1u);
      EXPECT_EQ(capture.reports()[0].level, c.visibleLevel);
      EXPECT_TRUE(capture.Contains(c.first));
    }
    qeTest::MsgCapture capture;
    dlg_->SetVisible(0);
    dlg_->ReportResult(c.result);
    ASSERT_EQ(capture.count(), c.second ? 2u : 1u);
    for (const auto& r : capture.reports()) EXPECT_EQ(r.level, QE_PKG_LEVEL_QUIET);
    EXPECT_TRUE(capture.Contains(c.first));
    EXPECT_EQ(capture.Contains(denied), c.second);
  }
  qeTest::MsgCapture capture;
  dlg_->ReportResult(QE_PKG_DONE);
  EXPECT_EQ(capture.count(), 0u);
}

TEST_F(BuilderTest, BuildsThatCannotStartReportTheirCause) {
  qeTest::MsgCapture capture;
  dlg_->SetVisible(0);
  // No stub source.
  dlg_->SetStubSource("");
  dlg_->RunCreate(0);
  EXPECT_EQ(dlg_->GetLastResult(), QE_PKG_NO_STUB);
  // A design that cannot be saved leaves no entries.
  dlg_->SetStubSource(root_ + "/program");
  // The host now writes no document, so there is nothing to pack and the result differs from a
  // missing stub.
  host_->saveWorks = false;
  dlg_->RunCreate(0);
  EXPECT_EQ(dlg_->GetLastResult(), QE_PKG_NO_ENTRIES);
  EXPECT_TRUE(Listing(root_ + "/out").empty());
  // No view: nothing is built; no package name: nothing happens.
  host_->hasView = false;
  EXPECT_FALSE(dlg_->RunCreate(0));
  host_->hasView = true;
  host_->general.packageName.clear();
  // Drops the reports of the builds above, so the zero count below speaks for the unnamed package
  // alone. That run returns true, unlike the one without a view.
  capture.Clear();
  EXPECT_TRUE(dlg_->RunCreate(0));
  EXPECT_EQ(capture.count(), 0u);
  // Selective hiding with nothing chosen stops before the build.
  host_->general.hiding[qeSharePackageGeneral::HIDE_ON] = 1;
  host_->general.hiding[qeSharePackageGeneral::HIDE_SELECTIVE] = 1;
  // Emptied so that the check below covers this click alone; an empty list then means the buttons
  // were never disabled and the build did not begin.
  host_->buttons.clear();
  dlg_->OnBtnCreate();
  EXPECT_EQ(host_->focusGrid, 1);
  EXPECT_TRUE(host_->buttons.empty());
}

// A full disk: the file-size limit makes every write past it fail.
TEST_F(BuilderTest, FullDiskGivesWriteFailedAndNoTarget) {
  // 131072 bytes. The document takes 130972 and fits; with the 509 bytes of program in front it
  // reaches 131481, 409 too many even before the table is added.
  constexpr rlim_t kLimit = 128 * 1024;
  // The document fits under the limit; behind the program, the package does not.
  std::string noise(kLimit - 100, '\0');
  randombytes_buf(noise.data(), noise.size());
  host_->document = noise;  // does not compress, so the package outgrows the limit
  // The limit and the signal setting belong to a process, so the build runs in a child and the
  // parent can still write files normally.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The default action of SIGXFSZ ends the process; once ignored, a write past the limit returns
    // an error that the build can handle.
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {kLimit, kLimit};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    dlg_->SetVisible(0);
    dlg_->RunCreate(0);
    ::_exit(dlg_->GetLastResult() - 1000);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // A child ended by a signal has no exit code, so this must hold before the status is read.
  ASSERT_TRUE(WIFEXITED(status));
  // An exit status keeps just the low eight bits, so both sides subtract 1000 to bring the result
  // code into range.
  EXPECT_EQ(WEXITSTATUS(status), QE_PKG_WRITE_FAILED - 1000);
  // The child leaves through _exit, which skips the fixture's TearDown, so these folders show what
  // the build itself left behind.
  EXPECT_TRUE(Listing(root_ + "/out").empty());
  EXPECT_TRUE(Listing(host_->share).empty());
}

}  // namespace

// Covers the choice of stub: an existing program wins, a missing one is replaced by the moved copy
// if the page exists, and without the page the missing path is kept as it is.
TEST_F(BuilderTest, TheMovedProgramStandsInForAGoneOneOnlyWhileTheSharePackagePageExists) {
  host_->moved = root_ + "/moved";
  Save(host_->moved, "#!PROGRAM", 0755);
  struct Case {
    const char* program;
    bool sharePage;
    std::string expected;
  } cases[] = {
      {"/gone", false, root_ + "/gone"},
      {"/gone", true, root_ + "/moved"},
      {"/program", true, root_ + "/program"},  // the running file is there
  };
  for (const Case& c : cases) {
    host_->sharePage = c.sharePage;
    dlg_->SetProgramPath(root_ + c.program);
    // Must follow SetProgramPath, and replaces the stub source that SetUp or the previous case
    // left in the dialog.
    dlg_->InitStubSource();
    EXPECT_EQ(dlg_->GetStubSource(), c.expected) << c.program << " page " << c.sharePage;
  }
}
