// The net-length engine on generated boards: results checked against a
// shortest-path search written apart from the engine (and, through a dump,
// against networkx), the same results on every run, on a copy read back
// from its archive and under a German locale.
#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cstdlib>
#include <fstream>
#include <map>
#include <queue>
#include <string>
#include <utility>
#include <vector>

#include "model/qeMgrObjCad.h"
#include "model/qeSyntheticBoard.h"
#include "net_length_fixtures.h"

namespace qeTest {
namespace {

std::string Number(double value) {
  char text[64];
  const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 17).ptr;
  return std::string(text, end);
}

std::string Fixed(double value) {
  char text[64];
  const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6).ptr;
  return std::string(text, end);
}

std::string PinKey(const qeInstPin* pin) {
  if (pin == nullptr) return "-";
  const qeInstComp* owner = qeInstVia::GetOwnerComponent(pin);
  return std::string(owner != nullptr ? static_cast<const char*>(owner->GetRefDes()) : "?") + "." +
         static_cast<const char*>(pin->GetPinNumber());
}

// Everything a user sees of the results, in the engine's order.
std::vector<std::string> Signature(const qeNetLength& engine) {
  std::vector<std::string> lines;
  for (auto it = engine.GetResultGroups(); it.GetNode() != nullptr;) {
    const std::string key = static_cast<const char*>(it.GetKey());
    const qeNetLength::ItemVector* items = it.GetNext();
    for (int32_t i = 0; items != nullptr && i < items->GetCount(); ++i) {
      const qeNetLengthResultItem& item = *items->GetAt(i);
      std::string line = key + "|" + static_cast<const char*>(item.GetNetName()) + "|" + PinKey(item.GetStartPin()) +
                         ">" + PinKey(item.GetEndPin()) + "|";
      for (int32_t p = 0; p < item.GetPins().GetCount(); ++p) line += PinKey(item.GetPins().GetAt(p)) + ",";
      const PathLength length = LengthOf(item);
      line += "|" + std::to_string(item.GetTraces().GetCount()) + "|" + Fixed(length.routed) + "|" +
              Fixed(length.unrouted) + "|" + std::to_string(item.GetViaCount());
      lines.push_back(line);
    }
  }
  return lines;
}

void SelectAllNets(qeLibBoard& board) {
  const auto& nets = board.GetNetManager()->GetNets();
  for (int32_t i = 0; i < nets.GetCount(); ++i) board.GetSelectionManager().SetObjectMode(nets.GetAt(i), true, 1);
}

std::unique_ptr<NetLengthDesign> Generate(const stSyntheticNets& what) {
  auto design = std::make_unique<NetLengthDesign>();
  design->Attach();
  qeFillSyntheticNetBoard(*design->board, what);
  return design;
}

// ------------------------------------------------- independent oracle

// The trace graph as the engine should see it on a generated board, where
// every layer change happens at a through pin or via: one node per end
// point, one edge per trace or guide between the free ends of its chain.
struct Graph {
  std::map<std::pair<int64_t, int64_t>, int32_t> ids;
  std::vector<std::vector<std::pair<int32_t, double>>> edges;
  std::vector<std::string> dump;

  int32_t Node(const qePoint& p) {
    const std::pair<int64_t, int64_t> key(std::llround(p.x * 1e6), std::llround(p.y * 1e6));
    const auto found = ids.find(key);
    if (found != ids.end()) return found->second;
    ids.emplace(key, static_cast<int32_t>(edges.size()));
    edges.emplace_back();
    return static_cast<int32_t>(edges.size()) - 1;
  }
  static bool Same(const qePoint& a, const qePoint& b) { return std::fabs(a.x - b.x) < 1e-6 && std::fabs(a.y - b.y) < 1e-6; }

