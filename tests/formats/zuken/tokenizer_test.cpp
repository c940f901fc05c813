// The keyword tokenizer and the node queries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/zuken/qeZukenTokenizer.h"
#include "zuken_support.h"

using namespace qeLibrary;

namespace {

// Checks how keyword text becomes a tree of nodes, how nodes are searched, and which subtrees the
// reader keeps as sections. Tree runs one text through the tokenizer and holds the outcome: ok,
// the root and the error. Plain words become leaf nodes named by the word, so values are children
// just as lists are. Node lines count from 0, while error lines count from 1.
struct Tree {
  qeZukenTree tree;
  std::vector<qeZukenNode*> lists;
  stZukenSyntaxError error;
  bool ok = false;
  Tree(const std::string& text, int32_t role = QE_ZUKEN_PCF) {
    qeZukenTokenizer tokenizer;
    ok = tokenizer.Tokenize(text, role, tree, [this](qeZukenNode* n) { lists.push_back(n); }, &error);
  }
  qeZukenNode* root() const { return tree.GetRoot(); }
};

std::string Names(const qeZukenNode* node) {
  std::string out;
  for (const qeZukenNode* c = node->GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
    if (!out.empty()) out += '|';
    out += std::string(c->GetName());
  }
  return out;
}

}  // namespace

TEST(ZukenTokenizer, NestedListsGiveNodesWithDepthsAndParents) {
  Tree t("(pcf\n(pads (pad P1 (geometry (circle (width 0.5))))))\n");
  ASSERT_TRUE(t.ok);
  ASSERT_NE(t.root(), nullptr);
  qeZukenNode* pads = t.root()->Find("pads");
  ASSERT_NE(pads, nullptr);
  // Words sit one level below the list that holds them, as lists do: P1 is at 3 beside geometry,
  // and 0.5 is at 6 below width at 5.
  const char* names[] = {"pads", "pad", "P1", "geometry", "circle", "width", "0.5"};
  const int depths[] = {1, 2, 3, 3, 4, 5, 6};
  std::vector<qeZukenNode*> nodes;
  for (const char* n : names) {
    nodes.push_back(t.root()->Find(n));
    ASSERT_NE(nodes.back(), nullptr) << n;
  }
  for (size_t i = 0; i < nodes.size(); ++i) EXPECT_EQ(nodes[i]->GetDepth(), depths[i]) << names[i];
  EXPECT_EQ(nodes[2]->GetParent(), nodes[1]);  // P1 and geometry are both children of pad
  EXPECT_EQ(nodes[3]->GetParent(), nodes[1]);
  EXPECT_EQ(nodes[4]->GetParent(), nodes[3]);
  EXPECT_EQ(nodes[6]->GetParent(), nodes[5]);
  EXPECT_EQ(nodes[0]->GetLine(), 1);
}

TEST(ZukenTokenizer, WordsCommentsQuotesAndEscapes) {
  struct Case {
    const char* name;
    const char* text;  // inside (pcf (v ...))
    const char* children;
  };
  // In the last case the parenthesis before the blank opens nothing, so x becomes a child of v,
  // the next close ends v, and y falls to pcf. In a(b the dropped parenthesis opens no list
  // either, so one close is enough.
  const Case cases[] = {
      {"comment ends the line", "(v A ; comment (x)\n B)", "A|B"},
      {"quoted blank", "(v \"A B\")", "A B"},
      {"escaped blank", "(v A\\ B)", "A B"},
      {"word then quoted: the quoted wins", "(v ab\"cd\" ef)", "cd|ef"},
      {"escaped parenthesis and semicolon", "(v a\\)b c\\;d)", "a)b|c;d"},
      {"tab inside a word", "(v a\tb)", "a\tb"},
      {"open parenthesis inside a word is dropped", "(v a(b)", "ab"},
      {"control bytes between words are skipped", "(v \x01 a \x7f b)", "a|b"},
      {"bytes above 0x7E are word bytes", "(v \xc3\xa9t\xc3\xa9 \xff)", "\xc3\xa9t\xc3\xa9|\xff"},
      {"CRLF line ends", "(v a\r\n b\r\n)", "a|b"},
      {"quoted backslash and quote", "(v \"a\\\"b\\\\c\")", "a\"b\\c"},
      {"empty list name creates nothing, its close closes the outer list", "(v ( x) y", "x"},
  };
  for (const Case& c : cases) {
    Tree t(std::string("(pcf\n") + c.text + "\n)\n");
    EXPECT_TRUE(t.ok) << c.name;
    ASSERT_NE(t.root(), nullptr) << c.name;
    qeZukenNode* v = t.root()->Find("v");
    ASSERT_NE(v, nullptr) << c.name;
    EXPECT_EQ(Names(v), c.children) << c.name;
  }
}

