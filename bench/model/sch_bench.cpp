// Loading a large schematic sheet: reading it back from memory (which links
// every pin to the wire that ends on it) and linking alone. The sheet holds
// a chain of two-pin parts joined by single wires plus one ground group of
// many nets, so a pin on the ground net searches through all of them.
#include <benchmark/benchmark.h>

#include <string>

#include "foundation/qeArchive.h"
#include "model/qeSchematic.h"

using namespace qeLibrary;

namespace {

constexpr uint32_t kVersion = 20200101;

qeSchPin* Pin(const char* name, const qeString& net, double x, double y) {
  auto* pin = new qeSchPin();
  pin->pinName = name;
  pin->netName = net;
  pin->position = qePoint(x, y);
  pin->stroke = qeLine(x, y, x, y + 1);
  return pin;
}

qeSchNet* Wire(const qeString& name, double x1, double y1, double x2, double y2) {
  auto* net = new qeSchNet();
  net->name = name;
  auto* seg = new qeSchNetSeg();
  seg->start = qePoint(x1, y1);
  seg->end = qePoint(x2, y2);
  seg->width = 0.1;
  net->AddMember(seg);
  return net;
}

// `parts` resistors in a row; pin 1 of each on its own net to the previous
// part, pin 2 on "GND" through a short stub net of its own.
qeSchematic* BuildSchematic(int parts) {
  auto* sch = new qeSchematic();
  auto* sheet = new qeSchSheet();
  sch->AddSheet(sheet);
  auto* ground = new qeSchSameNet();
  ground->name = "GND";
  for (int i = 0; i < parts; ++i) {
    const double x = 10.0 * i;
    qeString net;
    net.Format("N%d", i);
    auto* inst = new qeSchInst();
    inst->refDes.Format("R%d", i + 1);
    inst->AddPin(Pin("1", net, x, 0));
    inst->AddPin(Pin("2", "GND", x, -10));
    sheet->AddItem(inst);
    auto* group = new qeSchSameNet();
    group->name = net;
    group->AddNet(Wire(net, x - 8, 0, x, 0));
    sheet->AddItem(group);
    ground->AddNet(Wire("GND", x, -10, x, -12));
  }
  sheet->AddItem(ground);
  sheet->BuildTypedLists();
  return sch;
}

std::string Bytes(const qeSchematic& sch) {
  qeArchiveString ar;
  ar.SetVersion(kVersion);
  WriteSchObject(ar, sch);
  return std::string(ar.GetData(), static_cast<size_t>(ar.GetLength()));
}

void BM_SchReadSheet(benchmark::State& state) {
  qeSchematic* source = BuildSchematic(static_cast<int>(state.range(0)));
  const std::string bytes = Bytes(*source);
  delete source;
  for (auto _ : state) {
    qeArchiveString ar;
    ar.Load(bytes.data(), static_cast<int32_t>(bytes.size()));
    ar.SetVersion(kVersion);
    qeSchematic* sch = nullptr;
    qeReadSchChild(ar, sch);
    benchmark::DoNotOptimize(sch);
    delete sch;
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SchLinkPinsToNets(benchmark::State& state) {
  qeSchematic* sch = BuildSchematic(static_cast<int>(state.range(0)));
  qeSchSheet* sheet = sch->GetSheets().GetAt(0);
  for (auto _ : state) sheet->LinkPinsToNets();
  state.SetItemsProcessed(state.iterations() * state.range(0));
  delete sch;
}

}  // namespace

BENCHMARK(BM_SchReadSheet)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SchLinkPinsToNets)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);
