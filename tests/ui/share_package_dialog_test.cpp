// The "Create Share Package" dialog on the kit: its General and Signature
// pages, what they hand the builder, the registry values of the signature,
// the logo, and the typed password's lifetime.
#include <gtest/gtest.h>
#include <sodium.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/CSelfExtractor.h"
#include "foundation/qeRegistry.h"
#include "foundation/qeSharePackageINI.h"
#include "platform/registry.h"
#include "platform/window.h"
#include "platform/ui/driver.h"
#include "platform/ui/ui_fixture.h"
#include "support/file_bytes.h"
#include "support/msg_capture.h"
#include "support/package_dialog_host.h"
#include "support/png_bytes.h"
#include "ui/qeSharePackageGeneralDlg.h"
#include "ui/qeSharePackagePasswordDlg.h"
#include "ui/qeSharePackageSetupDlg.h"
#include "ui/qeSharePackageSignatureDlg.h"

using namespace qeLibrary;
using plat::ui::TestDriver;
namespace fs = std::filesystem;

namespace {

using G = qeSharePackageGeneralDlg;
using S = qeSharePackageSignatureDlg;
using qeTest::DialogHost;
using qeTest::Load;
using qeTest::Save;
using Box = std::array<int32_t, 4>;

// An array compares with == and prints its four numbers when a check fails, so one expectation
// covers a whole rectangle, in the order left, top, right, bottom.
Box BoxOf(const plat::WindowRect& r) { return {r.left, r.top, r.right, r.bottom}; }

// Gives each test a folder, a registry file and a settings record of its own, then builds the
// dialog on them. What one test saves in the registry therefore cannot reach the next. The dialog
// is created here, but a test still calls ResetForShow once its host and record are set up, since
// that call brings the pages in line with them.
class PackageDialogTest : public plat::ui::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // Process id and test name together keep tests apart that run at the same time.
    root_ = fs::temp_directory_path() / ("norvane_pkgdlg_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder left from an earlier run would spoil the checks that a file or a registry key does
    // not exist yet.
    fs::remove_all(root_);
    fs::create_directories(root_ + "/out");
    // The old file name has to be read before the switch on the next line, or TearDown could not
    // go back to it.
    previousRegistry_ = plat::Registry::CurrentUser().File();
    plat::Registry::CurrentUser().UseFile(root_ + "/registry");
    // A dummy of 109 bytes stands for the program that the packages are built from.
    Save(root_ + "/norvane", "#!PROGRAM" + std::string(100, 'P'), 0755);
    host_ = std::make_unique<DialogHost>(root_ + "/share/");
    dlg_ = std::make_unique<qeSharePackageSetupDlg>(*host_);
    // The dialog needs the host to be constructed, so the host can learn of the dialog only
    // afterwards. The pointer owns nothing; dlg_ does.
    host_->dialog = dlg_.get();
    dlg_->SetProgramPath(root_ + "/norvane");
    record_.SetPath((root_ + "/norvane.ini").c_str());
    dlg_->SetPackageSettings(&record_);
    // These are libsodium's lowest limits for deriving a key from a password. They keep the tests
    // that seal or open a package quick.
    dlg_->SetKeyLimits(crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN);
    ASSERT_TRUE(dlg_->Create());
    // The folder of this path is where the default package name is placed. The design file itself
    // is never written.
    dlg_->SetDesignPath(root_ + "/design.brd");
  }
  // The dialog goes before the host it was built on, and both go before the kit is torn down. The
  // registry is switched back before the folder holding the test's registry file is deleted.
  void TearDown() override {
    dlg_.reset();
    host_.reset();
    UiTest::TearDown();
    plat::Registry::CurrentUser().UseFile(previousRegistry_);
    fs::remove_all(root_);
  }
  // Width and height are taken from the window's edges, so the checks hold wherever the window
  // stands on the screen.
  std::pair<int32_t, int32_t> Size() const {
    const plat::WindowRect r = dlg_->Window()->Rect();
    return {r.right - r.left, r.bottom - r.top};
  }
  std::string Combo(const qeSharePackageGeneralDlg& page, int32_t id) const {
    return page.ItemAs<plat::ui::ComboBox>(id)->Value();
  }

