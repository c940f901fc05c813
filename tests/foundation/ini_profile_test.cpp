/*
 * Checks reading and writing of INI files through the free profile functions and through
 * qeFileINI, which are mixed on the same file. Reads are compared by value, and written files byte
 * for byte, because a write must change its own line and leave the rest alone. Section and key
 * names match without regard to case, and a default value stands in for what is not found.
 */
#include <gtest/gtest.h>

#include <string>

#include "file_temp_dir.h"
#include "foundation/qeFileINI.h"
#include "support/msg_capture.h"

using namespace qeLibrary;

namespace {

std::string Get(const std::string& path, const char* section, const char* key) {
  return qeGetProfileString(path.c_str(), section, key, "<none>").GetText();
}

}  // namespace

TEST(IniFile, ReadsFollowTheProfileRules) {
  qeTest::TempDir dir;
  const std::string path = dir / "rules.ini";
  // Quotes keep the blanks inside them, which would otherwise be trimmed as they are for Name.
  // Only the first equals sign divides a line, so Equals reads as "a=b".
  qeTest::WriteFile(path,
                    "; comment line\r\n"
                    "[General]\r\n"
                    "  Name  =  spaced value  \r\n"
                    ";Hidden=1\r\n"
                    "name=second\r\n"
                    "Quoted=\"  inner  \"\r\n"
                    "Empty=\r\n"
                    "Equals=a=b\r\n"
                    "[ general ]\r\n"
                    "Other=from the second section\r\n"
                    "[Numbers]\r\n"
                    "Neg=-5\r\n"
                    "Junk=12abc\r\n");
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {
      {"GENERAL", "NAME", "spaced value"},  // case-insensitive, blanks trimmed, first key wins
      {"general", "Hidden", "<none>"},      // a comment is no key
      {"General", "quoted", "  inner  "},
      {"General", "Empty", ""},
      {"General", "Equals", "a=b"},
      {"General", "Other", "<none>"},       // only the first section of a name is read
      {"Missing", "Name", "<none>"},
      {"Numbers", "Neg", "-5"},
  };
  for (const Case& c : cases) EXPECT_EQ(Get(path, c.section, c.key), c.value) << c.key;
  EXPECT_EQ(qeGetProfileInt(path.c_str(), "numbers", "neg", 7), -5);
  // Conversion stops at the first character that is no digit, so "12abc" gives 12. The default 7
  // is for a key that is not found, not for a value that is partly a number.
  EXPECT_EQ(qeGetProfileInt(path.c_str(), "numbers", "junk", 7), 12);
  EXPECT_EQ(qeGetProfileInt(path.c_str(), "numbers", "absent", 7), 7);
  // A file that does not exist reads like one without the key.
  EXPECT_EQ(Get(dir / "no_such.ini", "General", "Name"), "<none>");
}

TEST(IniFile, WritesCreateTheFileAndRoundTrip) {
  qeTest::TempDir dir;
  qeFileINI ini((dir / "settings.ini").c_str());
  EXPECT_FALSE(ini.Exists());
  EXPECT_TRUE(ini.WriteBool("TIPOFTHEDAY", "TIPOFTHEDAY_STARTUP", false));
  EXPECT_TRUE(ini.Exists());
  // A section not yet in the file goes to its end, after a blank line. The next write still lands
  // in the first section, ahead of this one.
  EXPECT_TRUE(ini.WriteInt("GRID_PCB", "X", -5));
  EXPECT_TRUE(ini.WriteInt("tipoftheday", "Count", 3));  // same section, other case
  EXPECT_TRUE(ini.WriteBool("TipOfTheDay", "tipoftheday_startup", true));  // replaces
  EXPECT_TRUE(qeWriteProfileString(ini.GetPath().GetText(), "GENERAL", "Path", "C:\\a b\\c"));
  // A new file gets plain LF ends, booleans are stored as 1 or 0, and backslashes are written
  // without escaping.
  EXPECT_EQ(qeTest::ReadFile(dir / "settings.ini"),
            "[TIPOFTHEDAY]\n"
            "tipoftheday_startup=1\n"  // the line takes the name as last written
            "Count=3\n"
            "\n"
            "[GRID_PCB]\n"
            "X=-5\n"
            "\n"
            "[GENERAL]\n"
            "Path=C:\\a b\\c\n");
  EXPECT_EQ(std::string(ini.GetString("grid_pcb", "x").GetText()), "-5");
  EXPECT_TRUE(ini.GetBool("TIPOFTHEDAY", "TIPOFTHEDAY_STARTUP"));
  EXPECT_EQ(std::string(ini.GetString("GENERAL", "PATH").GetText()), "C:\\a b\\c");
}

TEST(IniFile, WritesKeepOtherLinesAndTheFilesLineEnds) {
  qeTest::TempDir dir;
  const std::string path = dir / "keep.ini";
  qeTest::WriteFile(path, "; settings\r\n[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n");
  // The new line goes before the blank line that divides A from B, and takes the CR LF ends the
  // file already has.
  EXPECT_TRUE(qeWriteProfileString(path.c_str(), "a", "z", "3"));   // after the last key of A
  EXPECT_TRUE(qeWriteProfileString(path.c_str(), "B", "Y", "22"));  // replaced in place
  EXPECT_EQ(qeTest::ReadFile(path), "; settings\r\n[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\nY=22\r\n");
  EXPECT_TRUE(qeWriteProfileString(path.c_str(), "A", "x", nullptr));  // removes the key
  // A null value removes one key; a null key removes the section with its header. The blank line
  // before [B] belongs to A and stays.
  EXPECT_TRUE(qeWriteProfileString(path.c_str(), "B", nullptr, nullptr));  // the section
  EXPECT_EQ(qeTest::ReadFile(path), "; settings\r\n[A]\r\nz=3\r\n\r\n");
}

TEST(IniFile, BooleanValues) {
  qeTest::TempDir dir;
  const std::string path = dir / "bool.ini";
  qeTest::WriteFile(path, "[S]\nyes=yes\nYES2=Yes\nt=T\nzero=0\nno=No\ntwo=2\n");
  qeFileINI ini(path.c_str());
  qeTest::MsgCapture capture;
  EXPECT_TRUE(ini.GetBool("S", "yes"));
  EXPECT_TRUE(ini.GetBool("S", "yes2"));
  EXPECT_TRUE(ini.GetBool("S", "t"));
  EXPECT_FALSE(ini.GetBool("S", "zero"));
  EXPECT_FALSE(ini.GetBool("S", "no"));
  EXPECT_FALSE(ini.GetBool("S", "absent"));
  // Nothing has been reported so far, not even for the absent key, so the single report below
  // comes from the value 2 alone.
  EXPECT_EQ(capture.count(), 0u);
  // A value that is neither a yes nor a no form reads as false and gives a warning.
  EXPECT_FALSE(ini.GetBool("S", "two"));
  ASSERT_EQ(capture.count(), 1u);
  EXPECT_EQ(capture.reports()[0].message, "Not Bool Value 2");
  EXPECT_EQ(capture.reports()[0].level, QE_LEVEL_WARNING);
}

TEST(IniFile, FailedWriteIsReported) {
  qeTest::TempDir dir;
  qeFileINI ini((dir / "no/such/folder/x.ini").c_str());
  // A write creates a missing file but not its missing parent folders, so the call returns false.
  EXPECT_FALSE(ini.WriteInt("A", "b", 1));
  EXPECT_FALSE(ini.Exists());
}
