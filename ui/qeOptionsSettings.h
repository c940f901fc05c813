// Writing the settings the options and display dialogs edit when the user
// confirms them, so that they hold at the next start.
#pragma once

namespace qeLibrary {

class qeViewFrame;

// Writes the frame's edited settings to its settings file. When the file
// cannot be written the user is told where and that the values stay in use
// for this run; false then. Nothing without a frame.
bool qeSaveEditedSettings(qeViewFrame* frame);

}  // namespace qeLibrary