TEST(ZukenTokenizer, QuotedTextOverLineEndsIsOneLeafOnItsLastLine) {
  Tree t("(pcf\n(v \"first\nsecond\" after)\n(w x))\n");
  ASSERT_TRUE(t.ok);
  qeZukenNode* v = t.root()->Find("v");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(Names(v), "first second|after");
  EXPECT_EQ(v->GetChild(0)->GetLine(), 2);
  EXPECT_EQ(v->GetChild(1)->GetLine(), 2);
  EXPECT_EQ(t.root()->Find("w")->GetLine(), 3);
}

TEST(ZukenTokenizer, LinesBeforeTheRoleWordAreSkippedButCounted) {
  Tree t("garbage (x)\n\n(pcf (a b))\n");
  ASSERT_TRUE(t.ok);
  ASSERT_NE(t.root(), nullptr);
  EXPECT_EQ(t.root()->GetLine(), 2);
  EXPECT_EQ(t.root()->Find("x"), nullptr);
  Tree none("(other (a b))\n");
  EXPECT_TRUE(none.ok);
  // A missing role word is no error: ok stays true and the root is null, so both need testing.
  EXPECT_EQ(none.root(), nullptr);
}

TEST(ZukenTokenizer, PrfContentBecomesOneList) {
  Tree t("(parts (part R1))\n(more)\n", QE_ZUKEN_PRF);
  ASSERT_TRUE(t.ok);
  ASSERT_NE(t.root(), nullptr);
  // The text has no list named prf; this root is added to hold the top-level lists that stand side
  // by side.
  EXPECT_EQ(t.root()->GetName(), "prf");
  EXPECT_EQ(Names(t.root()), "parts|more");
}

TEST(ZukenTokenizer, DamageNamesTheLine) {
  struct Case {
    const char* name;
    const char* text;
    int32_t role;
    qeZukenSyntax kind;
    int32_t line;
  };
  const Case cases[] = {
      {"close without list", "(pcf (a))\n)\n", QE_ZUKEN_PCF, qeZukenSyntax::UnopenedClose, 2},
      {"list open at the end", "(pcf\n (a\n (b c)\n", QE_ZUKEN_PCF, qeZukenSyntax::OpenList, 2},
      {"string open at the end", "(pcf\n(a \"open\nstill\n", QE_ZUKEN_PCF, qeZukenSyntax::OpenString, 3},
      {"prf: extra close", "(a))\n", QE_ZUKEN_PRF, qeZukenSyntax::UnopenedClose, 1},
      {"prf: open list", "(a (b)\n", QE_ZUKEN_PRF, qeZukenSyntax::OpenList, 1},
  };
  for (const Case& c : cases) {
    Tree t(c.text, c.role);
    EXPECT_FALSE(t.ok) << c.name;
    EXPECT_EQ(t.error.kind, c.kind) << c.name;
    EXPECT_EQ(t.error.line, c.line) << c.name;
  }
}

TEST(ZukenTokenizer, LongLinesStayWhole) {
  std::string word(200000, 'x');
  Tree t("(pcf (v " + word + " tail))\n");
  ASSERT_TRUE(t.ok);
  EXPECT_EQ(t.root()->Find("v")->GetValueView(0).size(), word.size());
  EXPECT_EQ(t.root()->Find("v")->GetValueView(1), "tail");
}

TEST(ZukenTokenizer, AMillionNestedListsReadQueryAndFree) {
  // Deep enough that a recursive parse, search or destructor would be likely to exhaust the call
  // stack, so these steps have to work without recursion per level.
  const int depth = 1000000;
  std::string text = "(pcf\n";
  text.reserve(static_cast<size_t>(depth) * 5 + 32);
  for (int i = 0; i < depth; ++i) text += "(n ";
  text += "(leaf 7)";
  text.append(static_cast<size_t>(depth), ')');
  text += ")\n";
  auto t = std::make_unique<Tree>(text);
  ASSERT_TRUE(t->ok);
  qeZukenNode* leaf = t->root()->Find("leaf");
  ASSERT_NE(leaf, nullptr);
  EXPECT_EQ(leaf->GetDepth(), depth + 1);
  EXPECT_EQ(leaf->GetValueView(0), "7");
  std::vector<qeZukenNode*> all;
  t->root()->CollectAll("n", all);
  EXPECT_EQ(all.size(), static_cast<size_t>(depth));
  // An absent name gives the search no early match, so it has to get through the full depth and
  // end.
  EXPECT_EQ(t->root()->Find("absent"), nullptr);
  t.reset();  // freeing never walks the tree
}

