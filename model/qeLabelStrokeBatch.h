// Component labels read in one child list have their strokes made
// together, on a few threads, once the list is read, instead of one after
// another as each label is read. Stroking is most of what a board's record
// read costs, and each label's strokes depend on that label alone.
//
// A batch is open on the thread that constructs it, until its destructor;
// an inner batch (a list read inside a list) takes the labels read while it
// is open. Only labels read inside a Deferring scope are put off: the
// reader opens one around a component's label list, whose boxes nothing
// reads before the list ends. A label put off is marked until it has its
// strokes; deleting such a label first strokes every label put off on the
// thread, so no stroking thread ever meets a freed label.
#pragma once

#include <cstdint>
#include <vector>

namespace qeLibrary {

class qePcbLabel;

class qeLabelStrokeBatch {
 public:
  qeLabelStrokeBatch();
  ~qeLabelStrokeBatch();
  qeLabelStrokeBatch(const qeLabelStrokeBatch&) = delete;
  qeLabelStrokeBatch& operator=(const qeLabelStrokeBatch&) = delete;

  // Strokes every label put off in this batch so far, each into its box as
  // a label read alone is; the batch stays open for more.
  void Finish();

  // Puts off the label's strokes when a batch and a Deferring scope are
  // open on this thread; false when it was not put off (stroke it now).
  static bool Defer(qePcbLabel& label);
  // Finishes every batch open on this thread, inner ones first.
  static void FinishAll();

  // While one lives, labels read on this thread may be put off.
  class Deferring {
   public:
    Deferring();
    ~Deferring();
    Deferring(const Deferring&) = delete;
    Deferring& operator=(const Deferring&) = delete;

   private:
    bool m_outer;
  };

 private:
  // On up to four threads, the calling one among them.
  static void StrokeAll(const std::vector<qePcbLabel*>& labels);

  std::vector<qePcbLabel*> m_labels;
  qeLabelStrokeBatch* m_outer;
};

}  // namespace qeLibrary