  std::string root_, previousRegistry_;
  // The dialog works on this record through its address, so tests can read back from it what the
  // lists stored. It is declared before dlg_ and is therefore destroyed after it.
  qeSharePackageINI record_;
  std::unique_ptr<DialogHost> host_;
  std::unique_ptr<qeSharePackageSetupDlg> dlg_;
};

// Walks one page through a chain of states. Each step starts from what the one before left pressed
// or checked, so moving a block changes what the later blocks expect.
TEST_F(PackageDialogTest, GeneralPageControlsAndWhatTheyHandTheBuilder) {
  record_.SetPreset(qeEnvironmentINI::KIND_PCB, 6);
  host_->kinds = qeSharePackageHost::OPEN_BOARD;
  dlg_->ResetForShow();
  G& page = dlg_->GeneralPage();
  TestDriver d(page);

  // The name comes from the default or from Browse, never from typing.
  const std::string name = page.GetPackageName();
  EXPECT_FALSE(d.Type(G::kNameId, "typed.exe"));
  EXPECT_EQ(d.Text(G::kNameId), name);
  // No schematic or Gerber board open: only the PCB list can be used; a
  // record's PCB preset 6 has no entry of its own there.
  EXPECT_FALSE(d.Enabled(G::kSchListId));
  EXPECT_FALSE(d.Enabled(G::kGbrListId));
  EXPECT_TRUE(d.Enabled(G::kPcbListId));
  EXPECT_EQ(Combo(page, G::kPcbListId), "Current");
  EXPECT_EQ(Combo(page, G::kTypeId), "exe");
  EXPECT_FALSE(d.Enabled(G::kDisablePrintId));

  // "Encrypt" off hides every password and hiding control; on shows them.
  const int32_t encryptIds[] = {G::kEncryptPropsId, G::kPasswordCheckId, G::kPasswordId, G::kConfirmId,
                                G::kConfirmLabelId, G::kClearTextId};
  // With "Encrypt" off the dialog is 632 by 298. Pressing it adds 7 pixels in width and 179 in
  // height, and pressing it again must give back exactly the first size.
  EXPECT_EQ(Size(), std::make_pair(632, 298));
  for (int32_t id : encryptIds) EXPECT_FALSE(page.Item(id)->Visible()) << id;
  for (int32_t id : {G::kHiddenPropsId, G::kUserSettingId, G::kGridId}) EXPECT_FALSE(page.Item(id)->Visible()) << id;
  ASSERT_TRUE(d.Press(G::kEncryptId));
  EXPECT_EQ(Size(), std::make_pair(639, 477));
  for (int32_t id : encryptIds) EXPECT_TRUE(page.Item(id)->Visible()) << id;
  EXPECT_FALSE(page.Item(G::kHiddenPropsId)->Visible());
  // "Password :" enables the edits; unchecking it empties them.
  EXPECT_FALSE(d.Enabled(G::kPasswordId));
  ASSERT_TRUE(d.Press(G::kPasswordCheckId));
  ASSERT_TRUE(d.Type(G::kPasswordId, "abc"));
  ASSERT_TRUE(d.Press(G::kPasswordCheckId));
  EXPECT_EQ(d.Text(G::kPasswordId), "");
  EXPECT_EQ(page.TypedPassword(), "");

  // The hiding bytes: off, on for all, then by the grid's checks. One click
  // on a check of two selected rows sets both.
  using H = qeSharePackageGeneral;
  // Asks the page anew at each call, so the same helper shows the state after every press. The
  // comparisons with seven bytes hold only while HIDE_COUNT is 7.
  auto hiding = [&page] {
    uint8_t bytes[H::HIDE_COUNT];
    page.GetHidingOptions(bytes);
    return std::vector<uint8_t>(bytes, bytes + H::HIDE_COUNT);
  };
  EXPECT_EQ(hiding(), std::vector<uint8_t>(7, 0));
  ASSERT_TRUE(d.Press(G::kEncryptPropsId));
  EXPECT_TRUE(page.Item(G::kHiddenPropsId)->Visible());
  EXPECT_FALSE(page.Item(G::kGridId)->Visible());
  // The first byte alone means that hiding is on without a choice by property; the row bytes stay
  // 0 until the user setting is pressed.
  EXPECT_EQ(hiding(), (std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0}));
  ASSERT_TRUE(d.Press(G::kUserSettingId));
  EXPECT_TRUE(page.Item(G::kGridId)->Visible());
  plat::ui::Grid* grid = page.PropertyGrid();
  // The range covers rows 0 to 1, which are the Ref.Des and Part rows, so the click below on the
  // first must also check the second.
  grid->AddSelectionRange({0, 0, 1, 1});
  ASSERT_TRUE(grid->ClickCheck(page.GridRowId(G::ROW_REFDES), 0));
  EXPECT_TRUE(grid->Cell(page.GridRowId(G::ROW_PART), 0)->check);
  EXPECT_EQ(hiding(), (std::vector<uint8_t>{1, 1, 1, 1, 0, 0, 0}));
  // With no selection left, each of the next two clicks changes its own row only. Geometry is
  // never clicked, which is why its byte stays 0 below.
  grid->ClearSelection();
  ASSERT_TRUE(grid->ClickCheck(page.GridRowId(G::ROW_SYMBOL), 0));
  ASSERT_TRUE(grid->ClickCheck(page.GridRowId(G::ROW_ATTRIBUTES), 0));
  // Order: on, user setting, Ref.Des, Part, Geometry, Symbol, Attributes.
  EXPECT_EQ(hiding(), (std::vector<uint8_t>{1, 1, 1, 1, 0, 1, 1}));
  const qeSharePackageGeneral state = dlg_->GeneralState();
  EXPECT_EQ(std::vector<uint8_t>(state.hiding, state.hiding + 7), hiding()) << "the builder reads the same";
  // Going back to the choice without the grid clears the user setting byte and the row bytes,
  // although rows were checked in the grid a moment ago.
  ASSERT_TRUE(d.Press(G::kHiddenPropsId));
  EXPECT_FALSE(page.Item(G::kGridId)->Visible());
  EXPECT_EQ(hiding(), (std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0}));
  ASSERT_TRUE(d.Press(G::kEncryptId));
  EXPECT_EQ(hiding(), std::vector<uint8_t>(7, 0)) << "hidden controls hide nothing";
  EXPECT_EQ(Size(), std::make_pair(632, 298));

  // With every kind open, each list stores its entry's preset number for
  // its own kind.
  host_->kinds = qeSharePackageHost::OPEN_SCHEMATIC | qeSharePackageHost::OPEN_BOARD | qeSharePackageHost::OPEN_GERBER;
  dlg_->ResetForShow();
  // An entry's place in its list is not its preset number. Item 5 stores 6 in this list, while
  // item 5 of the Gerber list stores 7, so a new entry must bring its own number.
  EXPECT_EQ(page.ItemAs<plat::ui::ComboBox>(G::kSchListId)->ItemText(5), "OrCAD Capture");
  ASSERT_TRUE(d.Pick(G::kSchListId, 5));
  EXPECT_EQ(record_.GetPreset(qeEnvironmentINI::KIND_SCH), 6);
  EXPECT_EQ(page.ItemAs<plat::ui::ComboBox>(G::kGbrListId)->ItemText(5), "Zuken Layout");
  ASSERT_TRUE(d.Pick(G::kGbrListId, 5));
  EXPECT_EQ(record_.GetPreset(qeEnvironmentINI::KIND_GRB), 7);
  EXPECT_EQ(record_.GetPreset(qeEnvironmentINI::KIND_PCB), 6) << "the other kinds keep theirs";
  EXPECT_EQ(dlg_->GeneralState().presetSch, 6);
  EXPECT_EQ(dlg_->GeneralState().presetGbr, 7);

  // Browse: a chosen name without extension gets ".exe", and Create can run.
  plat::ui::ScriptAnswer(plat::ui::ModalKind::File, plat::ui::kIdOk, root_ + "/out/Shared");
  // The file dialog opens and closes inside this press, so its answer has to be queued beforehand.
  ASSERT_TRUE(d.Press(G::kBrowseId));
  EXPECT_EQ(page.GetPackageName(), root_ + "/out/Shared.exe");
  EXPECT_EQ(d.Text(G::kNameId), root_ + "/out/Shared.exe");
  EXPECT_TRUE(dlg_->Item(qeSharePackageSetupDlg::kCreateId)->Enabled());
  // The extension is compared without regard to case: "Other.EXE" stays as chosen and does not
  // become "Other.EXE.exe".
  plat::ui::ScriptAnswer(plat::ui::ModalKind::File, plat::ui::kIdOk, root_ + "/out/Other.EXE");
  ASSERT_TRUE(d.Press(G::kBrowseId));
  EXPECT_EQ(page.GetPackageName(), root_ + "/out/Other.EXE");
  plat::ui::ScriptAnswer(plat::ui::ModalKind::File, plat::ui::kIdOk, root_ + "/missing/Shared");
  ASSERT_TRUE(d.Press(G::kBrowseId));
  EXPECT_FALSE(dlg_->Item(qeSharePackageSetupDlg::kCreateId)->Enabled()) << "no such folder";
}

