// The main frame's answers to the visual highlight and the dialogs' stroke
// recognisers: the box of the active view's highlighted objects and the
// active document's kind.
#include <gtest/gtest.h>

#include "app/CMainFrame.h"
#include "model/qeMgrObjCad.h"
#include "model/qeSchInst.h"
#include "model/qeSchematic.h"
#include "platform/ui/widget.h"
#include "platform/window.h"
#include "view/qePCBView.h"
#include "view/qeStroke.h"

using namespace qeLibrary;

// Two objects with known boxes go into mode list 2 of the schematic, and the frame has to answer
// with the smallest box around both. Before that it answers false twice, without an active view
// and then with nothing highlighted.
TEST(MainFrameHighlight, TheBoxOfTheActiveViewsHighlightedObjectsAndItsKind) {
  plat::ResetWindowSystem();
  plat::ui::ResetKit();
  plat::SetUiThread();
  qeSchInst first, second;
  first.SetBoundBox(qeRect(1.0, 2.0, 3.0, 4.0));
  second.SetBoundBox(qeRect(10.0, -5.0, 12.0, 0.0));
  qeSchematic schematic;
  {
    CMainFrame frame;
    qePCBView view;
    view.m_schematic = &schematic;
    EXPECT_FALSE(frame.GetHighlightBounds(nullptr)) << "no active view";
    EXPECT_EQ(qeStroke::GetDocumentKind(), qeEnvironmentINI::KIND_PCB);
    frame.SetActiveView(&view);
    EXPECT_EQ(qeStroke::GetDocumentKind(), qeEnvironmentINI::KIND_SCH);
    EXPECT_FALSE(frame.GetHighlightBounds(nullptr)) << "nothing highlighted";
    qeMgrObjCad& lists = schematic.GetSelectionManager();
    lists.SetObjectMode(&first, true, 2);
    lists.SetObjectMode(&second, true, 2);
    qeRect box;
    ASSERT_TRUE(frame.GetHighlightBounds(&box));
    // The union takes edges from both boxes: x runs from the first's 1 to the second's 12, y from
    // the second's -5 to the first's 4.
    EXPECT_EQ(box.GetMinX(), 1.0);
    EXPECT_EQ(box.GetMinY(), -5.0);
    EXPECT_EQ(box.GetMaxX(), 12.0);
    EXPECT_EQ(box.GetMaxY(), 4.0);
    lists.ClearMode(2);
    // The view is declared after the frame and so destroyed before it; the frame must let go of it
    // first.
    frame.SetActiveView(nullptr);
    view.m_schematic = nullptr;
  }
  EXPECT_EQ(qeStroke::GetDocumentKind(), qeEnvironmentINI::KIND_PCB) << "the frame took its source along";
  plat::ui::ResetKit();
}
