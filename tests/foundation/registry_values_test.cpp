/*
 * Checks the qeReg functions and the qeRegistry key object against a per-user registry that is
 * kept in a file. The fixture points that registry at a file in a fresh private folder and puts
 * the earlier file back afterwards, so stored values do not leak between tests. One test starts
 * this same executable again as a child, hands it the file path in an environment variable, then
 * reloads and reads what the child stored. The others stay in one process and probe length limits,
 * missing keys, type mismatches, malformed paths, read-only keys and text termination.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "foundation/qeRegistry.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/registry.h"

using namespace qeLibrary;

namespace {

// Parent of the two keys below. No test creates it directly, so finding it shows that creating a
// key also creates its ancestors.
const char* const kApp = "Software\\brelmont\\Norvane Editor";
const char* const kCommon = "Software\\brelmont\\Norvane Editor\\Common";
const char* const kRecent = "Software\\brelmont\\Norvane Editor\\Recent File Lists";
// Carries the registry file path from parent to child; when it is unset, the child test skips
// itself.
const char* const kChildEnv = "NORVANE_REGISTRY_CHILD_FILE";

class RegistryValuesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = plat::MakePrivateFolder(plat::TempFolder(), "reg-values-");
    ASSERT_FALSE(root.empty());
    file = root + "/norvane/registry";
    // Must be read before UseFile replaces it, or TearDown would have nothing to go back to.
    previous = plat::Registry::CurrentUser().File();
    plat::Registry::CurrentUser().UseFile(file);
  }
  void TearDown() override {
    // Switch back first, so the shared registry object no longer points into the folder being
    // removed.
    plat::Registry::CurrentUser().UseFile(previous);
    plat::RemoveTree(root);
  }
  std::string root, file, previous;
};

// Run as a separate process by the round-trip test below.
TEST(RegistryChild, WriteValues) {
  const char* f = std::getenv(kChildEnv);
  if (!f) GTEST_SKIP() << "runs only as the child of RegistryValuesTest.SurvivesAProcessRestart";
  plat::Registry::CurrentUser().UseFile(f);
  ASSERT_TRUE(qeRegCreateKey(kCommon));
  ASSERT_TRUE(qeRegCreateKey(kRecent));
  ASSERT_TRUE(qeRegSetString(kCommon, "Author", "Ada Lovelace"));
  ASSERT_TRUE(qeRegSetString(kRecent, "File1", "/designs/board.qed"));
  ASSERT_TRUE(qeRegSetDword(kRecent, "Option1", 0x8000000));
}

TEST_F(RegistryValuesTest, SurvivesAProcessRestart) {
  // The child inherits the environment as it is at Start. The variable is removed before the first
  // assertion, so a failed start cannot leave it set for later tests.
  setenv(kChildEnv, file.c_str(), 1);
  plat::Process child;
  bool started = child.Start(plat::ExecutablePath(), {"--gtest_filter=RegistryChild.WriteValues"},
                             {"", true});
  unsetenv(kChildEnv);
  ASSERT_TRUE(started);
  ASSERT_EQ(child.Wait(30000), plat::WaitResult::Exited);
  // A gtest program exits nonzero when a test fails, so failed assertions in the child show up
  // here.
  ASSERT_EQ(child.ExitCode(), 0);

  // The child changed the file after UseFile had been called here, so the values must be read
  // afresh.
  plat::Registry::CurrentUser().Reload();
  EXPECT_EQ(std::string(qeRegGetString(kCommon, "Author", "-")), "Ada Lovelace");
  EXPECT_EQ(std::string(qeRegGetString(kRecent, "File1", "-")), "/designs/board.qed");
  EXPECT_EQ(qeRegGetDword(kRecent, "Option1", 0), 0x8000000u);
}

TEST_F(RegistryValuesTest, TextLengthLimits) {
  ASSERT_TRUE(qeRegCreateKey(kCommon));
  // 254 characters is the longest text the setter takes; 255 is refused and leaves the earlier
  // value in place.
  const std::string t254(254, 'a'), t255(255, 'b');
  EXPECT_TRUE(qeRegSetString(kCommon, "Website", t254.c_str()));
  EXPECT_EQ(std::string(qeRegGetString(kCommon, "Website", "-")), t254);
  EXPECT_FALSE(qeRegSetString(kCommon, "Website", t255.c_str()));
  EXPECT_EQ(std::string(qeRegGetString(kCommon, "Website", "-")), t254);  // nothing written

  // A longer text written by another program does not fit the reader.
  std::string long256(256, 'c');
  // Goes straight to the registry, past the setter's length check, and stores 257 bytes with the
  // NUL. The reader answers with the default, not a shortened text.
  ASSERT_TRUE(plat::Registry::CurrentUser().SetValue(kCommon, "Phone Number",
                                                     {plat::RegType::String, long256 + '\0'}));
  EXPECT_EQ(std::string(qeRegGetString(kCommon, "Phone Number", "def")), "def");
}

TEST_F(RegistryValuesTest, MissingKeysTypesAndDefaults) {
  EXPECT_FALSE(qeRegSetDword(kRecent, "Option1", 1));  // key missing
  EXPECT_FALSE(qeRegSetString(kRecent, "File1", "x"));
  EXPECT_TRUE(qeRegCreateKey(kRecent));
  EXPECT_TRUE(qeRegKeyExists(kApp));
  EXPECT_TRUE(qeRegSetDword(kRecent, "Option1", 7));
  EXPECT_TRUE(qeRegSetString(kRecent, "File1", "a.qed"));

  EXPECT_EQ(qeRegGetValueType(kRecent, "Option1"), QE_REG_DWORD);
  EXPECT_EQ(qeRegGetValueType(kRecent, "File1"), QE_REG_SZ);
  EXPECT_EQ(qeRegGetValueType(kRecent, "File2"), -1);
  EXPECT_EQ(qeRegGetValueType("Software\\none", "File1"), -1);
  EXPECT_EQ(std::string(qeRegGetString(kRecent, "Option1", "def")), "def");  // a number
  EXPECT_EQ(std::string(qeRegGetString("Software\\none", "x", "def")), "def");
  // "a.qed" is stored with its NUL, which makes 6 bytes against the 4 of a DWORD.
  EXPECT_EQ(qeRegGetDword(kRecent, "File1", 99), 99u);  // 6 bytes do not fit
  EXPECT_EQ(qeRegGetDword(kRecent, "none", 99), 99u);

  EXPECT_TRUE(qeRegValueExists(kRecent, "File1"));
  EXPECT_TRUE(qeRegDeleteValue(kRecent, "File1"));
  EXPECT_FALSE(qeRegValueExists(kRecent, "File1"));
  EXPECT_FALSE(qeRegDeleteValue(kRecent, "File1"));
}

TEST_F(RegistryValuesTest, PathsBeginningWithSeparatorOrEmptyAreRefused) {
  EXPECT_FALSE(qeRegCreateKey("\\Software\\x"));
  // The leading separator is not quietly dropped: the path without it was not created either.
  EXPECT_FALSE(plat::Registry::CurrentUser().KeyExists("Software\\x"));
  EXPECT_FALSE(qeRegCreateKey(""));
  ASSERT_TRUE(qeRegCreateKey(kCommon));
  qeRegSetString(kCommon, "Author", "A");
  // Key and value both exist here, so the leading separator alone makes this false.
  EXPECT_FALSE(qeRegValueExists("\\Software\\brelmont\\Norvane Editor\\Common", "Author"));
  EXPECT_EQ(std::string(qeRegGetString("\\x", "Author", "def")), "def");
  EXPECT_EQ(qeRegGetDword("", "Author", 5), 5u);
  EXPECT_FALSE(qeRegSetDword("\\x", "a", 1));
  EXPECT_FALSE(qeRegDeleteValue("", "a"));
}

TEST_F(RegistryValuesTest, ValueExistsNeedsOnlyReadAccess) {
  ASSERT_TRUE(qeRegCreateKey("Software\\Vendor\\Tool"));
  ASSERT_TRUE(qeRegSetString("Software\\Vendor\\Tool", "Install", "/opt/tool"));
  // Set after the value is stored, because writes are refused from here on.
  plat::Registry::CurrentUser().SetReadOnly("Software\\Vendor\\Tool", true);
  EXPECT_TRUE(qeRegValueExists("Software\\Vendor\\Tool", "Install"));
  EXPECT_EQ(std::string(qeRegGetString("Software\\Vendor\\Tool", "Install", "-")), "/opt/tool");
  EXPECT_FALSE(qeRegSetString("Software\\Vendor\\Tool", "Install", "/elsewhere"));
  EXPECT_FALSE(qeRegDeleteValue("Software\\Vendor\\Tool", "Install"));
}

TEST_F(RegistryValuesTest, KeyObjectTextIsAlwaysTerminated) {
  const char* key = "Software\\Vendor\\Paths";
  ASSERT_TRUE(qeRegCreateKey(key));
  plat::Registry& reg = plat::Registry::CurrentUser();
  // Written without a NUL, filling the whole buffer, and of another type.
  reg.SetValue(key, "Full", {plat::RegType::Binary, std::string(512, 'x')});
  reg.SetValue(key, "Short", {plat::RegType::String, "abc"});
  reg.SetValue(key, "TooLong", {plat::RegType::String, std::string(600, 'y')});

  qeRegistry r;
  EXPECT_EQ(std::string(r.GetString("Short", "def")), "def");  // not open yet
  EXPECT_FALSE(r.Open("Software\\Vendor\\Missing"));
  ASSERT_TRUE(r.Open(key));
  EXPECT_EQ(std::string(r.GetString("Short", "def")), "abc");
  // The object reads into 512 bytes and keeps one for the NUL, so 512 stored characters come back
  // as 511. The 600-byte text exceeds the buffer and yields the default.
  EXPECT_EQ(std::string(r.GetString("Full", "def")), std::string(511, 'x'));
  EXPECT_EQ(std::string(r.GetString("TooLong", "def")), "def");
  EXPECT_EQ(std::string(r.GetString("None", "def")), "def");
  EXPECT_EQ(std::string(r.GetPath()), key);
}

}  // namespace
