// What every test that drives a real main frame sets up first.
#pragma once

#include <gtest/gtest.h>

#include "../foundation/file_temp_dir.h"
#include "../model/sch_fixtures.h"
#include "app/CEditorApp.h"
#include "app/CMainFrame.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/ui/dialog.h"
#include "platform/window.h"
#include "view/qePCBView.h"

namespace qeTest {

// A clean window system and kit on this thread, the registry kept in a file
// inside `tmp`, and `app` running from `tmp`/bin with `tmp` as its temporary
// folder, so no test sees what another left behind. Call it under
// ASSERT_NO_FATAL_FAILURE: it stops when the program folder cannot be made.
inline void ResetFrameApp(const TempDir& tmp, qeLibrary::CEditorApp& app) {
  namespace plat = qeLibrary::plat;
  plat::ResetWindowSystem();
  plat::ui::ResetKit();
  plat::SetUiThread();
  plat::Registry::CurrentUser().UseFile(tmp / "registry");
  ASSERT_TRUE(plat::MakeFolder(tmp / "bin"));
  app.SetProgramPath((tmp / "bin/norvane").c_str());
  app.SetTempFolder(tmp.path().c_str());
}

// Shows the two-sheet schematic of the model tests in `view`, the empty
// document window `frame` just opened, as a finished load does: the view
// learns its frame, the modeless dialogs the load's last step waits for are
// made, and the schematic's boxes are derived before it is shown (the
// builders leave them empty).
inline void ShowTwoSheetSchematic(qeLibrary::qePCBView& view, qeLibrary::CMainFrame& frame) {
  view.SetFrame(&frame);
  frame.SendCreateDialogs();
  view.m_schematic = NewSchematic(2);
  view.m_schematic->XUpdateBoundBox();
  view.GetDisplay().SetSheetCount(2);
  view.FinishLoad();
  qeLibrary::plat::PumpMessages();
}

}  // namespace qeTest
