// Stroking 100 000 labels of ten characters, as a board's reference
// designators and values are stroked when a design is opened.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "fonts/CFontLib.h"
#include "fonts/qeFontTextStroker.h"
#include "foundation/qeString.h"
#include "geometry/qeGfxLabel.h"

using namespace qeLibrary;

namespace {

constexpr int kLabels = 100000;

std::vector<qeString> MakeLabels() {
  static const char* const kWords[] = {"R1024 10K ", "C17 100nF ", "U3 LM358AD", "J2 HDR-2X5",
                                       "TP14 GND_A", "Q7 BSS138 ", "L1 4.7uH 3", "D12 1N4148"};
  std::vector<qeString> labels;
  labels.reserve(kLabels);
  for (int i = 0; i < kLabels; ++i) labels.emplace_back(kWords[i % 8]);
  return labels;
}

void StrokeLabels(benchmark::State& state, const char* fontName, int angleMode) {
  const std::vector<qeString> labels = MakeLabels();
  const qeString font(fontName);
  long segments = 0;
  for (auto _ : state) {
    for (int i = 0; i < kLabels; ++i) {
      CFontLib lib;
      segments += lib.StrokeText(labels[i], font, (i * 37) % 360, i & 1, angleMode, 2, 32,
                                 i * 0.5, i * 0.25, 1.27, 1.27, 0.127);
    }
  }
  benchmark::DoNotOptimize(segments);
  state.SetItemsProcessed(state.iterations() * kLabels);
  state.counters["segments/label"] =
      static_cast<double>(segments) / static_cast<double>(state.iterations() * kLabels);
}

void BM_Stroke100kLabels_Pads(benchmark::State& state) {
  StrokeLabels(state, "<PADS Stroke Font>", 0);
}
void BM_Stroke100kLabels_FixedPitch(benchmark::State& state) {
  StrokeLabels(state, "zafont0", 1);
}

// Designators U1, U2, ... on a grid of 200 columns, in the label's own font
// when `fontName` is null.
std::vector<qeGfxLabel> LabelGrid(int count, const char* fontName) {
  std::vector<qeGfxLabel> labels(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    qeGfxLabel& label = labels[static_cast<size_t>(i)];
    label.Set(("U" + std::to_string(i + 1)).c_str());
    if (fontName != nullptr) label.fontName = fontName;
    label.position = qePoint(i % 200 * 90.0 + 45, i / 200 * 90.0 + 67);
    label.charHeight = label.charWidth = 10;
    label.strokeWidth = 1.5;
  }
  return labels;
}

// Labels stroked into their own segment arrays and measured, as a board's
// reference designators are when its record is read: 40 000 texts "U1" to
// "U40000" in "std", each into a label whose strokes were dropped first
// (the array is made anew, as for a label just read).
void BM_LabelBuildStrokes40k(benchmark::State& state) {
  qeRegisterFontTextStroker();
  constexpr int kCount = 40000;
  std::vector<qeGfxLabel> labels = LabelGrid(kCount, nullptr);
  long strokes = 0;
  for (auto _ : state) {
    for (qeGfxLabel& label : labels) {
      label.DeleteStrokes();
      qeRect box;
      label.BuildStrokes(&box);
      benchmark::DoNotOptimize(box);
      strokes += label.GetStrokes().GetCount();
    }
  }
  state.SetItemsProcessed(state.iterations() * kCount);
  state.counters["strokes/label"] = static_cast<double>(strokes) / static_cast<double>(state.iterations() * kCount);
}

// The same 40 000 labels' boxes without their strokes, as readers measure
// the texts they place, in a fixed-pitch font and in the proportional PADS
// font (laid out twice: its width first).
void MeasureLabels(benchmark::State& state, const char* fontName) {
  qeRegisterFontTextStroker();
  constexpr int kCount = 40000;
  std::vector<qeGfxLabel> labels = LabelGrid(kCount, fontName);
  long strokes = 0;
  for (auto _ : state) {
    for (qeGfxLabel& label : labels) {
      qeRect box;
      label.BuildStrokes(&box);
      benchmark::DoNotOptimize(box);
      strokes += label.GetStrokeCount();
    }
  }
  state.SetItemsProcessed(state.iterations() * kCount);
  state.counters["strokes/label"] = static_cast<double>(strokes) / static_cast<double>(state.iterations() * kCount);
}
void BM_LabelMeasure40k_FixedPitch(benchmark::State& state) { MeasureLabels(state, "std"); }
void BM_LabelMeasure40k_Pads(benchmark::State& state) { MeasureLabels(state, "<PADS Stroke Font>"); }

// The box of one PADS free text of a megabyte, asked before its strokes are
// made, as a reader places it.
void BM_LongTextBox1MB(benchmark::State& state) {
  qeRegisterFontTextStroker();
  std::string text;
  while (text.size() < (1u << 20)) text += "ABCD efgh ";
  qeGfxLabel label;
  label.Set(text.c_str());
  label.fontName = "<Romansim Stroke Font>";
  label.hJustify = QE_JUSTIFY_LEFT;
  for (auto _ : state) {
    label.BuildStrokes(nullptr);
    benchmark::DoNotOptimize(label.GetBoundRect());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

BENCHMARK(BM_Stroke100kLabels_Pads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Stroke100kLabels_FixedPitch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LabelBuildStrokes40k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LabelMeasure40k_FixedPitch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LabelMeasure40k_Pads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongTextBox1MB)->Unit(benchmark::kMillisecond);

}  // namespace
