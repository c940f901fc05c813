/*
 * Exercises the registry store against a real file in a private folder made for each test. Most
 * tests change keys through one Registry object and read them through another on the same file,
 * which proves that changes reach the file and not just memory. Others write the file by hand to
 * fix how damaged content is treated.
 */
#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/registry.h"

using namespace qeLibrary::plat;

namespace {

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = MakePrivateFolder(TempFolder(), "registry-test-");
    ASSERT_FALSE(root.empty());
    // Only root exists at this point; a test that writes the file by hand makes the folders below
    // it first.
    file = root + "/cfg/norvane/registry";
  }
  void TearDown() override { RemoveTree(root); }
  // String data carries its terminating NUL inside the bytes, so expected values in the tests
  // append one too.
  static RegValue Text(const std::string& s) { return {RegType::String, s + '\0'}; }
  std::string root, file;
};

TEST_F(RegistryTest, ValuesSurviveInAFreshStore) {
  const std::string common = "Software\\brelmont\\Norvane Editor\\Common";
  const std::string recent = "Software\\brelmont\\Norvane Editor\\Recent File Lists";
  {
    Registry reg(file);
    EXPECT_FALSE(reg.SetValue(common, "Author", Text("A")));  // key missing
    ASSERT_TRUE(reg.CreateKey(common));
    ASSERT_TRUE(reg.CreateKey(recent));
    EXPECT_TRUE(reg.KeyExists("Software\\brelmont"));  // parents exist too
    // The file consists of tab-separated lines, so a tab, a newline and a percent sign in the data
    // test that such bytes survive storage.
    EXPECT_TRUE(reg.SetValue(common, "Author", Text("Ada\tTab\nLine %41")));
    EXPECT_TRUE(reg.SetValue(recent, "File1", Text("/home/a/board.qed")));
    uint32_t n = 0x12345678;
    EXPECT_TRUE(reg.SetValue(recent, "Option1", {RegType::Dword, std::string(reinterpret_cast<char*>(&n), 4)}));
    EXPECT_TRUE(reg.SetValue(common, "", Text("default value")));
  }
  Registry again(file);
  RegValue v;
  ASSERT_TRUE(again.QueryValue(common, "author", v));  // names ignore case
  EXPECT_EQ(v.type, RegType::String);
  EXPECT_EQ(v.data, std::string("Ada\tTab\nLine %41") + '\0');
  ASSERT_TRUE(again.QueryValue("SOFTWARE\\Brelmont\\norvane editor\\recent file lists", "Option1", v));
  EXPECT_EQ(v.type, RegType::Dword);
  ASSERT_EQ(v.data.size(), 4u);
  // The number was copied from memory as it lay, so on a little-endian machine the low byte of
  // 0x12345678 comes first.
  EXPECT_EQ(static_cast<unsigned char>(v.data[0]), 0x78);
  ASSERT_TRUE(again.QueryValue(common, "", v));
  EXPECT_EQ(v.data, std::string("default value") + '\0');
  auto names = again.ValueNames(common);
  EXPECT_EQ(names.size(), 2u);
}

TEST_F(RegistryTest, DeleteValueAndKeyAndReadOnlyKeys) {
  Registry reg(file);
  reg.CreateKey("A\\B\\C");
  reg.SetValue("A\\B", "x", Text("1"));
  EXPECT_TRUE(reg.DeleteValue("A\\B", "X"));
  // The first call already removed the value, matching x by X, so a repeat finds nothing and
  // reports false.
  EXPECT_FALSE(reg.DeleteValue("A\\B", "X"));

  reg.SetReadOnly("A\\B", true);
  EXPECT_TRUE(reg.CanOpen("A\\B", RegAccess::Read));
  EXPECT_FALSE(reg.CanOpen("A\\B", RegAccess::Write));
  EXPECT_FALSE(reg.SetValue("A\\B", "y", Text("2")));
  EXPECT_FALSE(reg.CanOpen("A\\Missing", RegAccess::Read));

  EXPECT_TRUE(reg.DeleteKey("a\\b"));
  EXPECT_FALSE(reg.KeyExists("A\\B\\C"));
  EXPECT_TRUE(reg.KeyExists("A"));
  Registry again(file);
  EXPECT_FALSE(again.KeyExists("A\\B"));
  EXPECT_TRUE(again.KeyExists("A"));
}

TEST_F(RegistryTest, DamagedFileGivesAnEmptyStore) {
  MakeFolder(root + "/cfg/norvane");
  WriteWholeFile(file, "something else\nK\tA\tw\n");
  Registry reg(file);
  EXPECT_FALSE(reg.KeyExists("A"));
  // A key line is followed by its values as name, type number and hex bytes: 4100 is the letter A
  // and its NUL, while ZZ is not hex.
  WriteWholeFile(file, "NORVANE-REGISTRY 1\r\nK\tA\tw\r\nV\tv\t4\tZZ\r\nV\tw\t1\t4100\r\n");
  EXPECT_TRUE(reg.Reload());
  RegValue v;
  EXPECT_FALSE(reg.QueryValue("A", "v", v));  // bad bytes skip the value
  ASSERT_TRUE(reg.QueryValue("A", "w", v));
  EXPECT_EQ(v.data, std::string("A") + '\0');
}

TEST_F(RegistryTest, StoresOnOneFileShareChanges) {
  // Two stores stand for two running programs.
  Registry a(file), b(file);
  ASSERT_TRUE(a.CreateKey("Common"));
  EXPECT_TRUE(b.KeyExists("Common"));
  ASSERT_TRUE(b.SetValue("Common", "Author", Text("B")));
  // Store a must take in b's write before saving its own; saving an older copy would drop Author
  // and leave one name instead of two below.
  ASSERT_TRUE(a.SetValue("Common", "Company Name", Text("A")));  // keeps b's value
  RegValue v;
  EXPECT_TRUE(b.QueryValue("Common", "Company Name", v));
  EXPECT_TRUE(a.QueryValue("Common", "Author", v));
  EXPECT_EQ(Registry(file).ValueNames("Common").size(), 2u);
}

TEST_F(RegistryTest, DefaultFileIsUnderTheConfigurationFolder) {
  setenv("XDG_CONFIG_HOME", (root + "/cfg").c_str(), 1);
  EXPECT_EQ(Registry::DefaultFile(), root + "/cfg/norvane/registry");
  unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
