/*
 * Exports a board as a set of files for Allegro. Export makes the work folder, unpacks two carried
 * resources into it, has the batch and script files written, and then runs the inherited section
 * writers into the exchange file. One flag carries success along: a failed preparation step skips
 * the rest, while the start and end messages are still reported. The static helpers turn names and
 * paths into text that the generated files can hold.
 */
#include "formats/qea/qePcbWriterBRD.h"

#include <filesystem>

#include "foundation/qeFile.h"
#include "foundation/qeFileINI.h"
#include "foundation/qeMsg.h"
#include "foundation/qeSystem.h"

namespace qeLibrary {

namespace {

constexpr const char* kProcess = "Export to Allegro PCB Design";
constexpr const char* kFolder = "qed2pcb";

// Makes the folder of `file` (and its parents); true when it is there.
bool EnsureFolder(qeFile& file) {
  // The result comes from the directory check below and not from this call, so a folder that
  // already exists counts as success.
  file.MakeDir(0, true);
  std::string folder(static_cast<const char*>(file.GetDirectory()));
  for (char& c : folder)
    if (c == '\\') c = '/';
  // With an error_code, is_directory answers false on failure where the plain overload would
  // throw.
  std::error_code error;
  return !folder.empty() && std::filesystem::is_directory(folder, error);
}

}  // namespace

qePcbWriterBRD::qePcbWriterBRD(const qeLibBoard* board) : qePcbWriterQEA(board) {}

qePcbWriterBRD::~qePcbWriterBRD() = default;

void qePcbWriterBRD::Progress() {
  qeMsgReport(QE_LEVEL_INFO | QE_REPORT_STATUS, "QEMSG_PCBWRITER_EXPORT_DD", nProgressStep, nProgressTotal);
  ++nProgressStep;
}

// "rev1.2/(A)" becomes "rev1_2_A". Different names can end up the same: "a.b" and "a/b" both give
// "a_b".
void qePcbWriterBRD::MakeAllegroName(const qeString& text, qeString& name) {
  name = text;
  name.Replace('/', '_');
  name.Replace('.', '_');
  name.Replace('\\', '_');
  for (char c : {'(', ')', '{', '}', '[', ']', '<', '>'}) name.RemoveAll(c);
}

// Inside cmd's double quotes nothing escapes a '"' and '%' still expands:
// '%' is written "%%", and what would end the quotes or the line becomes '_'.
void qePcbWriterBRD::MakeBatchName(const qeString& text, qeString& name) {
  // The Allegro rules come first, then the cmd ones: "50%/x" becomes "50%_x" and then "50%%_x".
  qeString allegro;
  MakeAllegroName(text, allegro);
  name.Empty();
  name = "";
  for (const char* s = allegro; *s != 0; ++s) {
    if (*s == '%')
      name += "%%";
    else if (*s == '"' || *s == '\r' || *s == '\n')
      name += '_';
    else
      name += *s;
  }
}

// Quotes are added only for a space or a character cmd acts on: a path under "Program Files" is
// quoted, a bare "allegro.exe" is not. A '%' is doubled either way and needs no quotes.
void qePcbWriterBRD::QuoteBatchCommand(const qeString& path, qeString& command) {
  qeString body("");
  bool quote = false;
  for (const char* s = path; *s != 0; ++s) {
    const char c = *s;
    if (c == ' ' || c == '&' || c == '|' || c == '<' || c == '>' || c == '^' || c == '(' || c == ')') quote = true;
    if (c == '%')
      body += "%%";
    else if (c == '"' || c == '\r' || c == '\n')
      body += '_';
    else
      body += c;
  }
  command = quote ? "\"" + body + "\"" : body;
}

bool qePcbWriterBRD::WriteTextFile(qeFile& file, const qeString& text) {
  if (!file.Open(QE_FILE_WRITE)) return false;
  const bool printed = file.Print("%s", static_cast<const char*>(text));
  // Close stands first so that it runs even after a failed print; the other way round, the file
  // would stay open.
  return file.Close() && printed;
}

bool qePcbWriterBRD::FindAllegroAndWriteScripts(const qeFile& target) {
  // Stays a bare name when neither variable leads to an existing program, which leaves the lookup
  // to cmd's search path.
  qeString program("allegro.exe");
  for (const char* variable : {"CDSROOT", "SIGRITY_EDA_DIR"}) {
    const qeString root = qeGetEnv(variable);
    if (root.IsEmpty()) continue;
    bool found = false;
    for (const char* tail : {"\\tools\\bin", "\\tools\\pcb\\bin"}) {
      const qeString folder = root + tail;
      if (qeFile(folder + "/allegro.exe").Exists()) {
        program = folder + "/allegro.exe";
        program.Replace('/', '\\');
        found = true;
        break;
      }
    }
    // Keeps a hit from the first variable from being replaced by one from the second.
    if (found) break;
  }
  qeString command, name;
  QuoteBatchCommand(program, command);
  MakeBatchName(target.GetBaseName(), name);

  // The script path is relative, so it resolves only when Allegro starts in the target's folder.
  strAllegroArgs.Format("-s %s/%s \"%s.brd\"\n", kFolder, "qed2pcb.scr", static_cast<const char*>(name));
  qeString line;
  line.Format("%s -s %s/%s \"%s.brd\"\r\n", static_cast<const char*>(command), kFolder, "qed2pcb.scr",
              static_cast<const char*>(name));
  qeFile batch(target);
  batch.SetFileName("qed2pcb.bat");
  bool ok = WriteTextFile(batch, line);

  // The password is read now and goes only into the script; a '"' or '\'
  // in it is escaped for the SKILL string.
  const qeString setting = strSettingsFile.IsEmpty()
                               ? qeString(kDefaultSkillKey)
                               : qeGetProfileString(strSettingsFile, kSettingsSection, kSkillKeyName, kDefaultSkillKey);
  qeString key("");
  for (const char* s = setting; *s != 0; ++s) {
    if (*s == '"' || *s == '\\') key += '\\';
    key += *s;
  }
  qeFile script(target);
  script.ChangeDir(kFolder);
  script.SetFileName("qed2pcb.scr");
  // Repeats the folder check of Export because this method is public and can be called alone.
  if (!EnsureFolder(script)) return false;
  qeString text;
  text.Format("skill load(\"%s/%s\", \"%s\")\r\nskill qeEditor_Translate2Allegro()\r\ngeneraledit\r\n", kFolder,
              "qed2pcb.eil", static_cast<const char*>(key));
  // The write comes before ok, so the script is still written when the batch file failed, and
  // either failure makes the result false.
  ok = WriteTextFile(script, text) && ok;
  return ok;
}

bool qePcbWriterBRD::Export(qeFile* target) {
  qeMsgReport(QE_LEVEL_INFO, "QEMSG_COMMON_PROCESSSTART_S", kProcess);
  if (pBoard == nullptr || target == nullptr) {
    qeMsgReport(QE_LEVEL_INFO | QE_REPORT_STATUS, "QEMSG_COMMON_PROCESSEND_S", kProcess);
    return false;
  }
  pFileOut = target;
  nNameTarget = QE_WRITER_ALLEGRO;
  qeFile folder(*target);
  folder.ChangeDir(kFolder);
  bool ok = EnsureFolder(folder);
  qeFile skill(folder);
  skill.SetFileName("qed2pcb.eil");
  qeFile tcl(folder);
  tcl.SetFileName("qed2pcb.tcl");
  ok = ok && qeExtractResource(QE_RESOURCE_ALLEGRO_SKILL, "FILE", skill);
  ok = ok && qeExtractResource(QE_RESOURCE_ALLEGRO_PROGRESS, "FILE", tcl);
  Progress();
  ok = ok && FindAllegroAndWriteScripts(*target);

  // Keeps the original location for the error message. The scripts were written before the
  // renaming below because they take their folder and board name from the target.
  const qeFile original(*target);
  target->ChangeDir(kFolder);
  target->SetFileName("qed2pcb.qea");
  target->UseSlashes();
  if (ok && target->Open(QE_FILE_WRITE)) {
    target->CreateWriteBuffer();
    ok = WriteHeader();
    Progress();
    // Each section runs before ok is tested, so a failed section does not stop the later ones and
    // the file still gets closed.
    ok = WriteStackup() && ok;
    Progress();
    ok = WriteLibrary() && ok;
    Progress();
    ok = WriteLayout() && ok;
    Progress();
    ok = target->Close() && ok;
  } else {
    ok = false;
  }
  if (!ok) qeMsgReport(QE_LEVEL_ERROR, "QEMSG_FILE_WPERMISSION_S", static_cast<const char*>(original.GetDirectory()));
  qeMsgReport(QE_LEVEL_INFO | QE_REPORT_STATUS, "QEMSG_COMMON_PROCESSEND_S", kProcess);
  return ok;
}

}  // namespace qeLibrary
