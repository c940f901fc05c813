// Printing an A3 page (portrait, 600 dpi: 7015 x 9921 pixels, 278 MB as a
// 32-bit bitmap) of a synthetic board of 500k objects, Fit (one page of all
// layers) and Actual Size (the board in tiles of a page each), to the PDF
// printer and to the recording printer (pages counted, not kept). Each job
// runs once per iteration; the counters give the time per printed page and
// the peak resident memory the job added above what the process held
// before it (the high-water mark is reset before each job).
//
// Peer in the same run: the same Fit page rendered straight into one
// page-sized bitmap by a draw state, without printing (BM_RenderPageBitmap).
//
// And ten generated Gerber files read and printed (one A3 page of all their
// layers at 600 dpi) to the PDF printer, beside gerbv exporting the same
// files to PDF at 600 dpi as a process of its own: time and peak memory of
// each, reading included. Without gerbv its benchmark reports itself
// skipped.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "bench/formats/manufacturing/gerber_files.h"
#include "bench/formats/pads/pads_process.h"
#include "bench/quick_pass.h"
#include "foundation/qeMsg.h"
#include "formats/framework/qePcbParser.h"
#include "formats/manufacturing/qePcbParserGBR.h"
#include "model/qeLibBoard.h"
#include "model/qeSyntheticBoard.h"
#include "platform/text.h"
#include "platform/ui/pdf_print.h"
#include "platform/ui/print.h"
#include "render/qeRenderer.h"
#include "synthetic_board.h"
#include "view/qeDesignReaders.h"
#include "view/qePCBView.h"
#include "view/qePrintJob.h"
#include "view/qeQuietViewFrame.h"

extern char** environ;

using namespace qeLibrary;

namespace {

constexpr int32_t kObjects = 500000, kKind = 0x7F0001, kDpi = 600;
constexpr int32_t kPageWidth = static_cast<int32_t>(297 * kDpi / 25.4);
constexpr int32_t kPageHeight = static_cast<int32_t>(420 * kDpi / 25.4);

struct Loaded {
  Loaded() {
    qeBench::LoadSyntheticBoard(view, frame, kKind, kObjects);
    for (auto it = view.GetDisplay().GetLayerVisibilityIterator(); it.GetNode() != nullptr; it++)
      if (view.GetDisplay().IsLayerVisible(it.GetKey())) layers.push_back(it.GetKey());
  }
  qeQuietViewFrame frame;
  qePCBView view;
  std::vector<uint32_t> layers;
};

Loaded& Shared() {
  static Loaded loaded;
  return loaded;
}

// Resident memory in MB: the current size, or the high-water mark.
double ResidentMb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::stod(line.substr(std::string(field).size())) / 1024.0;
  return 0;
}
// Gives freed memory back first, so that the figures start from what the
// process really holds.
void ResetPeak() {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
}

// "/Type /Page" objects of a PDF file cairo wrote (each page is one).
int32_t PdfPageCount(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  int32_t count = 0;
  for (size_t at = bytes.find("/Type /Page"); at != std::string::npos; at = bytes.find("/Type /Page", at + 1))
    if (bytes.compare(at, 12, "/Type /Pages") != 0) ++count;
  return count;
}

void FillJob(qePrintJob& job, bool actual, const std::vector<uint32_t>& layers) {
  job.resolution = kDpi;
  job.pageWidth = job.areaWidth = kPageWidth;
  job.pageHeight = job.areaHeight = kPageHeight;
  job.actualSize = actual ? 1 : 0;
  job.pageCount = 1;
  for (uint32_t layer : layers) job.AddToPage(1, layer);
  job.pageNames.Add("All layers");
  job.printDateTime = job.printPageName = 1;
}

