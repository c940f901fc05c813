// The scripts that ViewDraw/DxDesigner and Xpedition run for a probe: the
// literal rule, the script texts against golden files, and names that try
// to leave their literal.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cross_probe_tools_fixture.h"
#include "integration/automation/qeVbsText.h"
#include "integration/crossprobe/qeCrossProbeScripts.h"
#include "tests/support/msg_capture.h"

extern "C" const char* norvane_test_data_dir();

using namespace qeLibrary;
using qeTest::Items;

namespace {

// A golden script with its script path filled in (as a literal body).
std::string Golden(const std::string& name, const std::string& scriptPath) {
  std::ifstream in(std::string(norvane_test_data_dir()) + "/crossprobe/" + name, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  std::string text = bytes.str();
  std::string quoted;
  EXPECT_TRUE(qeVbsLiteral(scriptPath, &quoted));
  const size_t at = text.find("@SCRIPT@");
  EXPECT_NE(at, std::string::npos) << name;
  if (at != std::string::npos) text.replace(at, 8, quoted);
  return text;
}

// The script as the tools read it from disk: CR LF line ends.
std::string OnDisk(const std::string& script) {
  std::string out;
  for (char c : script) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Every line's quotes pair; the literals of all lines in order.
std::vector<std::string> CheckedLiterals(const std::string& script) {
  std::vector<std::string> literals;
  for (const std::string& line : qeTest::ScriptLines(script))
    EXPECT_TRUE(qeTest::VbsLiterals(line, &literals)) << "unpaired quotes in: " << line;
  return literals;
}

const char* const kHostileNames[] = {"U1\"", "A\" : CreateObject(\"WScript.Shell\").Run \"x", "R1\"\"x", "\"",
                                     "\"\"\""};

TEST(VbsLiteral, DoublesQuotesAndRefusesWhatNoLiteralHolds) {
  const std::vector<std::pair<std::string, const char*>> cases = {
      {"U1", "U1"},
      {"", ""},
      {"U1\"", "U1\"\""},
      {"A\" : CreateObject(\"WScript.Shell\").Run \"x", "A\"\" : CreateObject(\"\"WScript.Shell\"\").Run \"\"x"},
      {"R1\"\"x", "R1\"\"\"\"x"},
      {"a\rb", nullptr},
      {"a\nb", nullptr},
      {std::string("a\0b", 3), nullptr},
      {"tab\tand ümlaut", "tab\tand ümlaut"},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    std::string out = "untouched";
    EXPECT_EQ(qeVbsLiteral(text, &out), expected != nullptr);
    EXPECT_EQ(out, expected ? expected : "untouched");
    if (!expected) continue;
    // Read back by VBScript's rule, the literal is the text again.
    std::vector<std::string> literals;
    ASSERT_TRUE(qeTest::VbsLiterals("x = \"" + out + "\"", &literals));
    ASSERT_EQ(literals.size(), 1u);
    EXPECT_EQ(literals[0], text);
  }
}

TEST(ViewDrawScript, MatchesTheGoldenScripts) {
  struct Case {
    int kind;
    const char* text;
    bool fit;
    const char* golden;
    std::string path;
  };
  const std::vector<Case> cases = {
      {3, "U4.7", false, "vd_pin.vbs", "/home/u/.norvane/cp2viewdraw.vbs"},
      {1, "U1", true, "vd_component_fit.vbs", "/tmp/norvane/cp2viewdraw.vbs"},
      {1, "U1", false, "vd_component.vbs", "/tmp/norvane/cp2viewdraw.vbs"},
      // A quote in the path stays inside its literal too.
      {2, "GND", true, "vd_net_fit.vbs", "/tmp/it\"s/cp2viewdraw.vbs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    std::string script;
    ASSERT_TRUE(qeViewDrawProbeScript(c.kind, c.text, c.fit, c.path, &script));
    EXPECT_EQ(OnDisk(script), Golden(c.golden, c.path));
    CheckedLiterals(script);
  }
}

TEST(ViewDrawScript, WritesNothingForWhatCannotBeProbed) {
  struct Case {
    int kind;
    std::string text;
    std::string path;
    bool logged;
  };
  const std::vector<Case> cases = {
      {3, "U4.", "/w/s.vbs", false},      {3, ".7", "/w/s.vbs", false},     {3, "U4", "/w/s.vbs", false},
      {3, "U4.7.1", "/w/s.vbs", false},   {0, "U1", "/w/s.vbs", false},     {4, "0:0:1:1", "/w/s.vbs", false},
      {1, "U1\r\nEnd Sub", "/w/s.vbs", true}, {2, "GND\n", "/w/s.vbs", true}, {3, "U4.7\r", "/w/s.vbs", true},
      {1, "U1", "/w/\nx.vbs", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    qeTest::MsgCapture log;
    std::string script = "untouched";
    EXPECT_FALSE(qeViewDrawProbeScript(c.kind, c.text, false, c.path, &script));
    EXPECT_EQ(script, "untouched");
    EXPECT_EQ(log.count(), c.logged ? 1u : 0u);
  }
}

TEST(XpeditionScript, MatchesTheGoldenScripts) {
  struct Case {
    Items items;
    qeXpeditionScriptOptions options;
    const char* golden;
  };
  auto options = [](bool fit, bool move, bool cancel, bool keep) {
    qeXpeditionScriptOptions o;
    o.fit = fit;
    o.move = move;
    o.cancelMove = cancel;
    o.keepScript = keep;
    return o;
  };
  const std::string path = "/tmp/norvane/cp2mxe.vbs";
  const std::vector<Case> cases = {
      // The suffixed reference, then its simpler form when nothing is found.
      {Items{{1, "U12A"}}, options(false, false, false, false), "xp_suffix.vbs"},
      // Move: the component is placed when unplaced, nets and pins only when
      // no component was selected, and the move command runs at the end.
      {Items{{1, "U1"}, {2, "GND"}, {3, "R5.2"}}, options(true, true, false, false), "xp_move.vbs"},
      // Nothing to select: clear, and leave the move mode.
      {Items{}, options(false, false, true, false), "xp_cancel.vbs"},
      // A pin of three parts is left out; a suffixed pin reference gets its
      // second search; fit runs only outside the move mode.
      {Items{{3, "U1.2.3"}, {3, "U7B.1"}}, options(true, false, false, false), "xp_three_parts.vbs"},
      // Developer mode: the script does not delete itself.
      {Items{{2, "VCC"}}, options(false, false, false, true), "xp_developer.vbs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    std::string script;
    ASSERT_TRUE(qeXpeditionProbeScript(c.items.kinds, c.items.texts, c.options, path, &script));
    EXPECT_EQ(OnDisk(script), Golden(c.golden, path));
    CheckedLiterals(script);
  }
}

TEST(XpeditionScript, NamesThatNoLiteralHoldsAreLeftOutAndTheRestGoes) {
  qeTest::MsgCapture log;
  const Items hostile{{1, "U1"}, {1, "A\nB"}, {2, "N\r"}, {3, "R1.\n"}, {3, "R\r.1"}, {2, "GND"}, {3, "U2.4"}};
  const Items clean{{1, "U1"}, {2, "GND"}, {3, "U2.4"}};
  std::string withHostile, withoutHostile;
  ASSERT_TRUE(qeXpeditionProbeScript(hostile.kinds, hostile.texts, {}, "/w/cp2mxe.vbs", &withHostile));
  EXPECT_EQ(log.Count("line break or a NUL"), 4);
  ASSERT_TRUE(qeXpeditionProbeScript(clean.kinds, clean.texts, {}, "/w/cp2mxe.vbs", &withoutHostile));
  EXPECT_EQ(withHostile, withoutHostile);

  // A script path no literal holds: no script at all.
  std::string script = "untouched";
  EXPECT_FALSE(qeXpeditionProbeScript(clean.kinds, clean.texts, {}, "/w/\r\n/cp2mxe.vbs", &script));
  EXPECT_EQ(script, "untouched");
}

TEST(CrossProbeScripts, HostileNamesStayInsideTheirLiterals) {
  for (const char* name : kHostileNames) {
    SCOPED_TRACE(name);
    const std::string n(name);
    std::string script;
    // ViewDraw: each kind's lines name the object and nothing else.
    for (int kind : {1, 2}) {
      ASSERT_TRUE(qeViewDrawProbeScript(kind, n, true, "/w/cp2viewdraw.vbs", &script));
      const std::vector<std::string> literals = CheckedLiterals(script);
      EXPECT_EQ(std::count(literals.begin(), literals.end(), n), 3);
    }
    // A name holding a '.' cannot be a pin's reference.
    const bool pins = n.find('.') == std::string::npos;
    EXPECT_EQ(qeViewDrawProbeScript(3, n + ".7", false, "/w/cp2viewdraw.vbs", &script), pins);
    std::vector<std::string> literals = CheckedLiterals(script);
    if (pins) {
      EXPECT_EQ(std::count(literals.begin(), literals.end(), n), 3);
    }

    const Items items{{1, n}, {2, n}, {3, n + ".1"}};
    ASSERT_TRUE(qeXpeditionProbeScript(items.kinds, items.texts, {}, "/w/cp2mxe.vbs", &script));
    literals = CheckedLiterals(script);
    EXPECT_EQ(std::count(literals.begin(), literals.end(), n), pins ? 3 : 2);
    // No statement outside a literal came from the name.
    EXPECT_EQ(script.find("WScript.Shell\").Run"), std::string::npos);
  }
}

}  // namespace
