// Saved and copied browser lists: tab-delimited report text with CR LF
// between lines and no final break, cells that cannot break the file or
// run as spreadsheet formulas, a write that never damages an existing file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "browser_fixture.h"
#include "platform/clipboard.h"
#include "platform/files.h"
#include "support/msg_capture.h"

namespace qeTest {
namespace {

using plat::ui::GridCell;

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The page's grid filled by hand: the list the golden file holds.
void FillList(qeCBCGPGridCtrl& grid) {
  grid.RemoveColumns();
  for (const char* title : {"Ref.Des", "Value", "Pins", "Layer"}) grid.AddColumn(title, 50);
  const struct {
    const char* refDes;
    const char* value;
    const char* pins;
    int64_t layer;
  } rows[] = {
      {"R\t1", "=HYPERLINK(\"http://x\")", "2", 1},  // a tab; a formula with quotes
      {"+3V3", "-12V", "-5", 4},                     // names that stay as they are
      {"C\"2", "@SUM(A1)", "3", 0},                  // a quote; a formula
      {"U1", "+1|2", "8", -3},
  };
  for (const auto& r : rows) {
    const int32_t row = grid.AddRow();
    grid.SetCell(row, 0, GridCell::Text(r.refDes));
    grid.SetCell(row, 1, GridCell::Text(r.value));
    grid.SetCell(row, 2, GridCell::Text(r.pins));
    grid.SetCell(row, 3, GridCell::Integer(r.layer));
  }
}

TEST(BrowserReportText, CellRules) {
  struct Case {
    const char* text;
    const char* written;
  };
  const Case cases[] = {
      {"R1", "R1"},
      {"+3V3", "+3V3"},
      {"-12V", "-12V"},
      {"=A1", "=A1"},  // no call, pipe or bang: not a formula we guard
      {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
      {"+cmd|' /C calc'!A0", "'+cmd|' /C calc'!A0"},
      {"-2+3!", "'-2+3!"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"a\tb", "\"a\tb\""},
      {"line\r\nnext", "\"line\r\nnext\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(qeCBCGPGridCtrl::ReportCellText(GridCell::Text(c.text)), c.written) << c.text;
  // Numbers the program prints are never changed.
  EXPECT_EQ(qeCBCGPGridCtrl::ReportCellText(GridCell::Integer(-5)), "-5");
}

TEST_F(BrowserTest, SavedListMatchesTheGoldenFile) {
  qeCBCGPGridCtrl& grid = *Parts().GetGrid();
  FillList(grid);
  const std::string folder = (std::filesystem::temp_directory_path() / "norvane_browser_export").string();
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/parts.txt";
  ASSERT_TRUE(Parts().WriteList(path));
  const std::string golden = ReadBytes(std::string(NORVANE_TEST_DATA) + "/browser_parts_list.txt");
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(ReadBytes(path), golden);
  // Nothing is left beside the file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
  std::filesystem::remove_all(folder);
}

TEST_F(BrowserTest, TwoRowsGiveThreeLinesWithoutAFinalBreak) {
  qeCBCGPGridCtrl& grid = *Parts().GetGrid();
  FillList(grid);
  grid.DeleteRow(grid.DisplayRows()[3]);
  grid.DeleteRow(grid.DisplayRows()[2]);
  EXPECT_EQ(Parts().ListText(), "Ref.Des\tValue\tPins\tLayer\r\n\"R\t1\"\t\"'=HYPERLINK(\"\"http://x\"\")\"\t2\t1\r\n"
                                "+3V3\t-12V\t-5\t4");
}

TEST_F(BrowserTest, UnwritableListIsReportedAndTheOldFileKept) {
  const std::string folder = (std::filesystem::temp_directory_path() / "norvane_browser_keep").string();
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder + "/taken.txt");
  { std::ofstream(folder + "/taken.txt/inside", std::ios::binary) << "kept"; }
  { std::ofstream(folder + "/old.txt", std::ios::binary) << "old list"; }
  FillList(*Parts().GetGrid());
  MsgCapture capture;
  // A folder stands where the list would go: reported, the folder as it was.
  EXPECT_FALSE(Parts().WriteList(folder + "/taken.txt"));
  EXPECT_TRUE(capture.Contains("Writing " + folder + "/taken.txt failed."));
  EXPECT_EQ(ReadBytes(folder + "/taken.txt/inside"), "kept");
  EXPECT_FALSE(Parts().WriteList(""));
  // A folder that takes no new file: the old list stays whole (the list is
  // written beside it first). Root writes anywhere, so only others see it.
  if (::geteuid() != 0) {
    std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const bool written = Parts().WriteList(folder + "/old.txt");
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    EXPECT_FALSE(written);
    EXPECT_EQ(ReadBytes(folder + "/old.txt"), "old list");
  }
  std::filesystem::remove_all(folder);
}

TEST_F(BrowserTest, SaveAsksForAFileInTheDocumentsFolder) {
  const std::string folder = (std::filesystem::temp_directory_path() / "norvane_browser_docs").string();
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  ::setenv("XDG_DOCUMENTS_DIR", folder.c_str(), 1);
  EXPECT_EQ(plat::DocumentsFolder(), folder);
  FillList(*Parts().GetGrid());
  plat::ui::ScriptAnswer(plat::ui::ModalKind::File, plat::ui::kIdOk, folder + "/list");
  Parts().SaveList();
  ::unsetenv("XDG_DOCUMENTS_DIR");
  EXPECT_TRUE(std::filesystem::exists(folder + "/list.txt"));
  ASSERT_EQ(host->saved.size(), 1u);
  EXPECT_EQ(host->saved[0], "Complete save file.\n" + folder + "/list.txt");
  std::filesystem::remove_all(folder);
}

TEST_F(BrowserTest, CopyTakesOneBlockOrEverything) {
  qeCBCGPGridCtrl& grid = *Parts().GetGrid();
  FillList(grid);
  plat::Clipboard& clip = plat::Clipboard::Instance();
  clip.Reset();
  // Two separate blocks: nothing is copied.
  grid.SetCurrent(grid.DisplayRows()[0], 0);
  grid.AddSelectionRange({0, 0, 3, 0});
  grid.AddSelectionRange({0, 2, 3, 2});
  const uint64_t before = clip.Sequence();
  Parts().CopyRows();
  EXPECT_EQ(clip.Sequence(), before);
  // One block: its rows.
  grid.ClearSelection();
  grid.SetCurrent(grid.DisplayRows()[1], 0);
  grid.AddSelectionRange({0, 1, 3, 1});
  Parts().CopyRows();
  std::string text;
  ASSERT_TRUE(clip.GetData(plat::kClipText, text));
  EXPECT_EQ(std::string(text.c_str()), "+3V3\t-12V\t-5\t4");
  // None: every row, each cell made safe as in a saved list.
  grid.ClearSelection();
  Parts().CopyRows();
  ASSERT_TRUE(clip.GetData(plat::kClipText, text));
  EXPECT_NE(std::string(text.c_str()).find("\"'=HYPERLINK("), std::string::npos);
  EXPECT_NE(std::string(text.c_str()).find("U1\t'+1|2\t8\t-3"), std::string::npos);
  clip.Reset();
}

}  // namespace
}  // namespace qeTest
