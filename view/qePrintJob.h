// qePrintJob: one print job as the print page hands it to the view.
//
// A plain record: the printer's resolution and sizes, what to print (the
// page map: page number to layer ids of a board or sheet numbers of a
// schematic) and how (range, colour mode, Fit or Actual Size, the header
// options and the page names). The job owns the lists of its page map.
#pragma once

#include <cstdint>

#include "foundation/qeContainerMap.h"
#include "foundation/qeContainerVector.h"
#include "foundation/qeString.h"

namespace qeLibrary {

class qePrintJob {
 public:
  // Ranges and colour modes.
  static constexpr int32_t kRangePages = 0, kRangeCurrentView = 1;
  static constexpr int32_t kColor = 0, kGrayscale = 1, kBlackAndWhite = 2;

  qePrintJob() = default;
  qePrintJob(const qePrintJob&) = delete;
  qePrintJob& operator=(const qePrintJob&) = delete;
  ~qePrintJob();

  // Appends the value to the page's list, making the list when the page is
  // new.
  void AddToPage(int32_t page, uint32_t value);

  int32_t resolution = 0;                 // dots per inch
  int32_t pageWidth = 0, pageHeight = 0;  // printable size, device pixels
  int32_t areaWidth = 0, areaHeight = 0;  // the picture placed on a sheet
  int32_t range = kRangePages;
  int32_t colorMode = kColor;
  int32_t actualSize = 0;  // 1 Actual Size, 0 Fit
  uint8_t printDateTime = 0;
  uint8_t printPageName = 0;
  qeContainerVector<qeString> pageNames;
  int32_t pageCount = 0;
  qeContainerMap<int32_t, qeContainerVector<uint32_t>*> pages;
};

}  // namespace qeLibrary
