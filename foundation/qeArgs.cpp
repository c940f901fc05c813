#include "foundation/qeArgs.h"

namespace qeLibrary {

namespace {
qeString Lower(const char* text) {
  qeString s(text);
  s.MakeLower();
  return s;
}
}  // namespace

qeArgs::qeArgs() { qeArgs::RegisterOptions(); }

qeArgs::~qeArgs() = default;

void qeArgs::RegisterOptions() {
  AddOption("-h", OPTION_HELP);
  AddOption("-help", OPTION_HELP);
  AddOption("-d", OPTION_DEBUG);
  AddOption("-debug", OPTION_DEBUG);
}

void qeArgs::AddOption(const char* text, int32_t code) { m_options.SetAt(Lower(text), code); }

int qeArgs::OnOption(int32_t code, int) {
  if (code == OPTION_HELP) m_help = true;
  if (code == OPTION_DEBUG) m_debug = true;
  return 0;
}

bool qeArgs::Parse(int count, char** arguments) {
  m_count = arguments ? count : 0;
  m_arguments = arguments;
  if (!CheckArguments()) {
    ShowUsage();
    return false;
  }
  for (int index = 1; index < m_count;) {
    // An argument that is not an option is entered with code 0, as the
    // parser has always done; derived parsers see it as a value.
    int32_t code = m_options[Lower(m_arguments[index])];
    int consumed = OnOption(code, index);
    if (consumed < 0) {
      ShowUsage();
      return false;
    }
    index += consumed + 1;
  }
  return true;
}

const char* qeArgs::GetArgument(int index) const {
  if (!m_arguments || index < 0 || index >= m_count) return nullptr;
  return m_arguments[index];
}

int32_t qeArgs::GetOptionCode(const char* text) const {
  return m_options.Lookup(Lower(text));
}

}  // namespace qeLibrary
