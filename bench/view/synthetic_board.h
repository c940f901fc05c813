// The big board the view benchmarks measure: the synthetic design loaded
// through the view's own loader, as a user's file is.
#pragma once

#include <cstdint>
#include <memory>

#include "formats/framework/qePcbParser.h"
#include "model/qeSyntheticBoard.h"
#include "view/qeDesignReaders.h"
#include "view/qePCBView.h"

namespace qeBench {

// Makes files of `kind` read as the synthetic board of `objects` objects.
inline void RegisterSyntheticReader(int32_t kind, int32_t objects) {
  using namespace qeLibrary;
  class Reader : public qePcbParser {
   public:
    Reader(int32_t kind, const qeFile& file, int32_t objects) : qePcbParser(kind, file), m_objects(objects) {}
    void Parse(qeLibBoard* board) override { qeFillSyntheticBoard(*board, m_objects); }
    bool Bind() override { return true; }

   private:
    int32_t m_objects;
  };
  qeRegisterDesignReader(kind, [kind, objects](const stReaderInput& input) -> std::unique_ptr<qePcbParser> {
    return std::make_unique<Reader>(kind, *input.file, objects);
  });
}

// Loads that board into `view`, a `width` x `height` window of `frame`.
inline void LoadSyntheticBoard(qeLibrary::qePCBView& view, qeLibrary::qeViewFrame& frame, int32_t kind, int32_t objects,
                               int32_t width = 1920, int32_t height = 1080) {
  RegisterSyntheticReader(kind, objects);
  view.SetFrame(&frame);
  view.OnSize(width, height);
  view.SetInput("synthetic.brd", kind);
  view.RunLoader(false);
}

}  // namespace qeBench
