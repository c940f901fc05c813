// Component labels read in one child list have their strokes made on a few
// threads of their own while the list goes on being read, instead of one
// after another on the reading thread as each label is read. Stroking was
// about two fifths of a board's record read (most of it the strokes' fresh
// memory), and each label's strokes depend on that label alone.
//
// A batch is open on the thread that constructs it, until its destructor;
// an inner batch (a list read inside a list) takes the labels read while it
// is open. Only labels read inside a Deferring scope are put off: the
// reader opens one around a component's label list, whose boxes nothing
// reads before the list ends. The reading thread hands the labels over in
// groups and never touches a label it handed over until Finish has waited
// for it. A label put off is marked until it has its strokes; deleting
// such a label first finishes every batch open on the thread, so no
// stroking thread ever meets a freed label.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace qeLibrary {

class qePcbLabel;

class qeLabelStrokeBatch {
 public:
  qeLabelStrokeBatch();
  ~qeLabelStrokeBatch();
  qeLabelStrokeBatch(const qeLabelStrokeBatch&) = delete;
  qeLabelStrokeBatch& operator=(const qeLabelStrokeBatch&) = delete;

  // Returns once every label put off in this batch so far has its strokes,
  // each made into its box as for a label read alone, and its threads
  // have ended; the batch stays open for more.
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
  struct Shared;

  // Hands the group being gathered to the stroking threads, starting them
  // with the first group.
  void XHandOver();

  // The group being gathered on the reading thread.
  std::vector<qePcbLabel*> m_gathering;
  // What the stroking threads share with the reading thread; made with the
  // first group handed over.
  std::unique_ptr<Shared> m_shared;
  qeLabelStrokeBatch* m_outer;
};

}  // namespace qeLibrary