  void AddChain(const std::vector<const qeNetSeg*>& chain) {
    double length = 0;
    for (const qeNetSeg* s : chain) length += std::hypot(s->end.x - s->start.x, s->end.y - s->start.y);
    qePoint a = chain.front()->start, b = chain.back()->end;
    if (chain.size() > 1) {
      const qeNetSeg* second = chain[1];
      if (Same(chain.front()->start, second->start) || Same(chain.front()->start, second->end)) a = chain.front()->end;
      const qeNetSeg* before = chain[chain.size() - 2];
      if (Same(chain.back()->end, before->start) || Same(chain.back()->end, before->end)) b = chain.back()->start;
    }
    const int32_t u = Node(a), v = Node(b);
    edges[u].push_back({v, length});
    edges[v].push_back({u, length});
    dump.push_back("E " + Number(a.x) + " " + Number(a.y) + " " + Number(b.x) + " " + Number(b.y) + " " + Number(length));
  }

  explicit Graph(const qeLibBoard& board) {
    for (int32_t i = 0; i < board.GetChildren().GetCount(); ++i) {
      const qeCadPcb* child = board.GetChildren().GetAt(i);
      if (child->GetTypeCode() == QE_TYPE_NETTRACE) {
        std::vector<const qeNetSeg*> chain;
        const auto& segments = static_cast<const qeNetTrace*>(child)->GetSegments();
        for (int32_t k = 0; k < segments.GetCount(); ++k) chain.push_back(segments.GetAt(k));
        if (!chain.empty()) AddChain(chain);
      } else if (child->GetTypeCode() == QE_TYPE_NETSEGGUIDE) {
        AddChain({static_cast<const qeNetSeg*>(child)});
      }
    }
  }

  // Dijkstra from one point; -1 for points not reached.
  std::vector<double> From(const qePoint& p) {
    std::vector<double> dist(edges.size(), -1);
    const auto found = ids.find({std::llround(p.x * 1e6), std::llround(p.y * 1e6)});
    if (found == ids.end()) return dist;
    using Entry = std::pair<double, int32_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
    queue.push({0, found->second});
    std::vector<char> done(edges.size(), 0);
    while (!queue.empty()) {
      const auto [d, u] = queue.top();
      queue.pop();
      if (done[u]) continue;
      done[u] = 1;
      dist[u] = d;
      for (const auto& [v, w] : edges[u])
        if (!done[v]) queue.push({d + w, v});
    }
    return dist;
  }

  double Distance(const std::vector<double>& dist, const qePoint& p) const {
    const auto found = ids.find({std::llround(p.x * 1e6), std::llround(p.y * 1e6)});
    return found == ids.end() ? -1 : dist[found->second];
  }
};

// The pins of placed parts on a net in board order: the targets of a
// measurement, in the order the engine makes its items.
std::vector<qeInstPin*> NetPins(const qeLibBoard& board, const qeString& net) {
  std::vector<qeInstPin*> pins;
  for (int32_t i = 0; i < board.GetChildren().GetCount(); ++i) {
    const qeCadPcb* child = board.GetChildren().GetAt(i);
    if (child->GetTypeCode() != QE_TYPE_INSTCOMP) continue;
    const auto& own = static_cast<const qeInstComp*>(child)->GetPins();
    for (int32_t k = 0; k < own.GetCount(); ++k)
      if (own.GetAt(k)->GetNetName() == net) pins.push_back(own.GetAt(k));
  }
  return pins;
}

