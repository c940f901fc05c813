/*
 * Maps menu paths to numeric command codes, ignoring case. The constructor fills the map from a
 * fixed table with upper-cased keys, and a lookup upper-cases its text in the same way before
 * searching.
 */
#include "app/qeAutorunConfigINI.h"

namespace qeLibrary {

namespace {

// The code is written out in each row instead of following from its position, so moving rows does
// not change what a path yields.
struct AutorunCommand {
  const char* path;
  int32_t code;
};

// The menu texts are matched as users and old scripts wrote them, spelling
// included.
constexpr AutorunCommand kCommands[] = {
    {"File>Exit", 1},
    {"File>Open>Import>From Norvane Editor", 2},
    {"File>Open>Import>From Allegro PCB Design", 3},
    {"File>Open>Import>From Board Station Layout", 4},
    {"File>Open>Import>From Gerber", 5},
    {"File>Open>Import>From ODB++", 6},
    {"File>Open>Import>From Pads Layout", 7},
    {"File>Open>Import>From Xpedition Layout", 8},
    {"File>Open>Import>From Zuken Layout", 9},
    {"File>Open>Import>From EDIF Schematic", 10},
    {"File>Open>Import>From PADS Designer", 11},
    {"File>Open>Import>From Xpedition xDX Desinger", 12},
    {"Execute Command>create_train_qed_files", 13},
    {"Start Page>Import", 14},
    {"File>Save", 15},
    {"File>Save As>Browse", 16},
    {"File>Save As>Export>To Allegro PCB Design", 17},
    {"File>Save As>Export>To Board Station Layout", 18},
    {"File>Save As>Export>To PADS Layout", 19},
    {"File>Share Package", 20},
    {"File>Close", 21},
    {"PXR>Export>AI Data", 22},
    {"Browser>Attachments>Add Attachment", 23},
    {"Execute Command>extract_train", 24},
};

// Keys and queries must both pass through here; a key stored in mixed case would not be found.
qeString Upper(const char* text) {
  qeString s(text);
  s.MakeUpper();
  return s;
}

}  // namespace

qeAutorunConfigINI::qeAutorunConfigINI() { RegisterCommands(); }

void qeAutorunConfigINI::RegisterCommands() {
  for (const AutorunCommand& command : kCommands) m_commands.SetAt(Upper(command.path), command.code);
}

// "file>save" becomes "FILE>SAVE" and yields 15. Only case is evened out: spaces and the ">" signs
// must match the table.
int32_t qeAutorunConfigINI::GetCommandCode(const char* menuPath) const {
  return m_commands.Lookup(Upper(menuPath));
}

}  // namespace qeLibrary
