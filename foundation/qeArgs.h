// Command-line parser base. A program derives its own parser, enters its
// options (texts are matched in lower case) and handles them in OnOption.
#pragma once

#include <cstdint>
#include "foundation/qeContainerMap.h"
#include "foundation/qeString.h"

namespace qeLibrary {

class qeArgs {
 public:
  static constexpr int32_t OPTION_HELP = 0x2000001;   // "-h", "-help"
  static constexpr int32_t OPTION_DEBUG = 0x2000002;  // "-d", "-debug"

  qeArgs();
  virtual ~qeArgs();

  // Called when the arguments are rejected.
  virtual void ShowUsage() = 0;
  // Called first by Parse; false rejects the command line.
  virtual bool CheckArguments() = 0;
  // Handles option `code` found at argument `index`: answers how many of the
  // following arguments it consumes, or -1 to reject the command line.
  // Arguments that are not options arrive with code 0.
  virtual int OnOption(int32_t code, int index);
  // Enters the options; the base enters help and debug.
  virtual void RegisterOptions();

  // Parses the program's arguments (the first is the program name).
  bool Parse(int count, char** arguments);

  bool IsDebug() const { return m_debug; }
  bool IsHelp() const { return m_help; }
  int GetArgumentCount() const { return m_count; }
  // The argument at `index`, or null outside the vector.
  const char* GetArgument(int index) const;
  // The code of an option text (any case); 0 when it is not entered.
  int32_t GetOptionCode(const char* text) const;

 protected:
  void AddOption(const char* text, int32_t code);

 private:
  qeContainerMap<qeString, int32_t> m_options;  // option text in lower case -> code
  int m_count = 0;
  char** m_arguments = nullptr;
  bool m_debug = false;
  bool m_help = false;
};

}  // namespace qeLibrary
