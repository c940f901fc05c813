/*
 * Fills and frees the page map of a print job: a list is made on a page's first value and deleted
 * with the job.
 */
#include "view/qePrintJob.h"

namespace qeLibrary {

qePrintJob::~qePrintJob() {
  for (auto it = pages.GetIterator(); it.GetNode() != nullptr;) delete it.GetNext();
}

void qePrintJob::AddToPage(int32_t page, uint32_t value) {
  qeContainerVector<uint32_t>* list = pages.Lookup(page);
  if (list == nullptr) {
    list = new qeContainerVector<uint32_t>();
    pages.SetAt(page, list);
  }
  list->Add(value);
}

}  // namespace qeLibrary
