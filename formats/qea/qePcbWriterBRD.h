// qePcbWriterBRD: exports a board to Allegro PCB Design as the files that
// let Allegro build it: beside the target board a batch file that starts
// Allegro in script mode; in the subfolder "qed2pcb" the Allegro script,
// the SKILL program it loads, a Tcl progress window and the exchange file.
// Nothing is run: starting Allegro is left to the user or the caller.
//
// Names pasted into the generated files are escaped for them: the batch
// line doubles '%' and replaces what cmd cannot quote, the Allegro path is
// quoted when cmd would split it, and the script lines paste no name. The
// password the SKILL program is enciphered with comes from the settings
// file when the writer is written (never from the log, never logged).
#pragma once

#include <cstdint>

#include "foundation/qeString.h"
#include "formats/qea/qePcbWriterQEA.h"

namespace qeLibrary {

class qeFile;

// Resource ids of the carried SKILL program and Tcl progress window.
constexpr uint16_t QE_RESOURCE_ALLEGRO_SKILL = 11103;
constexpr uint16_t QE_RESOURCE_ALLEGRO_PROGRESS = 11106;

class qePcbWriterBRD : public qePcbWriterQEA {
 public:
  // Settings file section and key of the SKILL program's password, and the
  // password the carried program was enciphered with.
  static constexpr const char* kSettingsSection = "Allegro";
  static constexpr const char* kSkillKeyName = "SkillPassword";
  static constexpr const char* kDefaultSkillKey = "vuskoBLW";

  explicit qePcbWriterBRD(const qeLibBoard* board);
  ~qePcbWriterBRD() override;

  void SetOption(int32_t value) override { nOption = value; }
  // Writes every file for the board `target` names (its folder and base
  // name). False, after reporting, without board or target, or when a
  // folder or file could not be made, written or closed. The target ends
  // up naming the exchange file.
  bool Export(qeFile* target) override;

  // Finds Allegro from CDSROOT or SIGRITY_EDA_DIR and writes the batch file
  // and the Allegro script; false when either could not be written.
  bool FindAllegroAndWriteScripts(const qeFile& target);
  // The board name as Allegro takes it: '/', '.' and '\' become '_' and
  // brackets of every kind go.
  static void MakeAllegroName(const qeString& text, qeString& name);
  // The same made safe inside a cmd line's double quotes.
  static void MakeBatchName(const qeString& text, qeString& name);
  // The Allegro program as a cmd command word.
  static void QuoteBatchCommand(const qeString& path, qeString& command);

  // The settings file the password is read from (none: the default).
  qeString strSettingsFile;

  int32_t nProgressStep = 1;
  int32_t nProgressTotal = 5;
  qeString strAllegroArgs;

 private:
  void Progress();
  bool WriteTextFile(qeFile& file, const qeString& text);
};

}  // namespace qeLibrary
