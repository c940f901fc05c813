// Printing the view: each page of a print job drawn off screen with a copy
// of the view's display settings and copied to the printer.
//
// Runs on the print thread. The view's own pictures, draw states and
// display settings are only read; the progress dialog on the user-interface
// thread reads the page counters and sets the abort flag (atomics).
//
// Memory: a page is rendered at the printer's resolution, which for a large
// sheet at Actual Size is far more than fits in memory at once. Each printed
// sheet (a tile of the picture) is therefore rendered by itself under a
// transform shifted to the tile, so no picture is larger than one sheet.
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>

#include "foundation/qeMsg.h"
#include "foundation/qeTime.h"
#include "geometry/qeUnits.h"
#include "model/qeLibBoard.h"
#include "model/qeSchematic.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "platform/ui/print.h"
#include "view/qePCBView.h"
#include "view/qePrintJob.h"

namespace qeLibrary {

namespace {

// What a print draw state reads of the view: the view's answers, except the
// zoom (the print scale), the world rectangle (the printed area), the
// display settings (the job's private copy) and no grid.
class qePrintRenderView : public qeRenderView {
 public:
  qePrintRenderView(const qeRenderView& view, qeDisplayDB& display, double scale, const qeRect& area)
      : m_view(view), m_display(display), m_scale(scale), m_area(area) {}
  qeDisplayDB* GetDisplayDB(int32_t index) const override { return index == 0 ? &m_display : nullptr; }
  double GetZoomScale() const override { return m_scale; }
  int32_t GetCurrentLayer() const override { return m_view.GetCurrentLayer(); }
  qeRect GetViewRect() const override { return m_area; }
  void DrawGrid(qePainterDC&) const override {}
  int32_t GetMappedLayer(uint32_t layer) const override { return m_view.GetMappedLayer(layer); }
  bool IsNetListSelection(const qeContainerLinear<qeObjCad*>& objects) const override {
    return m_view.IsNetListSelection(objects);
  }
  const qeContainerVector<qePcbShape*>& GetBoardOutlineShapes() const override {
    return m_view.GetBoardOutlineShapes();
  }

