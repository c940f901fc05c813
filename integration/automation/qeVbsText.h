// Text pasted into scripts and macros that a design tool runs (VBScript and
// the tools' Basic dialects share the rule: inside "..." a quote is
// written twice).
#pragma once

#include <string>

namespace qeLibrary {

// The body of a string literal that reads back as `text`: every '"'
// doubled. False, with `out` untouched, for a text holding a CR, a LF or a
// NUL, which no literal can hold: such a text must not reach a script.
bool qeVbsLiteral(const std::string& text, std::string* out);

}  // namespace qeLibrary