void RunPrint(benchmark::State& state, bool actual, bool pdf) {
  Loaded& loaded = Shared();
  const std::string path = "/tmp/norvane_print_bench_" + std::to_string(::getpid()) + ".pdf";
  double pages = 0, peak = 0, seconds = 0;
  for (auto _ : state) {
    qePrintJob job;
    FillJob(job, actual, loaded.layers);
    const plat::ui::PrinterInfo printer{"bench", kDpi, kPageWidth, kPageHeight};
    std::unique_ptr<plat::ui::PrinterDC> dc;
    if (pdf) {
      dc = std::make_unique<plat::ui::PdfPrintDevice>(path, printer);
    } else {
      auto recording = std::make_unique<plat::ui::PrintDevice>(printer);
      recording->SetKeepPages(false);
      dc = std::move(recording);
    }
    ResetPeak();
    const double before = ResidentMb("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    bool ok = dc->StartDoc("bench") && loaded.view.PrintJob(&job, dc.get()) && dc->EndDoc();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    peak = std::max(peak, ResidentMb("VmHWM:") - before);
    if (!ok) state.SkipWithError("the job failed");
    // The recording printer counts the sheets (tiles); the PDF printer's
    // count is read back from its file's page objects below.
    if (!pdf)
      pages += static_cast<plat::ui::PrintDevice*>(dc.get())->PagesPrinted();
    else
      pages += PdfPageCount(path);
  }
  std::remove(path.c_str());
  state.counters["pages"] = pages / static_cast<double>(state.iterations());
  state.counters["s_per_page"] = seconds / pages;
  state.counters["peak_job_MB"] = peak;
  state.counters["page_bitmap_MB"] = kPageWidth * 4.0 * kPageHeight / (1024 * 1024);
}

void BM_PrintFitRecording(benchmark::State& state) { RunPrint(state, false, false); }
void BM_PrintFitPdf(benchmark::State& state) { RunPrint(state, false, true); }
void BM_PrintActualRecording(benchmark::State& state) { RunPrint(state, true, false); }
void BM_PrintActualPdf(benchmark::State& state) { RunPrint(state, true, true); }
BENCHMARK(BM_PrintFitRecording)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(qeBench::Rounds(2));
BENCHMARK(BM_PrintFitPdf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(qeBench::Rounds(2));
BENCHMARK(BM_PrintActualRecording)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_PrintActualPdf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The yardstick: the Fit page's picture drawn by one draw state into a
// page-sized bitmap, nothing printed.
void BM_RenderPageBitmap(benchmark::State& state) {
  Loaded& loaded = Shared();
  qeContainerVector<int32_t> list;
  for (uint32_t layer : loaded.layers) list.Add(static_cast<int32_t>(layer));
  double peak = 0;
  for (auto _ : state) {
    qeRect area = loaded.view.GetExtentRect();
    area = qeRect(area.GetMinX(), area.GetMinY(), area.GetMaxX(), area.GetMaxY());
    const double scale = std::min(kPageWidth / area.GetWidth(), kPageHeight / area.GetHeight());
    qeTransform toPixel;
    toPixel.Scale(scale, -scale);
    toPixel.Translate(-area.x1, -area.y2);
    ResetPeak();
    const double before = ResidentMb("VmRSS:");
    auto engine = plat::CreateDefaultTextEngine();
    qeRenderer renderer;
    renderer.Begin(loaded.view.GetBoardPtr(), &loaded.view, qeRenderTarget::Own(engine.get()),
                   static_cast<int32_t>(area.GetWidth() * scale), static_cast<int32_t>(area.GetHeight() * scale),
                   qePoint(), toPixel);
    renderer.GetPainter()->Clear(255, 255, 255);
    renderer.DrawPrintPass(list);
    benchmark::DoNotOptimize(renderer.GetPainter()->GetBits());
    peak = std::max(peak, ResidentMb("VmHWM:") - before);
  }
  state.counters["peak_job_MB"] = peak;
}
BENCHMARK(BM_RenderPageBitmap)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(qeBench::Rounds(2));

// ---- Gerber files beside gerbv ------------------------------------------------------

constexpr int32_t kGerberKind = 0x7F0002, kGerberFiles = 10;

const std::vector<std::string>& GerberFiles() {
  static const std::vector<std::string> paths = [] {
    std::vector<std::string> out;
    for (int32_t i = 0; i < kGerberFiles; ++i) {
      out.push_back("/tmp/norvane_print_gerber" + std::to_string(i) + ".gbr");
      qeBench::Generate(out.back(), 2 * 1000 * 1000);
    }
    return out;
  }();
  return paths;
}

void BM_PrintGerberPdf(benchmark::State& state) {
  qeMsgSetMask(0x1);
  const std::vector<std::string>& files = GerberFiles();
  const std::string path = "/tmp/norvane_print_gerber_" + std::to_string(::getpid()) + ".pdf";
  qeContainerVector<qeString> paths;
  for (const std::string& f : files) paths.Add(qeString(f.c_str()));
  qeRegisterDesignReader(kGerberKind, [&paths](const stReaderInput& input) -> std::unique_ptr<qePcbParser> {
    return std::make_unique<qePcbParserGBR>(*input.file, &paths, nullptr);
  });
  double peak = 0, seconds = 0;
  for (auto _ : state) {
    ResetPeak();
    const double before = ResidentMb("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    bool ok = false;
    {
      qeQuietViewFrame frame;
      qePCBView view;
      view.SetFrame(&frame);
      view.OnSize(1920, 1080);
      view.SetInput(files.front().c_str(), kGerberKind);
      view.RunLoader(false);
      std::vector<uint32_t> layers;
      for (auto it = view.GetDisplay().GetLayerVisibilityIterator(); it.GetNode() != nullptr; it++)
        if (view.GetDisplay().IsLayerVisible(it.GetKey())) layers.push_back(it.GetKey());
      qePrintJob job;
      FillJob(job, false, layers);
      plat::ui::PdfPrintDevice dc(path, plat::ui::PrinterInfo{"bench", kDpi, kPageWidth, kPageHeight});
      ok = !layers.empty() && dc.StartDoc("gerber") && view.PrintJob(&job, &dc) && dc.EndDoc();
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    peak = std::max(peak, ResidentMb("VmHWM:") - before);
    if (!ok) state.SkipWithError("the job failed");
  }
  qeRegisterDesignReader(kGerberKind, nullptr);
  std::remove(path.c_str());
  state.counters["s_per_job"] = seconds / static_cast<double>(state.iterations());
  state.counters["peak_MB"] = peak;
}
BENCHMARK(BM_PrintGerberPdf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(qeBench::Rounds(2));

void BM_GerbvExportPdf(benchmark::State& state) {
  const std::vector<std::string>& files = GerberFiles();
  const std::string pdf = "/tmp/norvane_gerbv_" + std::to_string(::getpid()) + ".pdf";
  double peak = 0;
  for (auto _ : state) {
    std::vector<std::string> args = {"gerbv", "-x", "pdf", "-D", "600", "-o", pdf};
    args.insert(args.end(), files.begin(), files.end());
    const qeBench::stRun run = qeBench::RunProcess(args, "/dev/null", "/dev/null");
    if (!run.ok) {
      state.SkipWithError("gerbv is not installed");
      return;
    }
    if (!run.ExitedZero()) state.SkipWithError("gerbv failed");
    peak = std::max(peak, run.peakMb);
  }
  std::remove(pdf.c_str());
  state.counters["peak_MB"] = peak;
}
BENCHMARK(BM_GerbvExportPdf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(qeBench::Rounds(2));

}  // namespace