TEST(ZukenNode, QueriesTable) {
  Tree t("(pcf (a (b 1) (c (b 2)) (b 3)) (b 4))\n");
  ASSERT_TRUE(t.ok);
  qeZukenNode* a = t.root()->Find("a");
  std::vector<qeZukenNode*> list;
  // The search covers all levels below a; the b holding 4 is a sibling of a and stays out.
  a->CollectAll("b", list);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[1]->GetValueView(0), "2");  // pre-order: c's b before the last
  list.clear();
  a->CollectChildren("b", list);
  EXPECT_EQ(list.size(), 2u);
  list.clear();
  // Find gives the first match in pre-order, the b holding 1. CollectAll counts its start node,
  // while CollectDescendants leaves it out.
  t.root()->Find("b")->CollectAll("b", list);  // the node itself
  EXPECT_EQ(list.size(), 1u);
  list.clear();
  a->CollectDescendants("a", list);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(a->FindChild("c")->GetName(), "c");
  // FindChild also matches the node it is called on, but reaches no deeper than direct children:
  // the leaf 1 is a grandchild of a and is not found.
  EXPECT_EQ(a->FindChild("a"), a);
  EXPECT_EQ(a->FindDescendant("a"), nullptr);
  EXPECT_EQ(a->FindChild("1"), nullptr);
  const qeZukenNode* b = a->Find("b");
  EXPECT_EQ(b->GetValue(0), qeString("1"));
  EXPECT_EQ(b->GetValue(2), qeString(""));  // beyond the children
  qeString target("old");
  // The first child of c is itself a list, so the value is that list's name.
  EXPECT_TRUE(a->FormatValue("c", 0, target));
  EXPECT_EQ(target, qeString("b"));
  EXPECT_FALSE(a->FormatValue("zz", 0, target));
  EXPECT_EQ(qePcbParserZKN::GetKeywordValue(a, "absent", 0), qeString(""));
  // A null node is accepted and gives the same result as an absent keyword.
  EXPECT_EQ(qePcbParserZKN::GetKeywordValue(nullptr, "b", 0), qeString(""));
}

TEST(ZukenNode, FlagWords) {
  for (const char* yes : {"TRUE", "ON", "YES", "ENABLE"}) EXPECT_TRUE(qePcbParserZKN::IsFlagOn(yes)) << yes;
  // Matching is by exact case, so "on" does not count as ON, and an unknown word such as "1" is
  // off.
  for (const char* no : {"FALSE", "OFF", "NO", "DISABLE", "on", "", "1"}) EXPECT_FALSE(qePcbParserZKN::IsFlagOn(no)) << no;
}

TEST(ZukenSections, TechnologyContainerOnlyDirectlyBelowPcf) {
  qeTest::ZukenBoard b;
  b.Load("(pcf (x (technologyContainer (deep))) (technologyContainer (top)) (pads (one)) (pads (two)))\n");
  ASSERT_NE(b.reader->GetSection("technologyContainer"), nullptr);
  EXPECT_NE(b.reader->GetSection("technologyContainer")->Find("top"), nullptr);
  ASSERT_NE(b.reader->GetSection("pads"), nullptr);
  EXPECT_NE(b.reader->GetSection("pads")->Find("two"), nullptr);  // a later section replaces
  // The first board cannot show that the nested container is ignored, since the later one could
  // simply have replaced it. Here the nested one stands alone.
  qeTest::ZukenBoard deep;
  deep.Load("(pcf (x (technologyContainer (deep))))\n");
  EXPECT_EQ(deep.reader->GetSection("technologyContainer"), nullptr);
}

TEST(ZukenSections, ReadingAFileAgainForgetsItsOldSections) {
  qeTest::ZukenBoard b;
  b.Load("(pcf (technologyContainer (a)) (nets (n1)))\n", "(ftf (pads (p1)))\n");
  ASSERT_NE(b.reader->GetSection("pads"), nullptr);
  // Sections are forgotten by file role: reading pcf text again drops both earlier pcf sections,
  // although the new text mentions neither.
  ASSERT_TRUE(b.reader->TokenizeText("(pcf (header))\n", QE_ZUKEN_PCF));
  EXPECT_EQ(b.reader->GetSection("nets"), nullptr);
  EXPECT_EQ(b.reader->GetSection("technologyContainer"), nullptr);
  EXPECT_NE(b.reader->GetSection("pads"), nullptr);  // the ftf tree stays
}
