/*
 * Exercises the settings object: action codes per key and kind, grid lists, the INI file they are
 * loaded from and the binary record that carries them. Preset expectations come from a table which
 * ExpectedPreset adjusts for particular pairs of style and kind. File tests go through a fixture
 * that writes a text into a temporary directory and loads it by path. Record tests serialise an
 * object filled with distinct values, read it back and compare bytes. One table of unusable grid
 * steps drives the typed, the stored and the carried path alike.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "file_temp_dir.h"
#include "foundation/qeArchive.h"
#include "foundation/qeEnvironmentINI.h"
#include "foundation/qeFileINI.h"
#include "support/msg_capture.h"
#include "platform/window.h"

using namespace qeLibrary;
using Env = qeEnvironmentINI;

namespace {

// ---- Presets ------------------------------------------------------------------

// One row per key, one column per style with a full preset: 0, 1, 2, 3, 5, 7.
constexpr int kPresetStyles[] = {0, 1, 2, 3, 5, 7};
// The row index is the key number, but the column is a position in kPresetStyles and not the style
// itself: style 5 is read from column 4 and style 7 from column 5. A new column therefore needs
// its style added at the same position there.
constexpr int32_t kPresetRows[Env::ACTION_COUNT][6] = {
    {4, 2, 3, 2, 2, 0},       {3, 1, 3, 4, 3, 0},      {1, 1, 1, 1, 1, 1},   {2, 2, 1, 1, 1, 1},
    {1, 1, 1, 3, 3, 3},       {2, 2, 2, 3, 3, 3},      {1, 1, 1, 1, 1, 1},   {2, 2, 2, 2, 2, 2},
    {1, 1, 1, 3, 3, 3},       {2, 2, 2, 3, 3, 3},      {8, 8, 8, 6, 8, 0},   {10, 10, 10, 8, 10, 0},
    {3, 3, 3, 3, 3, 0},       {9, 9, 9, 7, 9, 0},      {11, 11, 11, 9, 11, 0}, {2, 2, 2, 2, 2, 0},
    {1, 1, 1, 1, 1, 0},       {0, 0, 0, 0, 0, 0},      {4, 4, 4, 4, 4, 0},   {0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0},       {5, 5, 5, 5, 5, 0},
};
// Planted in the keys before a preset is applied. No table entry equals 99, so a key that still
// holds it afterwards was not written.
constexpr int32_t kUntouched = 99;

// The action codes a style gives a kind, or kUntouched where it keeps them.
std::vector<int32_t> ExpectedPreset(int style, int kind) {
  // Stays -1 for a style without a column, such as 4 or 9, and the whole expectation is then
  // kUntouched.
  int column = -1;
  int source = style;
  // Style 6 borrows the column of style 3 for SCH and GRB. For PCB the source -1 matches no
  // column, so the preset is expected to change no action there.
  if (style == 6) source = kind == Env::KIND_PCB ? -1 : 3;
  for (int i = 0; i < 6; ++i)
    if (kPresetStyles[i] == source) column = i;
  std::vector<int32_t> values(Env::ACTION_COUNT, kUntouched);
  if (column < 0) return values;
  for (int key = 0; key < Env::ACTION_COUNT; ++key) values[key] = kPresetRows[key][column];
  // The two exceptions for SCH come after the column has been copied, which would otherwise
  // overwrite them.
  if (style == 1 && kind == Env::KIND_SCH) values[Env::RDRAG] = 0;
  if (style == 6 && kind == Env::KIND_SCH) values[Env::MDRAG] = 3;
  return values;
}

class PresetMatrix : public ::testing::TestWithParam<std::tuple<int, int>> {};

// Fills all kinds with 99, applies one preset to one kind and then looks at both sides: the chosen
// kind must match the table, the others must still hold 99.
TEST_P(PresetMatrix, SetsTheKindsActionsAndStyle) {
  const auto [style, kind] = GetParam();
  Env env;
  for (int k = 0; k < Env::KIND_COUNT; ++k)
    for (int key = 0; key < Env::KEY_COUNT; ++key) env.SetKeyValue(key, k, kUntouched);
  env.ApplyPreset(style, kind);
  const std::vector<int32_t> expected = ExpectedPreset(style, kind);
  for (int key = 0; key < Env::ACTION_COUNT; ++key)
    EXPECT_EQ(env.GetKeyValue(key, kind), expected[key]) << Env::GetKeyName(key);
  // The style is stored even when no action changes: style 9 leaves the actions at 99, yet
  // GetCadStyle must answer 9.
  EXPECT_EQ(env.GetCadStyle(kind), style);
  // The other kinds are never touched.
  for (int other = 0; other < Env::KIND_COUNT; ++other) {
    if (other == kind) continue;
    for (int key = 0; key < Env::KEY_COUNT; ++key) EXPECT_EQ(env.GetKeyValue(key, other), kUntouched);
  }
}

// Builds the readable suffix of a case, such as style6_SCH for the pair (6, KIND_SCH). The kind
// indexes the names, so their order must follow the constants. gtest accepts only letters, digits
// and underscores here and needs the names to be unique.
std::string PresetCaseName(const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
  static const char* const kinds[] = {"PCB", "SCH", "GRB"};
  return "style" + std::to_string(std::get<0>(info.param)) + "_" + kinds[std::get<1>(info.param)];
}

// Nine styles times three kinds give 27 cases. Styles 4 and 9 are included to cover numbers that
// have no preset.
INSTANTIATE_TEST_SUITE_P(StylesByKind, PresetMatrix,
                         ::testing::Combine(::testing::Values(0, 1, 2, 3, 4, 5, 6, 7, 9),
                                            ::testing::Values(Env::KIND_PCB, Env::KIND_SCH,
                                                              Env::KIND_GRB)),
                         PresetCaseName);

// A constructed object is complete before any Load. Click action 2 and 11 for page down with Ctrl
// are the style 5 values of the preset table, the same for each kind, whereas the grid interval
// differs: 5 for PCB and 1 for SCH.
TEST(EnvironmentDefaults, StylePresetFiveAndGridsEverywhere) {
  Env env;
  for (int kind = 0; kind < Env::KIND_COUNT; ++kind) {
    EXPECT_EQ(env.GetCadStyle(kind), 5);
    EXPECT_EQ(env.GetMouseClickAction(kind), 2);
    EXPECT_EQ(env.GetPageDownCtrlAction(kind), 11);
    EXPECT_EQ(env.GetGridCount(kind), 1);
    EXPECT_STREQ(env.GetGridText(kind, 0), "0.1:0.1");
    EXPECT_TRUE(env.GetSnapToGrid(kind));
  }
  EXPECT_EQ(env.GetGridInterval(Env::KIND_PCB), 5);
  EXPECT_EQ(env.GetGridInterval(Env::KIND_SCH), 1);
  EXPECT_EQ(env.m_showState, Env::SHOW_MAXIMIZED);
  EXPECT_EQ(env.m_language, 1);
}

// With the first argument false, the third one chooses between PCB and SCH. With it true, the word
// decides: 0x3 together with 0x4000000 gives GRB, while plain 0x3 gives PCB even though the third
// argument is true.
TEST(EnvironmentViewKind, BoardKindWordAndSchematicPickTheBlock) {
  EXPECT_EQ(Env::GetViewKind(false, 0, false), Env::KIND_PCB);
  EXPECT_EQ(Env::GetViewKind(false, 0, true), Env::KIND_SCH);
  EXPECT_EQ(Env::GetViewKind(true, 0x4000000 | 0x3, false), Env::KIND_GRB);
  EXPECT_EQ(Env::GetViewKind(true, 0x3, true), Env::KIND_PCB);
}

// ---- Settings file ----------------------------------------------------------

class EnvironmentFile : public ::testing::Test {
 protected:
  // An empty text writes no file, which is how a test gets a missing one. Tests that loop call
  // this repeatedly with the same path, so each call has to replace the previous text. The path
  // must be set before Load, which reads from it.
  Env LoadText(const std::string& text) {
    const std::string path = dir_ / "norvane.ini";
    if (!text.empty()) qeTest::WriteFile(path, text);
    Env env;
    env.SetPath(path.c_str());
    env.Load();
    return env;
  }
  qeTest::TempDir dir_;
};

TEST_F(EnvironmentFile, MissingFileGivesDefaults) {
  Env env = LoadText("");
  EXPECT_EQ(env.GetCadStyle(Env::KIND_SCH), 5);
  EXPECT_STREQ(env.GetGridText(Env::KIND_GRB, 0), "0.1:0.1");
  // Keys the file does not hold keep their defaults.
  EXPECT_EQ(env.m_cursorStyle, 1);
  EXPECT_EQ(env.m_snapDirection, 3);
  EXPECT_EQ(env.m_crossProbeAfterImport, 2);
  EXPECT_TRUE(env.m_autoSetHotkey);
  EXPECT_TRUE(env.m_autoSelect);
  EXPECT_FALSE(env.m_doNotShowStartPage);
}

// MCLICK decides whether a section counts, so the MDRAG=1 of PCB gives way to the 3 of the default
// preset. The GRB section also shows that key names match in any case, that blanks around the
// equals sign are ignored and that a bare line feed ends a line.
TEST_F(EnvironmentFile, KeyBlocksAreTakenWholeOrNotAtAll) {
  Env env = LoadText(
      "[HOTKEY_PCB]\r\nMDRAG=1\r\nTOOLS=2\r\n"
      "[HOTKEY_SCH]\r\nMCLICK=4\r\nMDRAG=2\r\nTOOLS=0\r\n"
      "[HOTKEY_GRB]\nmclick = 3\nENDSHIFT=1\n");
  // PCB lacks MCLICK: the whole default preset, its other keys ignored.
  EXPECT_EQ(env.GetMouseDragAction(Env::KIND_PCB), 3);
  EXPECT_EQ(env.GetCadStyle(Env::KIND_PCB), 5);
  // SCH has MCLICK: the keys it holds, 0 for the others.
  EXPECT_EQ(env.GetMouseClickAction(Env::KIND_SCH), 4);
  EXPECT_EQ(env.GetMouseDragAction(Env::KIND_SCH), 2);
  // ENDSHIFT is not in the SCH section, so it reads as 0 and not as the 5 that the default preset
  // would give.
  EXPECT_EQ(env.GetEndShiftAction(Env::KIND_SCH), 0);
  EXPECT_EQ(env.GetCadStyle(Env::KIND_SCH), 0);
  EXPECT_EQ(env.GetMouseClickAction(Env::KIND_GRB), 3);
  EXPECT_EQ(env.GetEndShiftAction(Env::KIND_GRB), 1);
}

TEST_F(EnvironmentFile, GridsKeptAsStoredAndCycled) {
  Env env = LoadText(
      "[GRID_PCB]\nSNAPTOGRID=0\nDISPLAYGRID_INTERVAL=10\nGRIDSTYLE=1\n"
      "ROUTING_GRID0=0.5:0.5\nROUTING_GRID1=1\nROUTING_GRID3=junk\n"
      "[GRID_SCH]\nSNAPTOGRID=1\n"
      "[GRID_GRB]\nDISPLAYGRID_INTERVAL=7\n");
  // The gap at ROUTING_GRID2 does not end the search: entries 0, 1 and 3 are collected, which
  // makes 3.
  EXPECT_EQ(env.GetGridCount(Env::KIND_PCB), 3);
  EXPECT_FALSE(env.GetSnapToGrid(Env::KIND_PCB));
  EXPECT_EQ(env.GetGridInterval(Env::KIND_PCB), 10);
  EXPECT_EQ(env.GetGridStyle(Env::KIND_PCB), 1);
  EXPECT_DOUBLE_EQ(env.GetGridX(Env::KIND_PCB), 0.5);
  EXPECT_DOUBLE_EQ(env.GetGridY(Env::KIND_PCB), 0.5);
  // Cycling brings the next entry to index 0, the grid in use: first 0.5, then 1, then junk. The
  // single number 1 serves as both X and Y.
  env.CycleGrid(Env::KIND_PCB);
  EXPECT_DOUBLE_EQ(env.GetGridX(Env::KIND_PCB), 1.0);
  EXPECT_DOUBLE_EQ(env.GetGridY(Env::KIND_PCB), 1.0);
  env.CycleGrid(Env::KIND_PCB);
  EXPECT_STREQ(env.GetGridText(Env::KIND_PCB, 0), "junk");  // kept; reads as 0
  EXPECT_DOUBLE_EQ(env.GetGridX(Env::KIND_PCB), 0.0);
  // A text with too many parts yields the default step 0.1, unlike the stored junk above, which
  // reads as 0.
  EXPECT_DOUBLE_EQ(Env::ParseGridX("1:2:3"), 0.1);
  // A section with SNAPTOGRID but no grid still gets one.
  EXPECT_STREQ(env.GetGridText(Env::KIND_SCH, 0), "0.1:0.1");
  // Once SNAPTOGRID makes the section count, a missing interval reads as 0 and the default of 1 is
  // gone.
  EXPECT_EQ(env.GetGridInterval(Env::KIND_SCH), 0);
  // Without SNAPTOGRID the section is ignored.
  EXPECT_EQ(env.GetGridInterval(Env::KIND_GRB), 5);
}

// AUTOSELECT with an empty value keeps its default of true, and so does the snap direction, which
// the text does not mention, with 3. The start-up flag accepts YES as well as numbers.
TEST_F(EnvironmentFile, GeneralAndTipValues) {
  Env env = LoadText(
      "[GENERAL]\nDONOTSHOWSTARTPAGE=1\nCURSORSTYLE=0\nDESIGNUNIT=2\nAUTOSETHOTKEY=0\n"
      "AUTOSELECT=\nCROSSPROBEAFTERIMPORT=1\n"
      "[TIPOFTHEDAY]\nTIPOFTHEDAY_INDEX=12\nTIPOFTHEDAY_STARTUP=YES\n");
  EXPECT_TRUE(env.m_doNotShowStartPage);
  EXPECT_EQ(env.m_cursorStyle, 0);
  EXPECT_EQ(env.m_designUnit, 2);
  EXPECT_EQ(env.m_snapDirection, 3);
  EXPECT_FALSE(env.m_autoSetHotkey);
  EXPECT_TRUE(env.m_autoSelect);
  EXPECT_EQ(env.m_crossProbeAfterImport, 1);
  EXPECT_EQ(env.m_tipIndex, 12);
  EXPECT_TRUE(env.m_tipAtStartup);
}

// Four numbers are stored even when they enclose nothing, but the normal state needs a usable
// rectangle: with left and right both 10 the width is 0 and the state becomes 1, maximised. Three
// numbers are rejected as a whole, so the rectangle stays at zeros. The state word matches in any
// case.
TEST_F(EnvironmentFile, PlacementReadRules) {
  struct Case {
    const char* name;
    const char* section;
    int32_t state;
    plat::WindowRect rect;
  } const cases[] = {
      {"normal", "Normal Position=(10,20,810,620)\nShow=normal\n", 0, {10, 20, 810, 620}},
      {"degenerate_normal_maximises", "Normal Position=(10,20,10,620)\nShow=Normal\n", 1,
       {10, 20, 10, 620}},
      {"three_parts_keep_rect", "Normal Position=(10,20,30)\nShow=Normal\n", 1, {0, 0, 0, 0}},
      {"max", "Normal Position=(0,0,0,0)\nShow=MAX\n", 1, {0, 0, 0, 0}},
      {"unknown_show_keeps_state", "Show=Minimized\n", 1, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    Env env = LoadText(std::string("[Windows Placement]\n") + c.section);
    EXPECT_EQ(env.m_showState, c.state) << c.name;
    EXPECT_EQ(env.m_normalRect.left, c.rect.left) << c.name;
    EXPECT_EQ(env.m_normalRect.right, c.rect.right) << c.name;
    EXPECT_EQ(env.m_normalRect.bottom, c.rect.bottom) << c.name;
  }
}

TEST_F(EnvironmentFile, SavedPlacementFollowsTheWindow) {
  plat::SetUiThread();
  plat::WindowDesc desc;
  desc.title = "settings test";
  desc.rect = {100, 50, 900, 650};
  desc.visible = true;
  const plat::WindowHandle window = plat::CreateWindow(desc);
  const std::string path = dir_ / "norvane.ini";
  // Reads from the file and not from the object. The fallback text marks a key that is absent,
  // which the last two checks use to show that other settings were not written.
  auto stored = [&](const char* key) {
    return std::string(qeGetProfileString(path.c_str(), "Windows Placement", key, "<none>"));
  };
  Env env;
  env.SetPath(path.c_str());
  env.m_mainWindow = window;

  // The order matters: capturing takes the state of the window into the object, and saving then
  // writes what was captured.
  env.CaptureWindowPlacement();
  env.SaveWindowPlacement();
  EXPECT_EQ(stored("Normal Position"), "(100,50,900,650)");
  EXPECT_EQ(stored("Show"), "Normal");
  // Saving the placement writes the tip start-up value too, here 0 for false.
  EXPECT_EQ(std::string(qeGetProfileString(path.c_str(), "TIPOFTHEDAY", "TIPOFTHEDAY_STARTUP")), "0");

  plat::ShowWindow(window, plat::ShowMode::Minimize);
  env.CaptureWindowPlacement();
  env.SaveWindowPlacement();
  EXPECT_EQ(stored("Normal Position"), "(100,50,900,650)");  // closing minimised keeps it

  plat::ShowWindow(window, plat::ShowMode::Maximize);
  env.CaptureWindowPlacement();
  env.SaveWindowPlacement();
  // A maximised window stores zeros in place of its last normal rectangle; Show=Max is what
  // restores the state, as in the max row of PlacementReadRules.
  EXPECT_EQ(stored("Normal Position"), "(0,0,0,0)");
  EXPECT_EQ(stored("Show"), "Max");
  plat::DestroyWindow(window);

  // Only the tip start-up value and the placement are ever written.
  EXPECT_EQ(std::string(qeGetProfileString(path.c_str(), "GENERAL", "CURSORSTYLE", "<none>")), "<none>");
  EXPECT_EQ(std::string(qeGetProfileString(path.c_str(), "HOTKEY_PCB", "MCLICK", "<none>")), "<none>");
}

// ---- Grids ------------------------------------------------------------------

TEST(EnvironmentGrid, ListIsMostRecentFirstAndHoldsFive) {
  Env env;
  const int k = Env::KIND_GRB;
  // Together with the default entry these make five, from the front 5, 0.025, 2, 1 and 0.1. The
  // next addition therefore pushes 0.1 off the end.
  for (double g : {1.0, 2.0, 0.025, 5.0}) env.AddGrid(k, g, g);
  ASSERT_EQ(env.GetGridCount(k), 5);
  EXPECT_STREQ(env.GetGridText(k, 0), "5:5");
  EXPECT_STREQ(env.GetGridText(k, 1), "0.025:0.025");
  env.AddGrid(k, 0.5, 0.25);
  EXPECT_EQ(env.GetGridCount(k), 5);
  EXPECT_STREQ(env.GetGridText(k, 0), "0.5:0.25");
  EXPECT_STREQ(env.GetGridText(k, 4), "1:1");  // "0.1:0.1" dropped
  // 2:2 already sits at index 3. Adding it again puts it at the front, moves 0.5:0.25 to index 1
  // and leaves the count at 5.
  env.AddGrid(k, 2, 2);
  EXPECT_EQ(env.GetGridCount(k), 5);
  EXPECT_STREQ(env.GetGridText(k, 0), "2:2");
  EXPECT_STREQ(env.GetGridText(k, 1), "0.5:0.25");
  // An index past the last entry gives an empty text.
  EXPECT_STREQ(env.GetGridText(k, 5), "");
  // Both steps must be above 0. Each of these two calls breaks the rule on one axis and leaves the
  // front entry as it was.
  env.AddGrid(k, 0, 1);
  env.AddGrid(k, 1, -1);
  EXPECT_STREQ(env.GetGridText(k, 0), "2:2");
  // Texts: colon, else blank, else comma; one number stands for both.
  EXPECT_EQ(env.AddGridText(k, "0.2 0.3"), qeGridFault::kNone);
  EXPECT_STREQ(env.GetGridText(k, 0), "0.2:0.3");
  // The comma separates two steps and is not a decimal sign, so 4,8 becomes 4:8 and not 4.8. The
  // list stores a colon whichever separator was typed.
  EXPECT_EQ(env.AddGridText(k, "4,8"), qeGridFault::kNone);
  EXPECT_STREQ(env.GetGridText(k, 0), "4:8");
  EXPECT_EQ(env.AddGridText(k, "0.75"), qeGridFault::kNone);
  EXPECT_STREQ(env.GetGridText(k, 0), "0.75:0.75");
  EXPECT_EQ(env.AddGridText(k, "1:2:3"), qeGridFault::kNoGrid);
  EXPECT_STREQ(env.GetGridText(k, 0), "0.75:0.75");
  // The other kinds are their own lists.
  EXPECT_EQ(env.GetGridCount(Env::KIND_PCB), 1);
}

// Steps no design can hold, and one finer than the list's six decimals:
// typed, stored in the settings file or carried by a package, each is
// refused with a word and the grid in use stays. (Infinity or 1e308 made
// the view's rectangle NaN at the first arrow key; 1e70 was kept as
// "0:0".)
struct HostileGrid {
  const char* text;
  qeGridFault fault;
  const char* fileWords;  // what the settings file's warning says
};
// One bad axis is enough to refuse the pair, as 1:-inf and 0.5:1e400 show; 1e400 lies beyond what
// a double can hold. The last row is small instead of large: with six decimals 0.0000001 would be
// written as 0.
const HostileGrid kHostileGrids[] = {
    {"nan", qeGridFault::kNotPhysical, "no grid a design can hold"},
    {"inf", qeGridFault::kNotPhysical, "no grid a design can hold"},
    {"1:-inf", qeGridFault::kNotPhysical, "no grid a design can hold"},
    {"1e308", qeGridFault::kNotPhysical, "no grid a design can hold"},
    {"1e70", qeGridFault::kNotPhysical, "no grid a design can hold"},
    {"0.5:1e400", qeGridFault::kNotPhysical, "no grid a design can hold"},
    {"0.0000001", qeGridFault::kUnwritable, "finer than 0.000001"},
};

TEST(EnvironmentGrid, TypedStepsNoDesignCanHoldAreRefused) {
  for (const HostileGrid& c : kHostileGrids) {
    Env env;
    env.AddGrid(Env::KIND_PCB, 0.5, 0.5);
    EXPECT_EQ(env.AddGridText(Env::KIND_PCB, c.text), c.fault) << c.text;
    // The default grid and 0.5:0.5 make 2. A refused text must neither lengthen the list nor
    // displace the entry at the front.
    EXPECT_EQ(env.GetGridCount(Env::KIND_PCB), 2) << c.text;
    EXPECT_STREQ(env.GetGridText(Env::KIND_PCB, 0), "0.5:0.5") << c.text;
    EXPECT_NE(Env::GetGridFaultKey(c.fault), nullptr) << c.text;
  }
  // A text that is no grid and a step not above 0 pass without a word, as
  // before; the finest step the list keeps is taken.
  EXPECT_EQ(Env::GetGridFaultKey(qeGridFault::kNoGrid), nullptr);
  EXPECT_EQ(Env::GetGridFaultKey(qeGridFault::kNotAboveZero), nullptr);
  Env env;
  EXPECT_EQ(env.AddGridText(Env::KIND_PCB, "0:1"), qeGridFault::kNotAboveZero);
  // The smallest step that six decimals can show, ten times the refused 0.0000001.
  EXPECT_EQ(env.AddGridText(Env::KIND_PCB, "0.000001"), qeGridFault::kNone);
  EXPECT_STREQ(env.GetGridText(Env::KIND_PCB, 0), "0.000001:0.000001");
  // The range is the design's: 10 km is beyond a millimetre board's range
  // but within a mil board's; with no design the widest range holds.
  EXPECT_EQ(Env::CheckGrid(1e7, 1e7, QE_UNIT_MM), qeGridFault::kNotPhysical);
  EXPECT_EQ(Env::CheckGrid(1e7, 1e7, QE_UNIT_MIL), qeGridFault::kNone);
  EXPECT_EQ(env.AddGridText(Env::KIND_PCB, "10000000", QE_UNIT_MM), qeGridFault::kNotPhysical);
  EXPECT_EQ(env.AddGridText(Env::KIND_PCB, "10000000"), qeGridFault::kNone);
}

TEST_F(EnvironmentFile, StoredStepsNoDesignCanHoldAreLeftOutWithAWarning) {
  for (const HostileGrid& c : kHostileGrids) {
    // Created before the load, because the warnings are raised while the file is read, and anew
    // for each row, so that the counts start from 0.
    qeTest::MsgCapture messages;
    Env env = LoadText(std::string("[GRID_PCB]\nSNAPTOGRID=1\nROUTING_GRID0=") + c.text +
                       "\nROUTING_GRID1=0.5:0.5\n[GRID_SCH]\nSNAPTOGRID=1\nROUTING_GRID2=" + c.text + "\n");
    // The refused entry 0 does not stop the reading: 0.5:0.5 from entry 1 is kept and becomes the
    // grid in use.
    EXPECT_EQ(env.GetGridCount(Env::KIND_PCB), 1) << c.text;
    EXPECT_DOUBLE_EQ(env.GetGridX(Env::KIND_PCB), 0.5) << c.text;
    // A list left empty gets the default grid.
    EXPECT_STREQ(env.GetGridText(Env::KIND_SCH, 0), "0.1:0.1") << c.text;
    // One warning for each refused entry, one from GRID_PCB and one from GRID_SCH.
    ASSERT_EQ(messages.Count(c.fileWords), 2) << c.text;
    EXPECT_TRUE(messages.Contains("[GRID_PCB] ROUTING_GRID0: the grid \"" + std::string(c.text) + "\"")) << c.text;
    EXPECT_TRUE(messages.Contains("[GRID_SCH] ROUTING_GRID2")) << c.text;
    // Only the bits under 0xFF0000 are compared, so whatever else the level carries does not
    // affect the check.
    EXPECT_EQ(messages.reports().front().level & 0xFF0000u, QE_LEVEL_WARNING) << c.text;
  }
}

// Writes a default record, swaps the PCB grid list inside it for one holding the unusable steps,
// and reads the result. This reaches the reading path with texts that AddGridText would have
// refused.
TEST(EnvironmentRecord, CarriedStepsNoDesignCanHoldAreLeftOut) {
  qeArchiveString archive;
  archive.SetVersion(QE_ENVIRONMENT_VERSION_CURRENT);
  Env().Write(archive);
  std::string bytes(archive.GetData(), archive.GetLength());
  // The PCB grid list follows the 69 key values: one entry, "0.1:0.1".
  qeArchiveString list;
  qeContainerVector<qeString> grids;
  for (const HostileGrid& c : kHostileGrids) grids.Add(c.text);
  grids.Add("2:2");
  qeWriteStringList(list, grids);
  // The list starts at byte 276, after 69 values of 4 bytes. The 13 bytes taken out are 4 for the
  // number of entries, 2 for the length of the text and 7 for its characters.
  bytes.replace(69 * 4, 4 + 2 + 7, std::string(list.GetData(), list.GetLength()));
  qeArchiveString in;
  ASSERT_TRUE(in.Load(bytes.data(), static_cast<int32_t>(bytes.size())));
  in.SetVersion(QE_ENVIRONMENT_VERSION_CURRENT);
  qeTest::MsgCapture messages;
  Env env;
  env.Read(in);
  EXPECT_FALSE(in.HasFailed());
  // Nothing is left over, so the refused texts were still consumed and the fields behind the list
  // were read from their proper places.
  EXPECT_EQ(in.GetRemaining(), 0);
  EXPECT_EQ(env.GetGridCount(Env::KIND_PCB), 1);
  // Seven refused texts stand before 2:2, yet it ends up at index 0 as the single grid.
  EXPECT_STREQ(env.GetGridText(Env::KIND_PCB, 0), "2:2");
  EXPECT_EQ(messages.Count("it was left out"), static_cast<int>(std::size(kHostileGrids)));
}

TEST(EnvironmentGrid, DecimalCommaLocaleStillPrintsAPoint) {
  // setlocale may reuse the memory behind the returned pointer on a later call, so the name is
  // copied into a string before the locale changes.
  const char* previous = std::setlocale(LC_ALL, nullptr);
  const std::string saved = previous ? previous : "C";
  // Systems spell this locale in two ways, so both are tried. A failed call leaves the locale as
  // it was, which is why skipping needs no restore.
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr &&
      std::setlocale(LC_ALL, "de_DE.utf8") == nullptr)
    GTEST_SKIP() << "de_DE.UTF-8 is not installed";
  Env env;
  env.AddGrid(Env::KIND_PCB, 0.1, 0.25);
  env.AddGrid(Env::KIND_PCB, 0.1, 0.1);
  const std::string first(env.GetGridText(Env::KIND_PCB, 0));
  const std::string second(env.GetGridText(Env::KIND_PCB, 1));
  const double x = env.GetGridX(Env::KIND_PCB);
  // Texts and step were taken while the decimal comma was in force. The old locale returns before
  // the checks, so it is back in place for the tests that follow.
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(first, "0.1:0.1");
  EXPECT_EQ(second, "0.1:0.25");
  EXPECT_DOUBLE_EQ(x, 0.1);
}

// ---- Record -----------------------------------------------------------------

Env NonDefault() {
  // Values of 100 * kind + key differ across all kinds and keys, for example 103 for key 3 of SCH,
  // so a swapped or shifted key shows up when records are compared.
  Env env;
  for (int kind = 0; kind < Env::KIND_COUNT; ++kind)
    for (int key = 0; key < Env::KEY_COUNT; ++key) env.SetKeyValue(key, kind, 100 * kind + key);
  env.AddGrid(Env::KIND_PCB, 0.5, 0.5);
  env.AddGrid(Env::KIND_SCH, 2.54, 1.27);
  env.SetSnapToGrid(false, Env::KIND_GRB);
  env.SetGridStyle(Env::KIND_SCH, 1);
  env.m_tipIndex = 7;
  env.m_tipAtStartup = true;
  env.m_doNotShowStartPage = true;
  env.m_cursorStyle = 0;
  env.m_designUnit = 3;
  env.m_snapDirection = 1;
  env.m_doNotAgainSnapshot = true;
  env.m_crossProbeAfterImport = 0;
  env.m_reservedValue = 9;
  // One filled text among empty ones covers both forms in the record.
  env.m_reserved[2] = "kept";
  env.m_autoSelect = false;
  env.m_autoSetHotkey = false;
  return env;
}

std::string Bytes(const Env& env) {
  // The version is set before Write, and the length is passed on explicitly because the record
  // contains zero bytes that would end a C string.
  qeArchiveString archive;
  archive.SetVersion(QE_ENVIRONMENT_VERSION_CURRENT);
  env.Write(archive);
  return std::string(archive.GetData(), archive.GetLength());
}

TEST(EnvironmentRecord, RoundTripKeepsEverythingButTheTipChoice) {
  const Env original = NonDefault();
  const std::string bytes = Bytes(original);
  qeArchiveString archive;
  ASSERT_TRUE(archive.Load(bytes.data(), static_cast<int32_t>(bytes.size())));
  archive.SetVersion(QE_ENVIRONMENT_VERSION_CURRENT);
  Env read;
  read.Read(archive);
  EXPECT_FALSE(archive.HasFailed());
  EXPECT_EQ(archive.GetRemaining(), 0);
  EXPECT_FALSE(read.m_tipAtStartup);  // the receiver's own choice stays
  // Read leaves this flag alone although the record contains it. Setting it by hand removes the
  // one expected difference, so equal bytes then prove that the other recorded fields arrived.
  read.m_tipAtStartup = true;
  EXPECT_EQ(Bytes(read), bytes);
  EXPECT_STREQ(read.GetGridText(Env::KIND_SCH, 0), "2.54:1.27");
  EXPECT_STREQ(read.m_reserved[2], "kept");
  // Every field at its fixed width: a text is a 16-bit length and its bytes.
  const size_t keys = 69 * 4;
  // Each grid block is a 4-byte count, its texts, and 4 + 1 + 4 bytes for the interval, the snap
  // flag and the style. That makes 31 bytes for PCB, 33 for SCH and 22 for GRB.
  const size_t pcbGrids = 4 + (2 + 7) * 2 + 4 + 1 + 4;      // "0.5:0.5", "0.1:0.1"
  const size_t schGrids = 4 + (2 + 9) + (2 + 7) + 4 + 1 + 4;  // "2.54:1.27", "0.1:0.1"
  const size_t grbGrids = 4 + (2 + 7) + 4 + 1 + 4;
  const size_t tip = 4 + 1;
  const size_t general = 1 + 4 + 4 + 4 + 1 + 4 + 4;
  // Five reserved texts: four empty ones of 2 bytes each, and "kept" with 2 + 4, which is 14 bytes
  // together.
  const size_t texts = 4 * 2 + (2 + 4);
  // The sum is 276 + 31 + 33 + 22 + 5 + 22 + 14 + 2 = 405 bytes. A field added to the record or
  // changed in width must be entered in these sums.
  EXPECT_EQ(bytes.size(), keys + pcbGrids + schGrids + grbGrids + tip + general + texts + 2);
}

// Builds a record by hand in the older field order, where a flag byte and the style follow the 22
// keys of each kind, and checks that Read sorts the values into today's fields.
TEST(EnvironmentRecord, ReadsTheEarlierLayout) {
  qeArchiveString archive;
  for (int kind = 0; kind < 3; ++kind) {
    // The keys of a kind start at 10 * kind, so the last key of PCB is 21 and the first of GRB is
    // 20, the two ends checked below.
    for (int key = 0; key < 22; ++key) archive << int32_t(10 * kind + key);
    // True for SCH and GRB but false for PCB, so m_autoSetHotkey can come out false only if the
    // PCB byte is the one used.
    archive << bool(kind != 0);  // only the PCB byte counts: false
    archive << int32_t(kind + 1);
  }
  for (const char* grid : {"0.5:0.5", "1:1", "2:2"}) {
    qeContainerVector<qeString> list;
    list.Add(grid);
    qeWriteStringList(archive, list);
    archive << int32_t(3) << true << int32_t(1);
  }
  archive << int32_t(4) << true;                         // tip index, dropped start-up byte
  archive << true << int32_t(2) << int32_t(1) << int32_t(0);  // start page, cursor, unit, snap dir
  // Read has to step over these two; otherwise the fields behind them would be taken from the
  // wrong bytes.
  archive << int32_t(77) << int32_t(78);                 // two dropped values
  archive << true << int32_t(1) << int32_t(6);          // snapshot, cross-probe, reserved
  for (int i = 0; i < 5; ++i) archive.WriteString(i == 4 ? "old" : "");
  archive << false;                                      // AUTOSELECT
  const std::string bytes(archive.GetData(), archive.GetLength());

  qeArchiveString in;
  ASSERT_TRUE(in.Load(bytes.data(), static_cast<int32_t>(bytes.size())));
  // The bytes carry no version of their own. It must be set before Read, which picks the field
  // order by it.
  in.SetVersion(20191225);
  Env env;
  env.Read(in);
  EXPECT_FALSE(in.HasFailed());
  EXPECT_EQ(in.GetRemaining(), 0);
  EXPECT_FALSE(env.m_autoSetHotkey);
  EXPECT_EQ(env.GetEndShiftAction(Env::KIND_PCB), 21);
  EXPECT_EQ(env.GetMouseClickAction(Env::KIND_GRB), 20);
  EXPECT_EQ(env.GetCadStyle(Env::KIND_PCB), 1);
  EXPECT_EQ(env.GetCadStyle(Env::KIND_GRB), 3);
  EXPECT_STREQ(env.GetGridText(Env::KIND_SCH, 0), "1:1");
  EXPECT_EQ(env.GetGridInterval(Env::KIND_GRB), 3);
  EXPECT_EQ(env.m_tipIndex, 4);
  EXPECT_FALSE(env.m_tipAtStartup);
  EXPECT_EQ(env.m_cursorStyle, 2);
  EXPECT_EQ(env.m_snapDirection, 0);
  EXPECT_TRUE(env.m_doNotAgainSnapshot);
  EXPECT_EQ(env.m_crossProbeAfterImport, 1);
  EXPECT_EQ(env.m_reservedValue, 6);
  EXPECT_STREQ(env.m_reserved[4], "old");
  EXPECT_FALSE(env.m_autoSelect);
}

TEST(EnvironmentRecord, TruncatedRecordFailsTheArchive) {
  const std::string bytes = Bytes(NonDefault());
  qeArchiveString in;
  // Half of 405 is 202 bytes, which ends inside the 276 bytes of key values. Read runs out of data
  // there, and the archive's failure flag is what reports it.
  ASSERT_TRUE(in.Load(bytes.data(), static_cast<int32_t>(bytes.size() / 2)));
  in.SetVersion(QE_ENVIRONMENT_VERSION_CURRENT);
  Env env;
  env.Read(in);
  EXPECT_TRUE(in.HasFailed());
}

TEST(EnvironmentCopy, CopiesAllButTheReservedTexts) {
  Env source = NonDefault();
  source.m_crossProbeFlags = 0x4;
  source.m_language = 0;
  Env copy;
  // Gives the target a reserved text of its own, so the test can tell keeping it from taking over
  // the source's texts.
  copy.m_reserved[0] = "mine";
  copy.CopyFrom(source);
  EXPECT_STREQ(copy.m_reserved[0], "mine");
  EXPECT_STREQ(copy.m_reserved[2], "");
  EXPECT_EQ(copy.m_crossProbeFlags, 0x4u);
  EXPECT_EQ(copy.m_language, 0);
  // CopyFrom left the reserved texts different, so they are set to match the source by hand. Equal
  // bytes then show that the other recorded fields were copied, including the tip start-up flag
  // that Read would not take over.
  copy.m_reserved[0] = "";
  copy.m_reserved[2] = "kept";
  EXPECT_EQ(Bytes(copy), Bytes(source));
}

}  // namespace
