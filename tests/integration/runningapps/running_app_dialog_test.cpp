// The running-application dialog driven without a screen: OK and double
// click by mode, the embedded panel that never hides, the list's click
// before and after, the check box on PADS Layout rows, the layouts of both
// placements.
#include "running_app_fixture.h"

namespace qeTest {
namespace {

TEST_F(RunningAppDialogTest, OkActsOnTheCurrentRowByMode) {
  struct Case {
    int32_t mode;
    bool actionAnswer;
    const char* call;  // null: no action
  };
  const Case cases[] = {
      {qeTranslatorOpenAppDlg::MODE_NONE, true, nullptr},
      {qeTranslatorOpenAppDlg::MODE_IMPORT, true, "import 1-1"},
      {qeTranslatorOpenAppDlg::MODE_EXPORT, true, "update 1"},
      {qeTranslatorOpenAppDlg::MODE_EXPORT, false, "update 1"},
      {qeTranslatorOpenAppDlg::MODE_CROSS_PROBE, true, "link 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    qeTranslatorOpenAppDlg& dlg = Make(c.mode, false);
    actions_.calls.clear();
    actions_.answer = c.actionAnswer;
    AddRow(dlg, kAppKindAllegro, "/work/a.brd");
    AddRow(dlg, kAppKindPads, "/work/b.pcb");
    dlg.FillList();
    ASSERT_TRUE(dlg.SelectRow(1));
    dlg.Window()->Show(true);
    dlg.OnOK();
    if (c.call == nullptr)
      EXPECT_TRUE(actions_.calls.empty());
    else
      EXPECT_EQ(actions_.calls, std::vector<std::string>{c.call});
    // The popup hides itself whatever the action answered.
    EXPECT_FALSE(dlg.Window()->Visible());
  }
}

TEST_F(RunningAppDialogTest, OkWithoutARowDoesNothing) {
  qeTranslatorOpenAppDlg& dlg = Make(qeTranslatorOpenAppDlg::MODE_EXPORT, false);
  dlg.Window()->Show(true);
  dlg.FillList();
  EXPECT_EQ(dlg.GetCurrentRow(), -1);
  EXPECT_FALSE(dlg.IsOkEnabled());
  dlg.OnOK();
  EXPECT_TRUE(actions_.calls.empty());
  EXPECT_TRUE(dlg.Window()->Visible());
}

TEST_F(RunningAppDialogTest, RowListsStayParallelAndOwnTheirRecords) {
  qeTranslatorOpenAppDlg& dlg = Make(qeTranslatorOpenAppDlg::MODE_IMPORT, false);
  AddRow(dlg, kAppKindAllegro, "/work/a.brd");
  AddRow(dlg, kAppKindCapture, "/work/b.opj");
  dlg.FillList();
  ASSERT_EQ(dlg.GetRowCount(), 2);
  EXPECT_EQ(dlg.m_vecFile.GetCount(), 2);
  EXPECT_EQ(dlg.m_vecText.GetCount(), 2);
  // The list window shows each text with the picture of its tool family.
  const std::vector<int32_t>& shown = dlg.GetList()->DisplayRows();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(dlg.GetList()->Cell(shown[0], 0)->text, "/work/a.brd");
  EXPECT_EQ(dlg.GetList()->Cell(shown[0], 0)->image, qeTranslatorOpenAppDlg::kImageBoard);
  EXPECT_EQ(dlg.GetList()->Cell(shown[1], 0)->image, qeTranslatorOpenAppDlg::kImageSchematic);
  EXPECT_EQ(std::string(dlg.GetRowFile(1).GetPath()), "\\work\\b.opj");
  EXPECT_EQ(dlg.GetRowProcess(1)->GetKind(), kAppKindCapture);
  // A bad index answers an empty item and the dialog goes on.
  EXPECT_EQ(dlg.GetRowProcess(7), nullptr);
  EXPECT_TRUE(dlg.GetRowText(-1).IsEmpty());
  dlg.RemoveAllRows();
  EXPECT_EQ(dlg.GetRowCount(), 0);
  EXPECT_TRUE(dlg.GetList()->DisplayRows().empty());
}

}  // namespace
}  // namespace qeTest
