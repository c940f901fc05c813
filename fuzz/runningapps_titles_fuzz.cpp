// Texts of other programs as the running-application finders read them:
// the first line is a window title, offered to the Allegro, BoardStation
// and PADS Layout finders and to the ViewDraw reading; the rest is a
// command line for the Design Architect reading. Whatever the texts, the
// three row lists keep one length and the cut-short-title box is built.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "integration/runningapps/qeTranslatorOpenAppDlg.h"
#include "integration/runningapps/qeViewDrawTitle.h"
#include "platform/process.h"
#include "platform/window.h"

using namespace qeLibrary;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qeFuzz::Quiet();
  plat::SetUiThread();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t eol = input.find('\n');
  const std::string title = input.substr(0, eol);
  const std::string commandLine = eol == std::string::npos ? std::string() : input.substr(eol + 1);

  plat::ResetWindowSystem();
  plat::WindowDesc tool;
  tool.title = title;
  tool.processId = plat::CurrentProcessId();
  tool.visible = true;
  plat::CreateWindow(tool);
  plat::WindowDesc viewer;
  viewer.title = "Norvane Editor";
  viewer.processId = plat::CurrentProcessId();
  plat::CreateWindow(viewer);

  qeTranslatorOpenAppDlg dlg;
  for (bool attach : {false, true}) {
    dlg.m_bAttachRunning = attach;
    dlg.FindAllegro("Allegro PCB");
    dlg.FindBoardStation("Layout -");
    dlg.FindPadsByTitle("- PADS Layout");
    dlg.FindPadsByTitle("POWERPCB");
  }
  if (dlg.m_vecFile.GetCount() != dlg.GetRowCount() || dlg.m_vecText.GetCount() != dlg.GetRowCount())
    __builtin_trap();
  GetViewDrawProjectPath(title.c_str(), &dlg.m_vecUnresolved);
  (void)qeTranslatorOpenAppDlg::UnresolvedTitlesMessage(dlg.m_vecUnresolved);
  (void)qeTranslatorOpenAppDlg::SchematicFolderOf(commandLine);
  plat::ResetWindowSystem();
  return 0;
}