 private:
  const qeRenderView& m_view;
  qeDisplayDB& m_display;
  double m_scale;
  qeRect m_area;
};

// "yyyy-mm-dd hh:mm:ss" of the platform clock's calendar time, local.
std::string HeaderTime() {
  qeTime now;
  now.SetFromEpochSeconds(plat::GetClock().UnixTimeMs() / 1000);
  char text[64];
  std::snprintf(text, sizeof text, "%d-%02d-%02d %02d:%02d:%02d", now.year, now.month, now.day, now.hour, now.minute,
                now.second);
  return text;
}

// Device pixels per design unit at Actual Size; false for a unit code
// outside the table.
bool ActualScale(bool board, int32_t unit, int32_t resolution, double& scale) {
  if (!board) {
    scale = resolution;  // a schematic's unit is the inch
    return true;
  }
  if (unit < 0 || unit >= QE_UNIT_COUNT) return false;
  scale = resolution * qeGetUnitFactor(unit, QE_UNIT_INCH);
  return true;
}

// Pixels drawn around a tile or band beyond what is copied of it.
constexpr int32_t kTileMargin = 32;

}  // namespace

bool qePCBView::PrintJob(qePrintJob* job, plat::ui::PrinterDC* dc) {
  if (job == nullptr || dc == nullptr) return false;
  if (job->pageWidth < 1 || job->pageHeight < 1 || job->areaWidth < 1 || job->areaHeight < 1) return false;
  if (m_board == nullptr && m_schematic == nullptr) return false;
  if (job->pageCount < 1) return false;
  const bool board = m_board != nullptr;

  const std::string timeText = HeaderTime();
  dc->SelectFont("Segoe UI", 75, 500);
  qeDisplayDB display;
  display.SetOwner(m_displayDB.GetOwner());
  m_printPageCurrent.store(0);
  // Every way out after this point leaves both counters at -1.
  auto finish = [this](bool result) {
    m_printPageTotal.store(-1);
    m_printPageCurrent.store(-1);
    return result;
  };
  auto printerFailed = [&]() {
    dc->Abort();
    return finish(false);
  };

  // The board's area for the Pages range, once for the whole job.
  qeRect boardArea;
  if (board) {
    if (job->range == qePrintJob::kRangePages) {
      if (job->actualSize != 0) {
        boardArea = m_extentRect;
      } else {
        // The union of the listed layers' extents. (Growing an inverted
        // "empty" rectangle would keep its corners, since a rectangle
        // normalises before it grows.)
        bool found = false;
        for (auto it = job->pages.GetIterator(); it.GetNode() != nullptr;) {
          const qeContainerVector<uint32_t>* layers = it.GetNext();
          for (int32_t i = 0; layers != nullptr && i < layers->GetCount(); ++i) {
            qeRect extent;
            if (!m_board->GetLayerExtent(static_cast<int32_t>(layers->GetAt(i)), extent, qeTransform(), false))
              continue;
            if (found)
              boardArea.Extend(extent);
            else
              boardArea = extent;
            found = true;
          }
        }
      }
    } else if (job->range != qePrintJob::kRangeCurrentView) {
      return finish(false);
    }
  }

  std::unique_ptr<plat::TextEngine> engine =
      m_fixedText ? plat::CreateFixedTextEngine() : plat::CreateDefaultTextEngine();
  int32_t nameIndex = 0;
  for (auto it = job->pages.GetIterator(); it.GetNode() != nullptr;) {
    const qeContainerVector<uint32_t>* list = it.GetNext();
    if (m_printAbort.exchange(false)) return finish(false);
    if (list == nullptr || list->GetCount() == 0) continue;

    // The world area of the page.
    qeRect area;
    if (job->range == qePrintJob::kRangeCurrentView) {
      area = m_viewRect;
    } else if (board) {
      area = boardArea;
    } else {
      const qeSchSheet* sheet = m_schematic->FindSheet(static_cast<int32_t>(list->GetAt(0)));
      if (sheet == nullptr) continue;
      if (sheet->GetViewRect() != nullptr)
        area = *sheet->GetViewRect();
      else
        area = sheet->GetFrameRect() != nullptr ? *sheet->GetFrameRect() : sheet->GetBoundBox();
    }
    area = qeRect(area.GetMinX(), area.GetMinY(), area.GetMaxX(), area.GetMaxY());
    if (!board) area.Inflate(3.0, 3.0, 1);
    const double areaW = area.GetWidth(), areaH = area.GetHeight();
    if (!(areaW > 0.0) || !(areaH > 0.0)) continue;

    // Scale and placement of the picture.
    double scale = 1.0;
    int32_t offsetX = 5, offsetY = 5, across = 1, down = 1;
    if (job->actualSize == 0) {
      scale = std::min(std::fabs(static_cast<double>(job->pageWidth)) / areaW,
                       std::fabs(static_cast<double>(job->pageHeight)) / areaH);
    } else if (!ActualScale(board, board ? m_board->GetUnit() : 0, job->resolution, scale)) {
      return finish(false);
    }
    const double wd = std::trunc(areaW * scale), hd = std::trunc(areaH * scale);
    // A picture beyond 32 bits of pixels cannot be tiled onto sheets.
    if (!(wd >= 0.0 && wd < 2147483647.0 && hd >= 0.0 && hd < 2147483647.0)) {
      qeMsgReport(QE_LEVEL_ERROR, "QEMSG_VIEW_PRINTTOOLARGE");
      return finish(false);
    }
    const int32_t w = static_cast<int32_t>(wd), h = static_cast<int32_t>(hd);
    if (job->actualSize == 0) {
      offsetX = static_cast<int32_t>(std::trunc(job->pageWidth * 0.5 - w * 0.5));
      offsetY = static_cast<int32_t>(std::trunc(job->pageHeight * 0.5 - h * 0.5));
    } else if (w > job->areaWidth || h > job->areaHeight) {
      across = w / job->areaWidth + 1;
      down = h / job->areaHeight + 1;
    }
    const int64_t total = static_cast<int64_t>(job->pageCount) * down * across;
    m_printPageTotal.store(total > INT32_MAX ? INT32_MAX : static_cast<int32_t>(total));

    // The page's own display settings: exactly its layers (a board) or its
    // sheet (a schematic).
    display.CopyFrom(&m_displayDB);
    display.SetAutoUpdate(false);
    if (board) {
      for (auto v = display.GetLayerVisibilityIterator(); v.GetNode() != nullptr; v++)
        display.SetLayerVisible(v.GetKey(), false);
      for (int32_t i = 0; i < list->GetCount(); ++i) display.SetLayerVisible(list->GetAt(i), true);
      display.SetOption(QE_OPT_ACTIVE_LAYER_ONLY, 0);
    } else {
      display.SetActiveSheet(static_cast<int32_t>(list->GetAt(0)));
    }
    display.SetAutoUpdate(true);
    display.UpdateVisibleObjects();
    qeContainerVector<int32_t> layersOrSheets;
    for (int32_t i = 0; i < list->GetCount(); ++i) layersOrSheets.Add(static_cast<int32_t>(list->GetAt(i)));
    const qePrintRenderView printView(*this, display, scale, area);

    // The sheets of the page: the first with the header, then the further
    // tiles column by column, each column from the top down.
    const bool tiled = across > 1 || down > 1;
    for (int32_t col = 0; col < across; ++col) {
      for (int32_t row = 0; row < down; ++row) {
        const bool first = col == 0 && row == 0;
        const int64_t tileX = static_cast<int64_t>(col) * job->areaWidth;
        const int64_t tileY = static_cast<int64_t>(row) * job->areaHeight;
        const int32_t tw = static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>(job->areaWidth, w - tileX)));
        const int32_t th = static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>(job->areaHeight, h - tileY)));
        // A tile is drawn in bands of rows, each with a margin when the
        // picture is cut (into tiles or bands), so that what the draw state
        // culls or clips at its bitmap's edge lies outside the part copied
        // and the seams match the picture drawn whole.
        const int64_t bandBytes = std::max<int64_t>(m_printBandBytes, 1);
        const int64_t fullWidth = static_cast<int64_t>(tw) + 2 * kTileMargin;
        const int32_t rowsPerBand = static_cast<int32_t>(
            std::max<int64_t>(16, bandBytes / (std::max<int64_t>(fullWidth, 1) * 5) - 2 * kTileMargin));
        const bool cut = tiled || rowsPerBand < th;
        const int32_t margin = cut ? kTileMargin : 0;
        qeRenderer state;
        // Draws rows [top, top + rows) of the tile; false when its bitmap
        // could not be made (reported).
        auto drawBand = [&](int32_t top, int32_t rows) {
          // The picture's corner (left, top) at pixel (0, 0), shifted to
          // the band and its margin.
          qeTransform toPixel;
          toPixel.Translate(static_cast<double>(margin - tileX), static_cast<double>(margin - tileY - top));
          toPixel.Scale(scale, -scale);
          toPixel.Translate(-area.x1, -area.y2);
          const int32_t rw = tw + 2 * margin, rh = rows + 2 * margin;
          bool made = false;
          try {
            if (board)
              state.Begin(m_board, &printView, qeRenderTarget::Own(engine.get()), rw, rh, qePoint(), toPixel);
            else
              state.BeginSheet(m_schematic, &printView, qeRenderTarget::Own(engine.get()), rw, rh, qePoint(), toPixel);
            made = state.GetPainter() != nullptr && state.GetPainter()->HasPixels();
            if (made) {
              state.SetDisplayDB(&display);
              state.SetColorMode(job->colorMode);
              state.GetPainter()->Clear(255, 255, 255);
              state.DrawPrintPass(layersOrSheets);
            }
          } catch (const std::bad_alloc&) {
            made = false;
          }
          if (!made) {
            state.Clear();
            qeMsgReport(QE_LEVEL_ERROR, "QEMSG_VIEW_PRINTMEMORY_DD", rw, rh);
          }
          return made;
        };
        auto copyBand = [&](int32_t top, int32_t rows) {
          const qePainterDC& picture = *state.GetPainter();
          const plat::ui::BitsView bits{picture.GetBits(), picture.GetWidth(), picture.GetHeight()};
          return dc->CopyBits(bits, margin, margin, offsetX, offsetY + top, tw, rows);
        };
        // The first band is drawn before the sheet starts, so a picture
        // that cannot be made leaves the printer untouched.
        const bool inked = tw > 0 && th > 0;
        if (inked && !drawBand(0, std::min(rowsPerBand, th))) return finish(false);
        m_printPageCurrent.fetch_add(1);
        if (!dc->StartPage()) return printerFailed();
        if (inked) {
          if (!copyBand(0, std::min(rowsPerBand, th))) return printerFailed();
          for (int32_t top = rowsPerBand; top < th; top += rowsPerBand) {
            const int32_t rows = std::min(rowsPerBand, th - top);
            if (!drawBand(top, rows)) {
              dc->Abort();
              return finish(false);
            }
            if (!copyBand(top, rows)) return printerFailed();
          }
        }
        state.Clear();
        if (first) {
          if (job->printDateTime != 0 &&
              !dc->TextOut(static_cast<int32_t>(std::trunc(job->pageWidth * 0.84)), 0, timeText))
            return printerFailed();
          if (job->printPageName != 0) {
            std::string name;
            if (job->range == qePrintJob::kRangeCurrentView) {
              name = "Current View area";
            } else {
              if (nameIndex >= job->pageNames.GetCount()) return finish(false);
              name = static_cast<const char*>(job->pageNames.GetAt(nameIndex++));
            }
            if (!dc->TextOut(static_cast<int32_t>(std::trunc(job->pageWidth * 0.005)), 0, name)) return printerFailed();
          }
        }
        if (!dc->EndPage()) return printerFailed();
      }
    }
  }
  return finish(true);
}

}  // namespace qeLibrary