TEST(NetLengthOracle, ShortestLengthsMatchAnIndependentSearchOnRandomBoards) {
  const char* dumpDir = std::getenv("NORVANE_NETLENGTH_DUMP");
  int32_t compared = 0, unreachable = 0;
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    stSyntheticNets what;
    what.nets = 1 + static_cast<int32_t>(seed % 3);
    what.seed = seed;
    what.seriesParts = false;
    what.guides = seed % 2 == 0;
    what.meshSize = seed % 10 == 0 ? 3 : 0;
    auto design = Generate(what);
    SelectAllNets(*design->board);
    qeNetLength engine;
    engine.SetBoard(design->board.get());
    engine.Run();
    ASSERT_EQ(engine.GetCutSearchCount(), 0) << "seed " << seed;
    Graph graph(*design->board);
    std::vector<std::string> dump = graph.dump;
    for (auto it = engine.GetResultGroups(); it.GetNode() != nullptr;) {
      const qeNetLength::ItemVector* items = it.GetNext();
      ASSERT_GT(items->GetCount(), 0);
      const qeNetLengthResultItem& first = *items->GetAt(0);
      std::vector<qeInstPin*> targets = NetPins(*design->board, first.GetNetName());
      std::erase(targets, first.GetStartPin());
      ASSERT_EQ(static_cast<size_t>(items->GetCount()), targets.size()) << "seed " << seed;
      const qePoint from = first.GetStartPin()->GetOrigin();
      const std::vector<double> dist = graph.From(from);
      for (int32_t i = 0; i < items->GetCount(); ++i) {
        const qeNetLengthResultItem& item = *items->GetAt(i);
        const qePoint to = targets[i]->GetOrigin();
        const double expected = graph.Distance(dist, to);
        if (expected < 0) {
          EXPECT_EQ(item.GetEndPin(), nullptr) << "seed " << seed << " item " << i;
          ++unreachable;
        } else {
          EXPECT_EQ(item.GetEndPin(), targets[i]) << "seed " << seed << " item " << i;
          EXPECT_NEAR(LengthOf(item).Total(), expected, 1e-6) << "seed " << seed << " item " << i;
          ++compared;
        }
        dump.push_back("Q " + Number(from.x) + " " + Number(from.y) + " " + Number(to.x) + " " + Number(to.y) + " " +
                       (item.GetEndPin() != nullptr ? Number(LengthOf(item).Total()) : std::string("-1")));
      }
    }
    if (dumpDir != nullptr) {
      std::ofstream out(std::string(dumpDir) + "/board" + std::to_string(seed) + ".txt");
      for (const std::string& line : dump) out << line << "\n";
    }
  }
  // The boards are varied enough to mean something.
  EXPECT_GT(compared, 1000);
  EXPECT_GT(unreachable, 0);
}

TEST(NetLengthOracle, AMeshWithAPinAtEveryPointIsOneSearchWhoseWorkGrowsWithTheNet) {
  // One net routed as an n x n grid with a pin at every point: n^2 - 1
  // targets of one start pin. Every length is the independent search's,
  // and the walks' steps grow with the traces (2n(n-1)), not with targets
  // times traces as one search per target would.
  int64_t steps[2] = {0, 0};
  for (int k = 0; k < 2; ++k) {
    const int32_t n = k == 0 ? 8 : 16;
    SCOPED_TRACE(n);
    stSyntheticNets what;
    what.nets = 0;
    what.meshSize = n;
    what.meshPinEverywhere = true;
    auto design = Generate(what);
    SelectAllNets(*design->board);
    qeNetLength engine;
    engine.SetBoard(design->board.get());
    engine.Run();
    EXPECT_EQ(engine.GetCutSearchCount(), 0);
    steps[k] = engine.GetStepCount();
    Graph graph(*design->board);
    int32_t compared = 0;
    for (auto it = engine.GetResultGroups(); it.GetNode() != nullptr;) {
      const qeNetLength::ItemVector* items = it.GetNext();
      ASSERT_EQ(items->GetCount(), n * n - 1);
      const std::vector<double> dist = graph.From(items->GetAt(0)->GetStartPin()->GetOrigin());
      for (int32_t i = 0; i < items->GetCount(); ++i) {
        const qeNetLengthResultItem& item = *items->GetAt(i);
        ASSERT_NE(item.GetEndPin(), nullptr) << i;
        EXPECT_NEAR(LengthOf(item).Total(), graph.Distance(dist, item.GetEndPin()->GetOrigin()), 1e-6) << i;
        ++compared;
      }
    }
    EXPECT_EQ(compared, n * n - 1);
  }
  // Four times the traces (112 to 480) and four times the targets: about
  // four times the steps, where a search per target took about sixteen.
  EXPECT_LT(steps[1], steps[0] * 6);
}

// ------------------------------------------------- determinism and locale

