/*
 * Turns command-line options into mode bits and stored values. RegisterOptions ties each spelling
 * to a code, and OnOption acts on that code, answering 1 when it has used the following argument
 * as a value and 0 when it has not. A lone document path is handled in the default branch.
 */
#include "app/qeArgsEditor.h"

#include "foundation/qeFile.h"

namespace qeLibrary {

// Virtual calls in a constructor stop at this class, so a derived class's RegisterOptions would
// not run from here.
qeArgsEditor::qeArgsEditor() { qeArgsEditor::RegisterOptions(); }

void qeArgsEditor::RegisterOptions() {
  AddOption("-rmextractor", OPTION_RMEXTRACTOR);
  AddOption("-extractqed", OPTION_EXTRACTQED);
  AddOption("-sharepkg", OPTION_SHAREPKG);
  AddOption("/autorun", OPTION_AUTORUN);
  AddOption("-printversion", OPTION_PRINTVERSION);
  AddOption("-src", OPTION_SRC);
  AddOption("-dst", OPTION_DST);
  AddOption("-pid", OPTION_PID);
  AddOption("-mouse", OPTION_MOUSE);
  AddOption("-visible", OPTION_VISIBLE);
  AddOption("-compress", OPTION_COMPRESS);
  AddOption("-logo", OPTION_LOGO);
}

// The count includes the program name, so 1 means that nothing was given.
bool qeArgsEditor::CheckArguments() { return GetArgumentCount() > 1; }

qeString qeArgsEditor::XValue(int index) const {
  const char* value = GetArgument(index + 1);
  return qeString(value ? value : "");
}

int qeArgsEditor::OnOption(int32_t code, int index) {
  // A value-taking option always consumes the next argument, even one that
  // looks like an option: scripts that build packages rely on the fixed shape.
  switch (code) {
    case OPTION_RMEXTRACTOR:
    case OPTION_PRINTVERSION:
      m_flags |= static_cast<uint32_t>(code);
      return 0;
    case OPTION_SHAREPKG:
      m_flags |= static_cast<uint32_t>(code);
      // This shares m_visible with "-visible", so whichever of the two options is handled last
      // decides.
      m_visible = false;
      return 0;
    case OPTION_EXTRACTQED:
      m_flags |= static_cast<uint32_t>(code);
      m_document = XValue(index);
      return 1;
    case OPTION_AUTORUN:
      m_flags |= static_cast<uint32_t>(code);
      m_autorun = XValue(index);
      return 1;
    case OPTION_SRC: m_src = XValue(index); return 1;
    case OPTION_DST: m_dst = XValue(index); return 1;
    case OPTION_PID: m_pid = XValue(index).ToInt(); return 1;
    case OPTION_MOUSE: m_mousePreset = XValue(index).ToInt(); return 1;
    case OPTION_VISIBLE: m_visible = XValue(index).ToBool(); return 1;
    case OPTION_COMPRESS: m_compress = XValue(index).ToBool(); return 1;
    case OPTION_LOGO: m_logo = XValue(index); return 1;
    default:
      if (!TakeDocumentArgument(index)) qeArgs::OnOption(code, index);
      return 0;
  }
}

bool qeArgsEditor::TakeDocumentArgument(int index) {
  // Two means the program name and one argument, so a ".qed" path beside other arguments is not
  // taken as the document here.
  if (GetArgumentCount() != 2) return false;
  const char* argument = GetArgument(index);
  if (argument == nullptr) return false;
  if (!qeFile(argument).GetExtension().IsEqual("qed", true)) return false;
  m_document = argument;
  m_flags |= MODE_DOCUMENT;
  return true;
}

}  // namespace qeLibrary
