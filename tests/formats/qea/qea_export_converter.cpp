// Test support: turns a file in the writer's export layout into the import
// layout the reader takes, so that a written board can be read back.
//
// Where the layouts differ: a version comment is added; conductor layers are
// numbered 1..n with the bottom as n (the export writes 4094); STACKLIB's
// flip flag becomes a flip word; LAYOUT gains the layout pin count and loses
// the fill count; COMP gains a shape count and the edited flag; a net's
// routing and fill blocks are merged into one NET with the import counts,
// its fill SHAPE blocks becoming FILL blocks; POINT loses the pin field and
// TIE quotes its pin. Block counts are recounted from what follows.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "qea_writer_support.h"

namespace qeTest {
namespace {

struct Node {
  std::vector<std::string> fields;
  std::vector<std::unique_ptr<Node>> children;
  std::string end;  // the closing line's keyword, empty for a single line
};

bool OpensBlock(const std::string& keyword) {
  static const char* kBlocks[] = {"STACKUP", "LIBRARY", "PADLIB", "STACKLIB", "COMPLIB", "LAYOUT", "COMP",
                                  "NET",     "TRACE",   "TEAR",   "SHAPE",    "VOID"};
  for (const char* b : kBlocks)
    if (keyword == b) return true;
  return false;
}

void Parse(const std::vector<std::string>& lines, size_t& i, Node& parent) {
  while (i < lines.size()) {
    const std::string& line = lines[i++];
    if (line.empty()) continue;
    std::vector<std::string> fields = SplitFields(line);
    if (fields[0] == "END") return;
    auto node = std::make_unique<Node>();
    node->fields = std::move(fields);
    if (OpensBlock(node->fields[0])) {
      node->end = node->fields[0];
      Parse(lines, i, *node);
    }
    parent.children.push_back(std::move(node));
  }
}

int Count(const Node& node, const char* keyword) {
  int n = 0;
  for (const auto& c : node.children) n += c->fields[0] == keyword;
  return n;
}

class Converter {
 public:
  void Run(Node& root) {
    for (auto& c : root.children)
      if (c->fields[0] == "STACKUP") bottom_ = c->fields[2];
    Convert(root);
  }

 private:
  std::string Layer(const std::string& field) const {
    if (field == "4094") return bottom_;
    if (field == "All Layers") return "0";
    return field;
  }

  void Convert(Node& node) {
    std::vector<std::string>& f = node.fields;
    const std::string keyword = f.empty() ? "" : f[0];
    if (keyword == "LAYER") f[1] = Layer(f[1]);
    if (keyword == "LIBRARY")
      f = {"LIBRARY", std::to_string(Count(node, "PADLIB")), std::to_string(Count(node, "HOLELIB")),
           std::to_string(Count(node, "STACKLIB")), std::to_string(Count(node, "COMPLIB"))};
    if (keyword == "STACKLIB") f[6] = f[6] == "T" ? "eFlipNo" : "eFlipSurface";
    if (keyword == "PAD") f[2] = Layer(f[2]);
    if (keyword == "SHAPE" || keyword == "FILL" || keyword == "TRACE" || keyword == "TEAR" || keyword == "TIE") f[1] = Layer(f[1]);
    if (keyword == "LABEL") f[4] = Layer(f[4]);
    if (keyword == "VIA") f[4] = Layer(f[4]), f[5] = Layer(f[5]);
    if (keyword == "POINT" && f.size() > 4) f.resize(4);
    if (keyword == "TIE" && f.size() > 7) f[7] = "\"" + f[7] + "\"";
    if (keyword == "COMP" && f[12] == "T") TurnMirrored(node);
    if (keyword == "COMP")
      f = {f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], Layer(f[8]), f[9], f[10], "0", f[11], f[12], "F", f[13]};
    if (keyword == "LAYOUT") MergeNets(node);
    for (auto& c : node.children) Convert(*c);
    if (keyword == "LAYOUT")
      f = {f[0], f[1], f[2], f[3], f[4], f[5], "0", std::to_string(Count(node, "LABEL")),
           std::to_string(Count(node, "SHAPE")), std::to_string(Count(node, "COMP")), std::to_string(Count(node, "NET"))};
  }

  // The import layout gives a mirrored component and its pins angles half
  // a turn from the ones the board keeps (and the export writes).
  static void TurnMirrored(Node& comp) {
    auto turn = [](std::string& field) {
      double a = std::stod(field) + 180;
      while (a >= 360) a -= 360;
      field = std::to_string(a);
    };
    turn(comp.fields[7]);
    for (auto& c : comp.children)
      if (c->fields[0] == "PIN") turn(c->fields[4]);
  }

  // One NET per name, with the import counts; fill shapes become FILL.
  static void MergeNets(Node& layout) {
    std::vector<std::unique_ptr<Node>> kept;
    std::map<std::string, Node*> byName;
    for (auto& c : layout.children) {
      if (c->fields[0] != "NET") {
        kept.push_back(std::move(c));
        continue;
      }
      for (auto& r : c->children)
        if (r->fields[0] == "SHAPE") r->fields[0] = r->end = "FILL";
      auto found = byName.find(c->fields[1]);
      if (found == byName.end()) {
        byName[c->fields[1]] = c.get();
        kept.push_back(std::move(c));
      } else {
        for (auto& r : c->children) found->second->children.push_back(std::move(r));
      }
    }
    layout.children = std::move(kept);
    for (auto& [name, net] : byName)
      net->fields = {"NET", name, std::to_string(Count(*net, "TRACE")), std::to_string(Count(*net, "FILL")),
                     std::to_string(Count(*net, "VIA")), std::to_string(Count(*net, "TEAR")),
                     std::to_string(Count(*net, "TIE"))};
  }

  std::string bottom_ = "4094";
};

void Print(const Node& node, std::string& out) {
  if (!node.fields.empty()) {
    for (size_t i = 0; i < node.fields.size(); ++i) out += (i ? "\t" : "") + node.fields[i];
    out += "\r\n";
  }
  for (const auto& c : node.children) Print(*c, out);
  if (!node.end.empty()) out += "END\t" + node.end + "\r\n";
}

}  // namespace

std::string ExportToImportLayout(const std::string& exported) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < exported.size()) {
    size_t lf = exported.find('\n', start);
    if (lf == std::string::npos) lf = exported.size();
    std::string line = exported.substr(start, lf - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] != '#') lines.push_back(line);
    start = lf + 1;
  }
  Node root;
  size_t i = 0;
  Parse(lines, i, root);
  Converter().Run(root);
  std::string out = "#\tVersion\t:\t20180803\r\n";
  Print(root, out);
  return out;
}

}  // namespace qeTest
