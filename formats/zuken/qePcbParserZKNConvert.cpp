// The choice of the three keyword files and the conversion of Board
// Designer and Design Force designs by the vendor's programs.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "formats/zuken/qePcbParserZKN.h"
#include "foundation/qeMsg.h"
#include "foundation/qeRegistry.h"
#include "platform/files.h"
#include "platform/process.h"

namespace qeLibrary {

namespace {

// Holds zero bytes, so it has to be compared by length with memcmp; a string comparison would stop
// at the first byte.
constexpr unsigned char kSignature[8] = {0x00, 0x8F, 0xC3, 0x90, 0x00, 0x00, 0x00, 0x00};

// Avoids a doubled slash: both /a and /a/ with b give /a/b. An empty folder gives the bare name,
// not a path from the root.
std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The unsigned type matters: where char is signed, bytes from 0x80 up would be negative and pass
// the test. Empty text counts as ASCII.
bool IsAscii(const std::string& text) {
  for (unsigned char c : text)
    if (c >= 0x80) return false;
  return true;
}

// The looked-up message is itself the format, so the key must name a message that takes exactly
// one string.
qeString Text(const char* key, const std::string& argument) {
  return qeMsgFormat(static_cast<const char*>(qeMsgLookup(key)), argument.c_str());
}

// The program's full path from PATH. Empty and relative entries are
// skipped, so a program is never picked up from the current folder.
std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return std::string();
  const std::string list(path);
  size_t start = 0;
  // For /usr/bin:/opt, of size 13, the entries start at 0 and 9; the last one ends at 13 and sets
  // start to 14, which ends the loop.
  while (start <= list.size()) {
    size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    const std::string folder = list.substr(start, end - start);
    // Moved on before the tests below, or a skipped entry would be looked at forever.
    start = end + 1;
    if (folder.empty() || folder.front() != '/') continue;
    const std::string candidate = Join(folder, name);
    // A folder can pass the X_OK test too, so the candidate must also be a regular file.
    if (plat::IsRegularFile(candidate) && ::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::string();
}

// Runs the program to its end, without a time limit; its output is
// dropped. False when it could not be started.
bool Run(const std::string& program, const std::vector<std::string>& arguments) {
  // FindOnPath returns an empty path for a program it did not find; that ends here as a failed
  // start.
  if (program.empty()) return false;
  plat::Process process;
  plat::StartOptions options;
  options.quiet = true;
  if (!process.Start(program, arguments, options)) return false;
  // No exit code is looked at. Callers judge a conversion by the files it leaves behind.
  return process.Wait(-1) == plat::WaitResult::Exited;
}

}  // namespace

// False covers a file that cannot be opened, one that is too short and one with another signature;
// the caller cannot tell them apart.
bool qeIsZukenPcbFile(const qeString& path) {
  const int fd = ::open(static_cast<const char*>(path), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  unsigned char head[32] = {};
  size_t done = 0;
  // read may deliver fewer bytes than asked for, so it is repeated until the buffer is full, the
  // file ends or an error occurs.
  while (done < sizeof head) {
    const ssize_t n = ::read(fd, head + done, sizeof head - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  // The length test is needed because head is zero-filled and the signature ends in four zero
  // bytes: a file cut off after its fourth byte would otherwise match.
  return done >= sizeof kSignature && std::memcmp(head, kSignature, sizeof kSignature) == 0;
}

// A non-empty m_workFolder is the sign that there is a folder to remove later, so it stays empty
// when none could be made.
bool qePcbParserZKN::IMakeWorkFolder() {
  const std::string parent = plat::WorkSubfolder("import");
  plat::MakeFolder(parent, true);
  m_workFolder = plat::MakePrivateFolder(parent, "zuken_");
  return !m_workFolder.empty();
}

// The empty test keeps an empty path away from a recursive removal, and clearing the member makes
// a second call do nothing.
void qePcbParserZKN::IRemoveConversion() {
  if (m_workFolder.empty()) return;
  plat::RemoveTree(m_workFolder);
  m_workFolder.clear();
}

// The folder is removed first because callers count on control not coming back from the throw.
// Errors raised while a work folder exists go through here.
void qePcbParserZKN::IRaiseRemoving(uint32_t style, const qeString& text) {
  IRemoveConversion();
  qeMsgThrow(QE_LEVEL_ERROR | style, text);
}

// Fills the three paths by the input's extension, whatever its case. Either family of files ends
// up in the same members: dsgf stands in the pcf path and cdf in the prf path. Only a dsgn or pcb
// input runs the converters; the other kinds expect the companion files to lie beside the input.
void qePcbParserZKN::ConvertInput() {
  qeString upper = fileInput.GetExtension();
  upper.MakeUpper();
  const std::string ext(static_cast<const char*>(upper));
  const std::string folder(static_cast<const char*>(fileInput.GetDirectory()));
  const std::string base(static_cast<const char*>(fileInput.GetBaseName()));
  const std::string input(static_cast<const char*>(fileInput.GetPath()));
  // For /d/board.ftf, beside(".pcf") gives /d/board.pcf. Companion names are built with lower-case
  // extensions, while the chosen file keeps its own spelling through input.
  const auto beside = [&folder, &base](const char* extension) { return Join(folder, base + extension); };
  // Cleared for each input, because IFinalCheck goes by this flag; a value left from an earlier
  // conversion would change the error and remove a folder.
  m_temporary = false;
  m_copyPath.clear();

  if (ext == "DSGN") {
    IConvertDesignForce();
  } else if (ext == "DSGF") {
    m_ftfPath = beside(".ftf");
    m_pcfPath = input;
    m_prfPath = beside(".cdf");
  } else if (ext == "CDF") {
    m_ftfPath = beside(".ftf");
    m_pcfPath = beside(".dsgf");
    m_prfPath = input;
  } else if (ext == "FTF") {
    // Board Designer's set when its pcf file lies beside, else Design Force's.
    const bool boardDesigner = plat::PathExists(beside(".pcf"));
    m_ftfPath = input;
    m_pcfPath = beside(boardDesigner ? ".pcf" : ".dsgf");
    m_prfPath = beside(boardDesigner ? ".prf" : ".cdf");
  } else if (ext == "PCB") {
    IConvertBoardDesigner();
  } else if (ext == "PCF") {
    m_ftfPath = beside(".ftf");
    m_pcfPath = input;
    m_prfPath = beside(".prf");
  } else if (ext == "PRF") {
    m_ftfPath = beside(".ftf");
    m_pcfPath = beside(".pcf");
    m_prfPath = input;
  } else {
    qeMsgThrow(QE_LEVEL_ERROR | QE_ZUKEN_STOP, qeMsgLookup("QEMSG_PCBPARSERZKN_CANNOTOPEN"));
  }
  IFinalCheck();
}

void qePcbParserZKN::IConvertDesignForce() {
  qeString root(QE_ZUKEN_DF_DEFAULT_ROOT);
  // Read only: looking a program up never creates the key.
  qeRegistry key;
  // The default root stands when the key cannot be opened, and is also passed as the fallback for
  // a missing value.
  if (key.Open(qeString(QE_ZUKEN_DF_KEY))) root = key.GetString(qeString("CurrentRoot"), root);
  const std::string program = Join(std::string(static_cast<const char*>(root)), "bin/DFascout.exe");
  if (!plat::IsRegularFile(program))
    qeMsgThrow(QE_LEVEL_ERROR | QE_ZUKEN_EXCLAMATION, qeMsgLookup("QEMSG_PCBPARSERZKN_NODESIGNFORCE"));
  const std::string input(static_cast<const char*>(fileInput.GetPath()));
  if (!IMakeWorkFolder()) qeMsgThrow(QE_LEVEL_ERROR | QE_ZUKEN_STOP, Text("QEMSG_PCBPARSERZKN_DENIED_S", input));
  // board.dsgn gives board.dsgn.ftf, board.dsgn.dsgf and board.dsgn.cdf.
  const std::string outputBase = Join(m_workFolder, std::string(static_cast<const char*>(fileInput.GetFileName())));
  // The result is ignored: a program that failed leaves files missing, and IFinalCheck finds that.
  Run(program, {"-m", "overwrite", "-r", input, outputBase});
  m_ftfPath = outputBase + ".ftf";
  m_pcfPath = outputBase + ".dsgf";
  m_prfPath = outputBase + ".cdf";
  m_copyPath.clear();
  m_temporary = true;
}

// The input and its folder are checked before the work folder is made, so those errors can be
// thrown directly. Once the folder exists, each error goes through IRaiseRemoving.
void qePcbParserZKN::IConvertBoardDesigner() {
  const std::string input(static_cast<const char*>(fileInput.GetPath()));
  if (!qeIsZukenPcbFile(fileInput.GetPath()))
    qeMsgThrow(QE_LEVEL_ERROR | QE_ZUKEN_STOP, qeMsgLookup("QEMSG_PCBPARSERZKN_DAMAGED"));
  // The converters take no folder with a blank or a non-ASCII character.
  const std::string folder(static_cast<const char*>(fileInput.GetDirectory()));
  if (!IsAscii(folder) || folder.find(' ') != std::string::npos)
    qeMsgThrow(QE_LEVEL_ERROR | QE_ZUKEN_STOP, Text("QEMSG_PCBPARSERZKN_INVALIDPATH_S", folder));

  // A base name of "my board" gives ~my_board.ftf, ~my_board.pcf and ~my_board.prf for the outputs
  // and ~~my_board.pcb for the copy.
  std::string workName = "~" + std::string(static_cast<const char*>(fileInput.GetBaseName()));
  for (char& c : workName)
    if (c == ' ') c = '_';
  if (!IMakeWorkFolder())
    qeMsgThrow(QE_LEVEL_ERROR | QE_ZUKEN_STOP, Text("QEMSG_PCBPARSERZKN_DENIED_S", input));
  // The converters read a copy in the private folder: the design itself is
  // never touched, and its folder may be read-only.
  m_copyPath = Join(m_workFolder, "~" + workName + ".pcb");
  if (!plat::CopyTree(input, m_copyPath))
    IRaiseRemoving(QE_ZUKEN_STOP, Text("QEMSG_PCBPARSERZKN_DENIED_S", input));
  plat::SetHidden(m_copyPath);

  m_ftfPath = Join(m_workFolder, workName + ".ftf");
  m_pcfPath = Join(m_workFolder, workName + ".pcf");
  m_prfPath = Join(m_workFolder, workName + ".prf");
  // The full paths are tested, so this covers the work folder's own path as well as the base name.
  if (!IsAscii(m_ftfPath) || !IsAscii(m_pcfPath) || !IsAscii(m_prfPath))
    IRaiseRemoving(QE_ZUKEN_STOP, Text("QEMSG_PCBPARSERZKN_INVALIDPATH_S", m_prfPath));

  const struct {
    const char* program;
    const std::string* output;
  } steps[] = {{"ftout", &m_ftfPath}, {"pcout", &m_pcfPath}, {"partback", &m_prfPath}};
  // Each converter runs even if the one before it failed, so that the checks afterwards can tell
  // no output at all from a partial one.
  for (const auto& step : steps) {
    Run(FindOnPath(step.program), {"-r", m_copyPath, "-o", *step.output});
    plat::SetHidden(*step.output);
  }
  // With all three missing the programs are reported as not installed. If just some are missing,
  // IFinalCheck raises its licence message.
  if (!plat::PathExists(m_ftfPath) && !plat::PathExists(m_pcfPath) && !plat::PathExists(m_prfPath))
    IRaiseRemoving(QE_ZUKEN_EXCLAMATION, qeMsgLookup("QEMSG_PCBPARSERZKN_NOBOARDDESIGNER"));
  m_temporary = true;
}

// Stops at the first missing file. After a conversion the work folder is removed and the licence
// message raised; for files beside the input the message names the missing path.
void qePcbParserZKN::IFinalCheck() {
  for (const std::string* path : {&m_ftfPath, &m_pcfPath, &m_prfPath}) {
    if (plat::PathExists(*path)) continue;
    if (m_temporary) IRaiseRemoving(QE_ZUKEN_EXCLAMATION, qeMsgLookup("QEMSG_PCBPARSERZKN_LICENSE"));
    qeMsgThrow(QE_LEVEL_ERROR | QE_ZUKEN_STOP, Text("QEMSG_PCBPARSERZKN_NOTFOUND_S", *path));
  }
}

}  // namespace qeLibrary
