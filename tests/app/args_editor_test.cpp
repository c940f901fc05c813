/*
 * Table-driven checks of the command-line parser. Each case starts from the defaults in Expected,
 * edits only the fields its arguments should change, and runs as its own named test. The shared
 * body builds an argv from the case, parses it once into a fresh qeArgsEditor and compares every
 * field, so an option that spills into another field fails too. Two plain tests follow, for the
 * help and debug flags and for the lookup of autorun menu paths.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "app/qeArgsEditor.h"
#include "app/qeAutorunConfigINI.h"

using namespace qeLibrary;

namespace {

// The values a command line leaves behind.
struct Expected {
  // These must equal what the parser holds after an empty command line, since no_arguments
  // compares them unedited and other cases rely on them for fields they leave alone.
  uint32_t mode = 0;
  std::string src, dst, document, autorun, logo;
  int32_t pid = 0;
  int32_t mouse = 5;
  bool visible = true;
  bool compress = false;
};

struct ArgsCase {
  const char* name;
  std::vector<std::string> args;  // after the program name
  Expected expected;
};


const std::vector<ArgsCase>& Cases() {
  static const std::vector<ArgsCase> cases = [] {
    std::vector<ArgsCase> c;
    auto add = [&](const char* name, std::vector<std::string> args, auto edit) {
      Expected e;
      edit(e);
      c.push_back({name, std::move(args), e});
    };
    add("no_arguments", {}, [](Expected&) {});
    add("names_in_any_case_values_keep_case",
        {"-SRC", "C:/Boards/Main.QED", "-Dst", "Out/Pkg.QEP", "-MOUSE", "3", "-LoGo", "Logo.PNG"},
        [](Expected& e) {
          e.src = "C:/Boards/Main.QED";
          e.dst = "Out/Pkg.QEP";
          e.mouse = 3;
          e.logo = "Logo.PNG";
        });
    // Order matters: -sharepkg hides the window when it is read, so a later "-visible 1" shows it
    // again. The next case reverses the two and ends hidden.
    add("sharepkg_then_visible_keeps_window", {"-sharepkg", "-visible", "1"}, [](Expected& e) {
      e.mode = qeArgsEditor::MODE_SHAREPKG;
    });
    add("visible_then_sharepkg_hides_window", {"-visible", "1", "-sharepkg"}, [](Expected& e) {
      e.mode = qeArgsEditor::MODE_SHAREPKG;
      e.visible = false;
    });
    // The final "-compress 0" brings the flag back to its default, so only src needs an edit.
    add("later_value_wins", {"-src", "a", "-SRC", "b", "-compress", "yes", "-compress", "0"},
        [](Expected& e) { e.src = "b"; });
    // After -pid has consumed "-src", "x.qed" is a stray word; it does not become the document
    // because it is not the only argument.
    add("value_option_eats_an_option", {"-pid", "-src", "x.qed"}, [](Expected& e) {
      e.pid = 0;  // "-src" read as the number
    });
    add("pid_eats_next_then_option_read", {"-pid", "-src", "-dst", "d"}, [](Expected& e) {
      e.dst = "d";
    });
    add("trailing_pid_reads_zero", {"-rmextractor", "-src", "copy~1", "-pid"}, [](Expected& e) {
      e.mode = qeArgsEditor::MODE_RMEXTRACTOR;
      e.src = "copy~1";
    });
    // A missing value reads as empty, which means false here, not the default true.
    add("trailing_value_options_read_empty", {"-mouse", "7", "-visible"}, [](Expected& e) {
      e.mouse = 7;
      e.visible = false;
    });
    add("pid_decimal", {"-rmextractor", "-pid", "4242", "-src", "p~2"}, [](Expected& e) {
      e.mode = qeArgsEditor::MODE_RMEXTRACTOR;
      e.pid = 4242;
      e.src = "p~2";
    });
    add("lone_qed_any_case", {"Designs/Board.QeD"}, [](Expected& e) {
      e.mode = qeArgsEditor::MODE_DOCUMENT;
      e.document = "Designs/Board.QeD";
    });
    add("qed_with_second_argument_is_ignored", {"Board.qed", "extra"}, [](Expected&) {});
    add("lone_other_extension_ignored", {"Board.qedx"}, [](Expected&) {});
    // The extension counts only in the last path component.
    add("lone_qed_dot_in_folder_only", {"dir.qed/board"}, [](Expected&) {});
    add("extractqed_takes_its_own_value", {"-extractqed", "out/Doc.qed", "-src", "pkg.exe"},
        [](Expected& e) {
          e.mode = qeArgsEditor::MODE_EXTRACTQED;
          e.document = "out/Doc.qed";
          e.src = "pkg.exe";
        });
    add("autorun_text", {"/AutoRun", "File>Exit"}, [](Expected& e) {
      e.mode = qeArgsEditor::MODE_AUTORUN;
      e.autorun = "File>Exit";
    });
    // Modes accumulate as bits. The literals here and in the next case share 0x20000000, the bit
    // of -sharepkg, and so pin the numeric values as well as the combining.
    add("two_modes_or", {"-rmextractor", "-sharepkg"}, [](Expected& e) {
      e.mode = 0x30000000u;
      e.visible = false;
    });
    add("sharepkg_printversion_or", {"-sharepkg", "-printversion"}, [](Expected& e) {
      e.mode = 0x60000000u;
      e.visible = false;
    });
    // An unknown option takes no value: if "-bogus" swallowed the next word, "-src" would be lost
    // and src would stay empty.
    add("unknown_words_skipped_one_at_a_time", {"-bogus", "-src", "s", "word"},
        [](Expected& e) { e.src = "s"; });
    add("boolean_words", {"-compress", "TRUE", "-visible", "no"}, [](Expected& e) {
      e.compress = true;
      e.visible = false;
    });
    return c;
  }();
  return cases;
}

class ArgsEditorTable : public ::testing::TestWithParam<ArgsCase> {};

TEST_P(ArgsEditorTable, ParsesCommandLine) {
  const ArgsCase& c = GetParam();
  // Fill storage completely before taking pointers: a later insertion could reallocate it and
  // leave argv dangling.
  std::vector<std::string> storage = {"norvane"};
  storage.insert(storage.end(), c.args.begin(), c.args.end());
  std::vector<char*> argv;
  for (std::string& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);

  qeArgsEditor args;
  const bool parsed = args.Parse(static_cast<int>(storage.size()), argv.data());
  // Both results depend only on whether arguments were given, not on whether they were understood:
  // "Board.qedx" alone still yields true.
  EXPECT_EQ(parsed, !c.args.empty());
  EXPECT_EQ(args.CheckArguments(), !c.args.empty());
  const Expected& e = c.expected;
  EXPECT_EQ(args.GetMode(), e.mode);
  EXPECT_EQ(std::string(args.GetSrc()), e.src);
  EXPECT_EQ(std::string(args.m_dst), e.dst);
  EXPECT_EQ(std::string(args.GetExtractPath()), e.document);
  EXPECT_EQ(std::string(args.m_autorun), e.autorun);
  EXPECT_EQ(std::string(args.m_logo), e.logo);
  EXPECT_EQ(args.m_pid, e.pid);
  EXPECT_EQ(args.m_mousePreset, e.mouse);
  EXPECT_EQ(args.m_visible, e.visible);
  EXPECT_EQ(args.m_compress, e.compress);
}

INSTANTIATE_TEST_SUITE_P(Lines, ArgsEditorTable, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<ArgsCase>& info) {
                           // GoogleTest accepts only unique names made of letters, digits and
                           // underscores here, which limits what a case may be called.
                           return std::string(info.param.name);
                         });

TEST(ArgsEditor, BaseOptionsStillSetTheirFlags) {
  std::vector<std::string> storage = {"norvane", "-H", "-debug"};
  std::vector<char*> argv;
  for (std::string& s : storage) argv.push_back(s.data());
  qeArgsEditor args;
  // This argv has no closing null, so the count of 3 alone bounds the parse.
  args.Parse(3, argv.data());
  EXPECT_TRUE(args.IsHelp());
  EXPECT_TRUE(args.IsDebug());
  EXPECT_EQ(args.GetMode(), qeArgsEditor::MODE_NORMAL);
}

TEST(AutorunConfig, HoldsEveryMenuPathInAnyCase) {
  qeAutorunConfigINI autorun;
  EXPECT_EQ(autorun.GetCommandCount(), 24);
  EXPECT_EQ(autorun.GetCommandCode("File>Exit"), 1);
  EXPECT_EQ(autorun.GetCommandCode("file>open>import>from odb++"), 6);
  EXPECT_EQ(autorun.GetCommandCode("File>Open>Import>From Xpedition xDX Desinger"), 12);
  EXPECT_EQ(autorun.GetCommandCode("Execute Command>extract_train"), 24);
  // Zero means an unknown path, so real codes start at 1.
  EXPECT_EQ(autorun.GetCommandCode("File>Print"), 0);
  autorun.RegisterCommands();  // entering again replaces, never duplicates
  EXPECT_EQ(autorun.GetCommandCount(), 24);
}

}  // namespace