std::unique_ptr<NetLengthDesign> CopyThroughArchive(const NetLengthDesign& source) {
  constexpr uint32_t kVersion = 20200101;
  qeArchiveString out;
  out.SetVersion(kVersion);
  qeWriteOptionalObject(out, source.library.get());
  qeWriteOptionalObject(out, source.parts.get());
  qeWriteOptionalObject(out, source.nets.get());
  WriteOptionalObject(out, source.board.get());
  qeArchiveString in;
  in.Load(out.GetData(), out.GetLength());
  in.SetVersion(kVersion);
  auto copy = std::make_unique<NetLengthDesign>();
  copy->layers.reset();
  qeMgrPcbLib* library = nullptr;
  qeReadOptionalObject(in, library);
  copy->library.reset(library);
  qeMgrPart* parts = nullptr;
  qeReadOptionalObject(in, parts);
  copy->parts.reset(parts);
  qeMgrNet* nets = nullptr;
  qeReadOptionalObject(in, nets);
  copy->nets.reset(nets);
  uint32_t code = 0;
  in >> code;
  if (code != 0) copy->board->Read(in);
  EXPECT_FALSE(in.HasFailed());
  qeLibBoard& board = *copy->board;
  board.SetLibraryManager(copy->library.get());
  board.SetNetManager(copy->nets.get());
  board.SetPartManager(copy->parts.get());
  copy->library->LinkAll(&board);
  board.Link(&board);
  board.XGenerateNetTrace();
  board.UpdateNetConnections();
  board.GetSelectionManager().ClearSelection();
  return copy;
}

TEST(NetLengthRuns, SameItemsInTheSameOrderOnEveryRunOnACopyAndUnderAGermanLocale) {
  stSyntheticNets what;
  what.nets = 400;
  what.seed = 7;
  auto design = Generate(what);
  SelectAllNets(*design->board);
  qeNetLength engine;
  engine.SetBoard(design->board.get());
  engine.Run();
  const std::vector<std::string> first = Signature(engine);
  ASSERT_GT(first.size(), 800u);
  // Items that run through a series resistor and an eight-pin network are
  // among them.
  int32_t crossing = 0;
  for (auto it = engine.GetResultGroups(); it.GetNode() != nullptr;) {
    const qeNetLength::ItemVector* items = it.GetNext();
    for (int32_t i = 0; i < items->GetCount(); ++i) crossing += items->GetAt(i)->CrossesNets() ? 1 : 0;
  }
  EXPECT_GT(crossing, 10);
  engine.Run();
  EXPECT_EQ(Signature(engine), first);

  // A run over a few nets scans the board for them instead of mapping it
  // all: the same items either way.
  design->board->GetSelectionManager().ClearSelection();
  const auto& nets = design->nets->GetNets();
  for (int32_t i = 0; i < nets.GetCount(); i += nets.GetCount() / 10)
    design->board->GetSelectionManager().SetObjectMode(nets.GetAt(i), true, 1);
  engine.Run();
  const std::vector<std::string> scanned = Signature(engine);
  engine.SetScanLimit(0);
  engine.Run();
  EXPECT_EQ(Signature(engine), scanned);
  EXPECT_GT(scanned.size(), 10u);
  engine.SetScanLimit(16);
  SelectAllNets(*design->board);

  auto copy = CopyThroughArchive(*design);
  ASSERT_EQ(copy->board->GetChildren().GetCount(), design->board->GetChildren().GetCount());
  SelectAllNets(*copy->board);
  qeNetLength other;
  other.SetBoard(copy->board.get());
  other.Run();
  EXPECT_EQ(Signature(other), first);

  // A German locale writes decimal commas with printf and reads them with
  // atof; the engine's numbers go through neither.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
  engine.Run();
  const std::vector<std::string> german = Signature(engine);
  qeString distance;
  for (int32_t i = 0; i < design->board->GetChildren().GetCount() && distance.IsEmpty(); ++i)
    if (design->board->GetChildren().GetAt(i)->GetTypeCode() == QE_TYPE_NETTRACE)
      distance = design->board->GetChildren().GetAt(i)->GetAttribute("Distance to the destination");
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(german, first);
  ASSERT_FALSE(distance.IsEmpty());
  EXPECT_EQ(std::string(distance).find(','), std::string::npos) << distance;
  EXPECT_NE(std::string(distance).find('.'), std::string::npos) << distance;
}

}  // namespace
}  // namespace qeTest