// The default name lies in the design's folder. Without a design name it is the program's name
// with the first free number, counted from 1. A design name is used as it is, even when that file
// exists, and without a design path there is no default at all.
TEST_F(PackageDialogTest, DefaultPackageNames) {
  const struct {
    const char* label;
    bool designPath;
    const char* designName;
    std::vector<std::string> taken;
    std::string expected;
  } cases[] = {
      {"program title advanced", true, "", {}, "norvane_1.exe"},
      {"taken names skipped", true, "", {"norvane_1.exe"}, "norvane_2.exe"},
      {"design name", true, "V", {"V.exe"}, "V.exe"},
      {"no design path", false, "V", {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The files must exist before ResetForShow, because the search for a free name runs there.
    for (const std::string& name : c.taken) Save(root_ + "/" + name, "x");
    host_->designName = c.designName;
    dlg_->SetDesignPath(c.designPath ? root_ + "/design.brd" : "");
    dlg_->ResetForShow();
    // An empty expectation stands for no name at all, so the folder must not be put in front of
    // it.
    EXPECT_EQ(dlg_->GeneralPage().GetPackageName(), c.expected.empty() ? "" : root_ + "/" + c.expected);
    // Clearing the folder keeps the cases independent of their order; a leftover "norvane_1.exe"
    // would push a later case to number 2.
    for (const std::string& name : c.taken) fs::remove(root_ + "/" + name);
  }
}

// Follows a typed password through four endings: a refused Create, a reset, a successful Create
// and the loss of the window.
TEST_F(PackageDialogTest, APasswordSealsThePackageAndIsNotKept) {
  dlg_->ResetForShow();
  G& page = dlg_->GeneralPage();
  TestDriver d(page);
  const std::string package = root_ + "/out/Locked.exe";
  page.SetPackageName(package);
  ASSERT_TRUE(d.Press(G::kEncryptId));
  ASSERT_TRUE(d.Press(G::kPasswordCheckId));
  const std::string secret = "Open Sesame";
  // Looks in both typed strings, both edits and the state handed to the builder. It searches for a
  // part instead of comparing, so the secret with "!" appended counts as well.
  auto holdsSecret = [&] {
    return page.TypedPassword().find(secret) != std::string::npos ||
           page.TypedConfirmation().find(secret) != std::string::npos ||
           d.Text(G::kPasswordId).find(secret) != std::string::npos ||
           d.Text(G::kConfirmId).find(secret) != std::string::npos ||
           dlg_->GeneralState().password.find(secret) != std::string::npos;
  };

  // Unequal texts: the builder refuses and writes nothing.
  ASSERT_TRUE(d.Type(G::kPasswordId, secret));
  ASSERT_TRUE(d.Type(G::kConfirmId, secret + "!"));
  dlg_->SetVisible(0);
  dlg_->OnBtnCreate();
  EXPECT_NE(dlg_->GetLastResult(), QE_PKG_DONE);
  EXPECT_FALSE(fs::exists(package));
  // Reset empties both.
  dlg_->ResetForShow();
  EXPECT_FALSE(holdsSecret());

  // The reset chose a default name and switched "Encrypt" and the password check off, so all three
  // are set again before typing.
  page.SetPackageName(package);
  ASSERT_TRUE(d.Press(G::kEncryptId));
  ASSERT_TRUE(d.Press(G::kPasswordCheckId));
  ASSERT_TRUE(d.Type(G::kPasswordId, secret));
  ASSERT_TRUE(d.Type(G::kConfirmId, secret));
  // Shows that the helper does find the secret while it is there; without this the check after
  // Create could pass for the wrong reason.
  EXPECT_TRUE(holdsSecret());
  dlg_->OnBtnCreate();
  ASSERT_EQ(dlg_->GetLastResult(), QE_PKG_DONE);
  EXPECT_FALSE(holdsSecret()) << "nothing keeps the password after Create";
  // Reads the finished file as plain bytes, so a password written in clear anywhere in it would be
  // found.
  EXPECT_EQ(Load(package).find(secret), std::string::npos);

  // The package start's check opens it with that password only.
  CSelfExtractor locked;
  // A separate extractor knows nothing but the file. Its table of contents can be read without the
  // password, and only then does it report that it is locked.
  locked.SetPackagePath(package);
  ASSERT_EQ(locked.ReadTOC(package), QE_PKG_DONE);
  ASSERT_TRUE(locked.IsLocked());
  const qeSharePackagePasswordDlg::Check check = qeSharePackagePasswordDlg::UnlockCheck(locked);
  // The wrong case is tried first on the same check, so this also shows that a refused try does
  // not keep the right password from opening the package.
  EXPECT_FALSE(check("open sesame"));
  EXPECT_TRUE(check(secret));

  // Typed again, then the dialog's window goes: the page keeps nothing.
  dlg_->ResetForShow();
  ASSERT_TRUE(d.Press(G::kEncryptId));
  ASSERT_TRUE(d.Press(G::kPasswordCheckId));
  ASSERT_TRUE(d.Type(G::kPasswordId, secret));
  ASSERT_FALSE(page.TypedPassword().empty());
  // Only the window is destroyed. The dialog object lives on in dlg_, so its page can still be
  // asked what it holds.
  ASSERT_TRUE(plat::DestroyWindow(dlg_->Window()->Handle()));
  EXPECT_EQ(page.TypedPassword(), "");
}

TEST_F(PackageDialogTest, SignatureRegistryValuesAndAuthor) {
  S& page = dlg_->SignaturePage();
  TestDriver d(page);
  const std::string computer = S::ComputerName();
  // An empty computer name would let the author checks below pass with an edit that was never
  // filled.
  ASSERT_FALSE(computer.empty());

  // No key at all: empty texts and the computer's name as author.
  ASSERT_FALSE(qeRegKeyExists(QE_SIGNATURE_KEY));
  dlg_->ResetForShow();
  for (int32_t id : {S::kCompanyId, S::kEmailId, S::kPhoneId, S::kWebsiteId}) EXPECT_EQ(d.Text(id), "") << id;
  EXPECT_EQ(d.Text(S::kAuthorId), computer);

  // A round trip through the registry.
  ASSERT_TRUE(d.Type(S::kCompanyId, "ACME Boards"));
  ASSERT_TRUE(d.Type(S::kAuthorId, "Ada"));
  ASSERT_TRUE(d.Type(S::kEmailId, "ada@acme.example"));
  ASSERT_TRUE(d.Type(S::kPhoneId, "+44 1234"));
  ASSERT_TRUE(d.Type(S::kWebsiteId, "acme.example"));
  // Saving has to come before the next reset, which reads the registry and overwrites the edits.
  page.SaveSignature();
  EXPECT_EQ(std::string(qeRegGetString(QE_SIGNATURE_KEY, "E-Mail", "-")), "ada@acme.example");
  dlg_->ResetForShow();
  const qeSharePackageSignature read = dlg_->SignatureState();
  EXPECT_EQ(read.company, "ACME Boards");
  EXPECT_EQ(read.author, "Ada");
  EXPECT_EQ(read.email, "ada@acme.example");
  EXPECT_EQ(read.phone, "+44 1234");
  EXPECT_EQ(read.website, "acme.example");
  EXPECT_EQ(d.Text(S::kWebsiteId), "acme.example");

  // An empty e-mail removes its value; a cleared author comes back as the
  // computer's name.
  ASSERT_TRUE(d.Type(S::kEmailId, ""));
  ASSERT_TRUE(d.Type(S::kAuthorId, ""));
  page.SaveSignature();
  EXPECT_FALSE(qeRegValueExists(QE_SIGNATURE_KEY, "E-Mail"));
  EXPECT_FALSE(qeRegValueExists(QE_SIGNATURE_KEY, "Author"));
  // Only the emptied values are removed; the company, left unchanged, keeps its own.
  EXPECT_TRUE(qeRegValueExists(QE_SIGNATURE_KEY, "Company Name"));
  dlg_->ResetForShow();
  // The computer's name is a fallback for display: the edit shows it although the registry holds
  // no author.
  EXPECT_EQ(d.Text(S::kAuthorId), computer);
  EXPECT_EQ(d.Text(S::kEmailId), "");
}

TEST_F(PackageDialogTest, LogosAreCutAndRightAligned) {
  S& page = dlg_->SignaturePage();
  TestDriver d(page);
  // The logo area is 600 by 47 pixels with its right edge at 610 and its top at 152. A logo of 800
  // by 100 is cut to the whole area. One of 200 by 20 keeps its size: left is 610 - 200 = 410 and
  // bottom is 152 + 20 = 172.
  const struct {
    uint32_t width, height;
    Box shown;
  } cases[] = {
      {800, 100, Box{10, 152, 610, 199}},
      {200, 20, Box{410, 152, 610, 172}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    const std::string logo = root_ + "/logo" + std::to_string(c.width) + ".png";
    Save(logo, qeTest::SolidPng(c.width, c.height, 0x204080));
    plat::ui::ScriptAnswer(plat::ui::ModalKind::File, plat::ui::kIdOk, logo);
    ASSERT_TRUE(d.Press(S::kAddId));
    EXPECT_EQ(page.GetLogoPath(), logo);
    EXPECT_EQ(BoxOf(page.LogoRect()), c.shown);
    EXPECT_EQ(BoxOf(page.Item(S::kLogoId)->Rect()), c.shown);
    EXPECT_EQ(page.LogoPicture().Pixel(0, 0), 0x204080u);
    EXPECT_EQ(dlg_->SignatureState().logoPath, logo) << "the builder packs it";
    // The host also learns of the new logo; the newest background it was given is last in its
    // list.
    EXPECT_EQ(host_->backgrounds.back(), logo);
  }
  ASSERT_TRUE(d.Press(S::kDeleteId));
  EXPECT_EQ(page.GetLogoPath(), "");
  EXPECT_EQ(host_->backgrounds.back(), "");
  // Without a logo the frame is the full area again, not the size of the one just deleted.
  EXPECT_EQ(BoxOf(page.LogoRect()), (Box{10, 152, 610, 199}));

  // A running package's logo shows at every showing, without Add.
  host_->packageLogo = root_ + "/SHARELOGOFILE.png";
  Save(host_->packageLogo, qeTest::SolidPng(300, 40, 0xFF0000));
  dlg_->ResetForShow();
  EXPECT_EQ(page.GetLogoPath(), host_->packageLogo);
  EXPECT_EQ(BoxOf(page.LogoRect()), (Box{310, 152, 610, 192}));
  // The last pixel of a picture of 300 by 40, so the check covers its full width and height.
  EXPECT_EQ(page.LogoPicture().Pixel(299, 39), 0xFF0000u);
}

TEST_F(PackageDialogTest, HostileLogosShowTheDefaultFrame) {
  S& page = dlg_->SignaturePage();
  // A valid picture to cut in half: the first case begins like a PNG and then breaks off.
  const std::string whole = qeTest::SolidPng(64, 8, 0x00FF00);
  const struct {
    const char* label;
    std::string bytes;
    const char* logged;
  } cases[] = {
      {"truncated", whole.substr(0, whole.size() / 2), "no readable PNG"},
      {"not a PNG", "GIF89a not a picture at all, only text", "no readable PNG"},
      {"huge header", qeTest::PngHeader(60000, 60000) + std::string(64, '\0'), "too large"},
      {"zero width", qeTest::PngHeader(0, 10), "too large"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case overwrites the same path, so the page has to read the file anew at each reset.
    host_->packageLogo = root_ + "/logo.png";
    Save(host_->packageLogo, c.bytes);
    // A new capture for each case, made before the reset, keeps a message of the previous case
    // from satisfying this one. The header of 60000 by 60000 claims 3,600,000,000 pixels, more
    // than a signed 32-bit number can hold.
    qeTest::MsgCapture capture;
    dlg_->ResetForShow();
    EXPECT_EQ(page.LogoPicture().width, 0);
    EXPECT_EQ(BoxOf(page.LogoRect()), (Box{10, 152, 610, 199}));
    EXPECT_TRUE(capture.Contains(c.logged));
  }
}

TEST_F(PackageDialogTest, KeysTabsAndLayout) {
  dlg_->ResetForShow();
  auto* tabs = dlg_->ItemAs<plat::ui::TabControl>(qeSharePackageSetupDlg::kTabId);
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->Count(), 2);
  // The Signature tab sizes the dialog for its page; General sizes it by
  // "Encrypt" again.
  tabs->Pick(1);
  EXPECT_EQ(Size(), std::make_pair(632, 374));
  EXPECT_TRUE(dlg_->SignaturePage().Window()->Visible());
  EXPECT_FALSE(dlg_->GeneralPage().Window()->Visible());
  // Both buttons are 80 by 22 and hang on the lower right corner of the 632 by 374 dialog: 632 -
  // 622 and 374 - 364 leave 10 pixels each, and another 10 lie between them.
  EXPECT_EQ(BoxOf(dlg_->Item(plat::ui::kIdCancel)->Rect()), (Box{542, 342, 622, 364}));
  EXPECT_EQ(BoxOf(dlg_->Item(qeSharePackageSetupDlg::kCreateId)->Rect()), (Box{452, 342, 532, 364}));
  // The button's place is relative to its page, so it is compared with the page's height: its top
  // lies 32 pixels above the lower edge.
  EXPECT_EQ(dlg_->SignaturePage().Item(S::kAddId)->Rect().top,
            dlg_->SignaturePage().Window()->Rect().bottom - dlg_->SignaturePage().Window()->Rect().top - 32);
  tabs->Pick(0);
  EXPECT_EQ(Size(), std::make_pair(632, 298));
  EXPECT_TRUE(dlg_->GeneralPage().Window()->Visible());

  // Escape in a page's control closes (hides) the dialog; Enter creates.
  dlg_->Window()->Show(true);
  plat::ui::Widget* company = dlg_->SignaturePage().Item(S::kCompanyId);
  plat::ui::InputEvent escape;
  escape.kind = plat::ui::InputEvent::Kind::KeyDown;
  escape.key = plat::ui::kKeyEscape;
  EXPECT_TRUE(plat::ui::DeliverInput(company->Handle(), escape));
  EXPECT_FALSE(dlg_->Window()->Visible());
  dlg_->Window()->Show(true);
  dlg_->GeneralPage().SetPackageName(root_ + "/out/ByEnter.exe");
  dlg_->SetVisible(0);
  // The copy keeps the key-down kind; only the key differs.
  plat::ui::InputEvent enter = escape;
  enter.key = plat::ui::kKeyReturn;
  // The key goes to the Browse button on purpose: Enter there must create the package, not open
  // the file dialog, for which no answer is queued.
  EXPECT_TRUE(plat::ui::DeliverInput(dlg_->GeneralPage().Item(G::kBrowseId)->Handle(), enter));
  EXPECT_EQ(dlg_->GetLastResult(), QE_PKG_DONE);
  EXPECT_TRUE(fs::exists(root_ + "/out/ByEnter.exe"));
}

}  // namespace
