// The editor's command line: a mode (the top four bits of the option flags)
// and the option values the application and the main frame read at start-up.
#pragma once

#include <cstdint>

#include "foundation/qeArgs.h"
#include "foundation/qeString.h"

namespace qeLibrary {

class qeArgsEditor : public qeArgs {
 public:
  // Option codes. Mode options OR their code into the flags, so two mode
  // options on one line give the OR of their codes as the mode.
  static constexpr int32_t OPTION_RMEXTRACTOR = 0x10000000;
  static constexpr int32_t OPTION_SHAREPKG = 0x20000000;
  static constexpr int32_t OPTION_AUTORUN = 0x30000000;
  static constexpr int32_t OPTION_PRINTVERSION = 0x40000000;
  static constexpr int32_t OPTION_EXTRACTQED = 0x60000000;
  static constexpr int32_t OPTION_SRC = 0x01000000;
  static constexpr int32_t OPTION_DST = 0x02000000;
  static constexpr int32_t OPTION_PID = 0x00100000;
  static constexpr int32_t OPTION_MOUSE = 0x00200000;
  static constexpr int32_t OPTION_VISIBLE = 0x00300000;
  static constexpr int32_t OPTION_COMPRESS = 0x00400000;
  static constexpr int32_t OPTION_LOGO = 0x00500000;

  // Modes.
  static constexpr uint32_t MODE_MASK = 0xF0000000u;
  static constexpr uint32_t MODE_NORMAL = 0;
  static constexpr uint32_t MODE_RMEXTRACTOR = 0x10000000u;
  static constexpr uint32_t MODE_SHAREPKG = 0x20000000u;
  static constexpr uint32_t MODE_AUTORUN = 0x30000000u;
  static constexpr uint32_t MODE_PRINTVERSION = 0x40000000u;
  static constexpr uint32_t MODE_DOCUMENT = 0x50000000u;
  static constexpr uint32_t MODE_EXTRACTQED = 0x60000000u;

  qeArgsEditor();
  ~qeArgsEditor() override = default;

  // This program shows no usage text.
  void ShowUsage() override {}
  // True when anything follows the program name.
  bool CheckArguments() override;
  int OnOption(int32_t code, int index) override;
  void RegisterOptions() override;

  // A lone argument naming a ".qed" file (any case) becomes the document
  // path and sets the document mode; false otherwise.
  bool TakeDocumentArgument(int index);

  // The "-rmextractor" mode: waits up to 8 s (platform clock) for the process
  // "-pid" to end, then ends it, but only when it runs `programPath` or the
  // "-src" file; then deletes "-src" in up to 42 rounds of 100 ms, but only
  // a regular file named as a "~" copy of the program. Nothing without both
  // values. Answers how many delete rounds ran.
  int RemoveExtractorCopy(const char* programPath);

  qeString GetSrc() const { return m_src; }
  qeString GetExtractPath() const { return m_document; }
  uint32_t GetMode() const { return m_flags & MODE_MASK; }

  // Read directly by the application and the main frame.
  qeString m_src;
  qeString m_dst;
  qeString m_document;
  qeString m_autorun;
  int32_t m_pid = 0;
  uint32_t m_flags = 0;
  int32_t m_mousePreset = 5;
  bool m_visible = true;
  bool m_compress = false;
  qeString m_logo;

 private:
  // The argument after `index`, or an empty text when the option stands last.
  qeString XValue(int index) const;
};

}  // namespace qeLibrary
