/*
 * Checks how qeFile takes a path apart into directory, name, extension and base name, and how its
 * setters join the parts again. No test here opens a file; the assertions compare text and, in
 * places, the captured reports. Slashes and backslashes are both separators and are kept as given,
 * but setters that change one part join with a backslash, while the SetPath forms taking several
 * parts join with a slash. Expected paths therefore often mix the two.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "foundation/qeFile.h"
#include "support/msg_capture.h"

using namespace qeLibrary;

namespace {

// Turns a null text into "", since building a std::string from a null pointer is undefined. Null
// and empty results therefore count as equal in these tests.
std::string S(const qeString& s) { return s.GetText() ? s.GetText() : ""; }

}  // namespace

TEST(FilePath, SetPathSplitsIntoDirectoryNameAndExtension) {
  // The last separator of either kind ends the directory, and the last dot after it starts the
  // extension, so "/a.b/c" has none and "archive.tar.gz" has the base "archive.tar". A closing
  // dot, as in "name.", gives an empty extension. The last two rows show share prefixes rewritten
  // to a drive: "/cygdrive/c/" becomes "c:/" and the other becomes "c:\\", each keeping its own
  // separators.
  struct Case {
    const char* path;
    const char* full;  // the path as kept after rewriting
    const char* dir;
    const char* name;
    const char* ext;
    const char* base;
  } cases[] = {
      {"C:/work/board.qed", "C:/work/board.qed", "C:/work", "board.qed", "qed", "board"},
      {"C:\\work\\board.qed", "C:\\work\\board.qed", "C:\\work", "board.qed", "qed", "board"},
      {"C:/work\\sub/a.b", "C:/work\\sub/a.b", "C:/work\\sub", "a.b", "b", "a"},
      {"C:\\work/sub\\a.b", "C:\\work/sub\\a.b", "C:\\work/sub", "a.b", "b", "a"},
      {"/tmp/archive.tar.gz", "/tmp/archive.tar.gz", "/tmp", "archive.tar.gz", "gz", "archive.tar"},
      {"/tmp/name.", "/tmp/name.", "/tmp", "name.", "", "name"},
      {"/tmp/Makefile", "/tmp/Makefile", "/tmp", "Makefile", "", "Makefile"},
      {"/a.b/c", "/a.b/c", "/a.b", "c", "", "c"},
      {"/cygdrive/c/work/a.txt", "c:/work/a.txt", "c:/work", "a.txt", "txt", "a"},
      {"\\vboxsrv\\c_drive\\work\\a.txt", "c:\\work\\a.txt", "c:\\work", "a.txt", "txt", "a"},
  };
  for (const Case& c : cases) {
    qeFile f(c.path);
    EXPECT_EQ(S(f.GetPath()), c.full) << c.path;
    EXPECT_EQ(S(f.GetDirectory()), c.dir) << c.path;
    EXPECT_EQ(S(f.GetFileName()), c.name) << c.path;
    EXPECT_EQ(S(f.GetExtension()), c.ext) << c.path;
    EXPECT_EQ(S(f.GetBaseName()), c.base) << c.path;
  }
}

TEST(FilePath, PathWithoutSeparatorKeepsTheDirectoryAndIsLogged) {
  qeFile f("C:/work/old.txt");
  // Starts after the constructor, so the count of one below covers SetPath alone.
  qeTest::MsgCapture capture;
  f.SetPath("board");
  EXPECT_EQ(S(f.GetFileName()), "board");
  EXPECT_EQ(S(f.GetExtension()), "");
  EXPECT_EQ(S(f.GetDirectory()), "C:/work");
  ASSERT_EQ(capture.count(), 1u);
  EXPECT_EQ(capture.reports()[0].message, "No File Path board");
  EXPECT_EQ(capture.reports()[0].level, QE_LEVEL_DEBUG);
}

TEST(FilePath, TrailingSeparatorGivesAnEmptyNameAndTheIndexReport) {
  qeTest::MsgCapture capture;
  qeFile f("C:/work/");
  EXPECT_EQ(S(f.GetDirectory()), "C:/work");
  EXPECT_EQ(S(f.GetFileName()), "");
  EXPECT_EQ(S(f.GetExtension()), "");
  // Nothing stands to the right of the last separator, so taking the name from there is reported
  // by the string class, and the name comes out empty.
  EXPECT_TRUE(capture.Contains("qeString::GetSubstRight"));
}

TEST(FilePath, BuildingPathsFromParts) {
  // Each row builds a file from start, applies change and compares the result. Changing only the
  // extension of "/in/a.log" also rewrites the join, giving "/in\\a.txt", and an empty extension
  // still leaves the dot. SetPath adds no second slash after "/out/", but after a closing
  // backslash it does add one.
  struct Case {
    const char* start;
    std::function<void(qeFile&)> change;
    const char* path;
    const char* name;
  } cases[] = {
      {"/in/a.txt", [](qeFile& f) { f.SetDirectory("C:/out"); }, "C:/out\\a.txt", "a.txt"},
      {"/in/a.log", [](qeFile& f) { f.SetExtension("txt"); }, "/in\\a.txt", "a.txt"},
      {"/in/a.log", [](qeFile& f) { f.SetExtension(""); }, "/in\\a.", "a."},
      {"/in/a.log", [](qeFile& f) { f.SetFileName("b.tar.gz"); }, "/in\\b.tar.gz", "b.tar.gz"},
      {"/in/a.log", [](qeFile& f) { f.SetPath(qeString("/out"), "c.txt"); }, "/out/c.txt", "c.txt"},
      {"/in/a.log", [](qeFile& f) { f.SetPath(qeString("/out/"), "c.txt"); }, "/out/c.txt", "c.txt"},
      {"/in/a.log", [](qeFile& f) { f.SetPath(qeString("C:\\out\\"), "c"); }, "C:\\out\\/c", "c"},
      // A name without directory stays relative.
      {"/in/a.log", [](qeFile& f) { f.SetPath(qeString(""), "c.txt"); }, "c.txt", "c.txt"},
      {"/in/a.log", [](qeFile& f) { f.SetPath(qeString("/o"), qeString("d"), "qed"); }, "/o/d.qed", "d.qed"},
      {"C:/a/b.txt", [](qeFile& f) { f.UseBackslashes(); }, "C:\\a\\b.txt", "b.txt"},
      {"C:\\a\\b.txt", [](qeFile& f) { f.UseSlashes(); }, "C:/a/b.txt", "b.txt"},
  };
  for (const Case& c : cases) {
    qeTest::MsgCapture quiet;
    qeFile f(c.start);
    c.change(f);
    EXPECT_EQ(S(f.GetPath()), c.path) << c.start << " -> " << c.path;
    EXPECT_EQ(S(f.GetFileName()), c.name) << c.start << " -> " << c.path;
  }
  qeFile noName("/in/x");
  noName.SetFileName("");
  noName.SetDirectory("C:/out");
  // With no name, the path is the bare directory without a closing separator.
  EXPECT_EQ(S(noName.GetPath()), "C:/out");
}

TEST(FilePath, ChangeDirAddsAndRemovesComponents) {
  qeFile f("C:\\a\\b\\file.txt");
  // Going down returns null, while ".." returns the component it removed. The directory is
  // rewritten with slashes, yet the name is still joined with a backslash.
  EXPECT_EQ(f.ChangeDir("c"), nullptr);
  EXPECT_EQ(S(f.GetDirectory()), "C:/a/b/c");
  EXPECT_EQ(S(f.GetPath()), "C:/a/b/c\\file.txt");
  EXPECT_STREQ(f.ChangeDir(".."), "c");
  EXPECT_STREQ(f.ChangeDir(".."), "b");
  EXPECT_EQ(S(f.GetDirectory()), "C:/a");
  EXPECT_STREQ(f.ChangeDir(".."), "a");
  EXPECT_EQ(S(f.GetDirectory()), "C:");
  // Only the drive is left, so there is nothing to remove: the result is null and the directory
  // stays.
  EXPECT_EQ(f.ChangeDir(".."), nullptr);
  EXPECT_EQ(S(f.GetDirectory()), "C:");
}

TEST(FilePath, TimestampedNameCarriesTheLocalTime) {
  qeFile f("/out/report.txt");
  f.MakeTimestampedName();
  // regex_match must cover the whole name: the old base, an underscore, twelve digits and the old
  // extension.
  EXPECT_TRUE(std::regex_match(S(f.GetFileName()), std::regex("report_[0-9]{12}\\.txt")))
      << S(f.GetFileName());
  EXPECT_EQ(S(f.GetExtension()), "txt");
  qeFile bare("/out/report");
  bare.MakeTimestampedName();
  // Without an extension the name still ends in a dot.
  EXPECT_TRUE(std::regex_match(S(bare.GetFileName()), std::regex("report_[0-9]{12}\\.")));
}

TEST(FilePath, CopiesTakeThePathButNeverTheStream) {
  qeFile a("/in/a.txt");
  a.SetMode(QE_FILE_WRITE);
  qeFile b(a);
  EXPECT_EQ(S(b.GetPath()), "/in/a.txt");
  // The mode is copied along with the path.
  EXPECT_EQ(b.GetMode(), QE_FILE_WRITE);
  EXPECT_FALSE(b.IsOpen());
  EXPECT_EQ(qeFile().GetMode(), QE_FILE_DEFAULT_MODE);
  EXPECT_EQ(qeFile::GetModeText(0x212), "ab");
  EXPECT_EQ(qeFile::GetModeText(0x1104), "r");
  // No letter for reading, writing or appending comes out for this value, only the b.
  EXPECT_EQ(qeFile::GetModeText(0x203), "b");
}
