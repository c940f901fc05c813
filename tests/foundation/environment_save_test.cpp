// Writing back what the options and display dialogs edit: a fresh settings
// object reads every edited value again, every other line of the file stays,
// values outside a list's range go back unchanged, and a file that cannot
// be written stays as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "file_temp_dir.h"
#include "foundation/qeEnvironmentINI.h"
#include "foundation/qeFileINI.h"

using namespace qeLibrary;
using Env = qeEnvironmentINI;

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteAll(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// A file another version wrote: a comment, a section this program does not
// know, the placement, an old grid list of three entries and CR LF ends.
const char* const kOldFile =
    "; user settings\r\n"
    "[Windows Placement]\r\n"
    "Normal Position=(10,20,810,620)\r\n"
    "Show=Normal\r\n"
    "\r\n"
    "[PLUGIN]\r\n"
    "Path=C:\\tools\\x.dll\r\n"
    "\r\n"
    "[GENERAL]\r\n"
    "CURSORSTYLE=9\r\n"
    "CROSSPROBEAFTERIMPORT=1\r\n"
    "\r\n"
    "[HOTKEY_PCB]\r\n"
    "MCLICK=-1\r\n"
    "\r\n"
    "[GRID_SCH]\r\n"
    "SNAPTOGRID=1\r\n"
    "ROUTING_GRID0=1:1\r\n"
    "ROUTING_GRID1=2:2\r\n"
    "ROUTING_GRID2=5:5\r\n";

class EnvironmentSave : public ::testing::Test {
 protected:
  void SetUp() override {
    path = dir / "norvane.ini";
    WriteAll(path, kOldFile);
    env.SetPath(path.c_str());
    env.Load();
  }
  Env Fresh() const {
    Env fresh;
    fresh.SetPath(path.c_str());
    fresh.Load();
    return fresh;
  }
  qeTest::TempDir dir;
  std::string path;
  Env env;
};

TEST_F(EnvironmentSave, AFreshObjectReadsEveryEditedValueAndTheOtherLinesStay) {
  env.m_doNotShowStartPage = true;
  env.m_autoSelect = false;
  env.m_snapDirection = 0;
  env.m_designUnit = 2;
  env.m_doNotAgainSnapshot = true;
  env.m_autoSetHotkey = false;
  env.m_tipAtStartup = true;
  env.m_crossProbeFlags = 0x3;
  env.ApplyPreset(3, Env::KIND_SCH);
  env.SetKeyValue(Env::RDRAG, Env::KIND_GRB, 2);
  env.SetGridStyle(Env::KIND_PCB, 1);
  env.SetGridInterval(Env::KIND_PCB, 7);
  env.SetSnapToGrid(false, Env::KIND_GRB);
  env.AddGrid(Env::KIND_PCB, 0.25, 0.5);
  ASSERT_TRUE(env.SaveEditedSettings());

  const Env fresh = Fresh();
  EXPECT_TRUE(fresh.m_doNotShowStartPage);
  EXPECT_FALSE(fresh.m_autoSelect);
  EXPECT_EQ(fresh.m_snapDirection, 0);
  EXPECT_EQ(fresh.m_designUnit, 2);
  EXPECT_TRUE(fresh.m_doNotAgainSnapshot);
  EXPECT_FALSE(fresh.m_autoSetHotkey);
  EXPECT_TRUE(fresh.m_tipAtStartup);
  EXPECT_EQ(fresh.m_crossProbeFlags, 0u);  // run time only
  for (int kind = 0; kind < Env::KIND_COUNT; ++kind)
    for (int key = 0; key < Env::KEY_COUNT; ++key)
      EXPECT_EQ(fresh.GetKeyValue(key, kind), env.GetKeyValue(key, kind)) << kind << " " << Env::GetKeyName(key);
  EXPECT_EQ(fresh.GetCadStyle(Env::KIND_SCH), 3);
  EXPECT_EQ(fresh.GetKeyValue(Env::RDRAG, Env::KIND_GRB), 2);
  EXPECT_EQ(fresh.GetGridStyle(Env::KIND_PCB), 1);
  EXPECT_EQ(fresh.GetGridInterval(Env::KIND_PCB), 7);
  EXPECT_FALSE(fresh.GetSnapToGrid(Env::KIND_GRB));
  ASSERT_EQ(fresh.GetGridCount(Env::KIND_PCB), 2);
  EXPECT_EQ(fresh.GetGridText(Env::KIND_PCB, 0), "0.25:0.5");
  EXPECT_EQ(fresh.GetGridText(Env::KIND_PCB, 1), "0.1:0.1");
  EXPECT_EQ(fresh.GetGridCount(Env::KIND_SCH), 3);

  const std::string text = ReadAll(path);
  for (const char* kept : {"; user settings\r\n", "Normal Position=(10,20,810,620)\r\n", "[PLUGIN]\r\nPath=C:\\tools\\x.dll\r\n",
                           "CROSSPROBEAFTERIMPORT=1\r\n"})
    EXPECT_NE(text.find(kept), std::string::npos) << kept;
  EXPECT_EQ(text.find('\n', 0), text.find("\r\n", 0) + 1) << "the file keeps its CR LF ends";
  EXPECT_EQ(text.find("CROSSPROBE="), std::string::npos);
  EXPECT_EQ(text.find("CROSSPROBEFLAGS"), std::string::npos);
}

TEST_F(EnvironmentSave, ValuesOutsideTheirListsGoBackUnchanged) {
  ASSERT_EQ(env.m_cursorStyle, 9);
  ASSERT_EQ(env.GetKeyValue(Env::MCLICK, Env::KIND_PCB), -1);
  ASSERT_TRUE(env.SaveEditedSettings());
  const Env fresh = Fresh();
  EXPECT_EQ(fresh.m_cursorStyle, 9);
  EXPECT_EQ(fresh.GetKeyValue(Env::MCLICK, Env::KIND_PCB), -1);
  EXPECT_EQ(qeGetProfileString(path.c_str(), "GENERAL", "CURSORSTYLE"), "9");
}

TEST_F(EnvironmentSave, AShorterGridListRemovesTheEntriesItNoLongerHas) {
  // The schematic list of three, cut to one by a fresh object.
  Env one;
  one.SetPath(path.c_str());
  ASSERT_EQ(one.GetGridCount(Env::KIND_SCH), 1);
  ASSERT_TRUE(one.SaveEditedSettings());
  EXPECT_EQ(qeGetProfileString(path.c_str(), "GRID_SCH", "ROUTING_GRID1", "none"), "none");
  EXPECT_EQ(Fresh().GetGridCount(Env::KIND_SCH), 1);
}

TEST_F(EnvironmentSave, AFileThatCannotBeWrittenStaysAsItWas) {
  env.m_snapDirection = 1;
  // Read-only by its permission bits (also for a user the system lets
  // write anything).
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  EXPECT_FALSE(env.SaveEditedSettings());
  EXPECT_EQ(ReadAll(path), kOldFile);
  ASSERT_EQ(chmod(path.c_str(), 0644), 0);
  // A folder where the file should be.
  Env lost;
  lost.SetPath((dir / "folder.ini").c_str());
  std::filesystem::create_directory(dir / "folder.ini");
  EXPECT_FALSE(lost.SaveEditedSettings());
  EXPECT_TRUE(std::filesystem::is_directory(dir / "folder.ini"));
  // The values stay in the object for the rest of the run.
  EXPECT_EQ(env.m_snapDirection, 1);
}

TEST_F(EnvironmentSave, ABatchIsOneRewriteThatCreatesSectionsAndRemovesKeys) {
  const std::string fresh = dir / "new.ini";
  ASSERT_TRUE(qeWriteProfileStrings(fresh.c_str(), {{"A", "x", "1"}, {"B", "y", "2"}, {"A", "z", "3"}, {"A", "x", std::nullopt}}));
  EXPECT_EQ(ReadAll(fresh), "[A]\nz=3\n\n[B]\ny=2\n");
  // Removing keys that are not there changes nothing and succeeds.
  ASSERT_EQ(chmod(fresh.c_str(), 0444), 0);
  EXPECT_TRUE(qeWriteProfileStrings(fresh.c_str(), {{"A", "missing", std::nullopt}}));
  EXPECT_FALSE(qeWriteProfileStrings(fresh.c_str(), {{"A", "z", "4"}}));
  EXPECT_FALSE(qeWriteProfileString(fresh.c_str(), "A", "z", "4"));
}

}  // namespace
