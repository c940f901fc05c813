// Writing a board into PADS Layout: the component and label passes that
// follow "update parts to PADS" on 10k components with two reference labels
// each, against the in-process fake PADS Layout (whose answers cost next to
// nothing, so the time is our side's), beside a plain lookup of the 10k
// reference designators in the same board. Every component sits 5 basic
// units from where PADS Layout holds it and each label 20 units, so every
// component is moved and every label is sent; the fake is put back before
// each run. The counter "calls/comp" is the number of dispatch calls per
// component, which a real PADS Layout multiplies by its own answer time.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "geometry/qeUnits.h"
#include "integration/runningapps/qePadsLayoutExchange.h"
#include "model/qeInstComp.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrLayer.h"
#include "model/qePcbGraphicLabel.h"
#include "model/qePcbLayer.h"
#include "tests/integration/runningapps/fake_pads_parts.h"

namespace {

using namespace qeLibrary;
using qeTest::FakePadsComp;
using qeTest::FakePadsLabel;

constexpr int kComponents = 10000;  // the peer's count, and the largest run
constexpr const char* kDesign = "/designs/bench.pcb";

std::string Name(int i) { return "U" + std::to_string(i + 1); }

struct Setup {
  explicit Setup(int components) : count(components) {
    host.Register(qePowerPCB::kProgId, [this] { return pads.app; });
    host.SetBound(kDesign, pads.doc);
    board.SetUnit(QE_UNIT_BASIC);
    for (int32_t id : {1, 4094}) {
      auto* layer = new qePcbLayer();
      layer->SetLayer(id);
      layers.AddLayer(layer);
    }
    board.SetLayerManager(&layers);
    std::vector<FakePadsComp> padsComps;
    for (int i = 0; i < count; ++i) {
      const double x = (i % 100) * 1000.0, y = (i / 100) * 1000.0;
      auto* comp = new qeInstComp();
      comp->SetRefDes(Name(i).c_str());
      comp->SetPosition(qePoint(x, y));
      for (int k = 0; k < 2; ++k) {
        auto* label = new qePcbLabel();
        label->SetLabelKind(2);
        label->SetLayer(0x10002001);
        label->position = qePoint(x + 100 * k, y);
        comp->AddLabel(label);
      }
      board.AddChild(comp);
      FakePadsComp p{Name(i), x + 5, y, 0, 1, false, {}};
      for (int k = 0; k < 2; ++k) {
        FakePadsLabel l;
        l.x = x + 100 * k + 20;
        l.y = y;
        l.width = 0.127;
        p.labels.push_back(l);
      }
      padsComps.push_back(p);
      start.push_back(p);
    }
    parts = std::make_unique<qeTest::FakePadsParts>(host, pads, 0, 0, padsComps);
  }
  // Puts PADS Layout back where the run found it.
  void Reset() {
    for (size_t i = 0; i < start.size(); ++i) {
      parts->comps[i]->Prop(14009, start[i].x).Prop(14010, start[i].y);
      for (size_t k = 0; k < start[i].labels.size(); ++k) parts->labels[i][k]->Prop(42001, start[i].labels[k].x);
    }
    host.transcript().clear();
  }

  int count;
  qeTest::FakeHost host;
  plat::ScopedAutomationHost scope{&host};
  qeTest::FakePads pads{host, "9.5", 1};
  std::unique_ptr<qeTest::FakePadsParts> parts;
  std::vector<FakePadsComp> start;
  qeMgrLayer layers;
  qeLibBoard board;
};

// One board and fake per size, made once.
Setup& Shared(int components) {
  static std::map<int, std::unique_ptr<Setup>> setups;
  std::unique_ptr<Setup>& setup = setups[components];
  if (!setup) setup = std::make_unique<Setup>(components);
  return *setup;
}

// 1k and 10k components: the time grows with the count, not faster.
void BM_UpdatePartsToPads(benchmark::State& state) {
  Setup& s = Shared(static_cast<int>(state.range(0)));
  size_t calls = 0;
  for (auto _ : state) {
    state.PauseTiming();
    s.Reset();
    state.ResumeTiming();
    qePadsLayoutExchange exchange(&s.board, false);
    benchmark::DoNotOptimize(exchange.UpdateComponents(kDesign));
    benchmark::DoNotOptimize(exchange.UpdateLabels(kDesign));
    calls = s.host.transcript().size();
  }
  state.counters["calls/comp"] = static_cast<double>(calls) / s.count;
}
BENCHMARK(BM_UpdatePartsToPads)->Arg(1000)->Arg(kComponents)->Unit(benchmark::kMillisecond);

// The peer: the board lookup of every reference designator alone.
void BM_LookupNames_10k(benchmark::State& state) {
  Setup& s = Shared(kComponents);
  std::vector<qeString> names;
  for (int i = 0; i < kComponents; ++i) names.emplace_back(Name(i).c_str());
  for (auto _ : state) {
    int found = 0;
    for (const qeString& name : names) found += s.board.FindComponent(name, false) != nullptr;
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_LookupNames_10k)->Unit(benchmark::kMillisecond);

}  // namespace
