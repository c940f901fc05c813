// The ODB++ job reader's driver and its info step.
#include "formats/manufacturing/qePcbParserODBView.h"

#include <string>

#include "formats/manufacturing/qeOdbVocabulary.h"
#include "platform/files.h"

namespace qeLibrary {

qePcbParserODBView::qePcbParserODBView(const qeFile& file) : qePcbParserODB(file) { nOwnSteps = 5; }

qePcbParserODBView::~qePcbParserODBView() = default;

void qePcbParserODBView::ChooseJobFolder() {
  std::string input(static_cast<const char*>(fileInput.GetPath()));
  while (input.size() > 1 && input.back() == '/') input.pop_back();
  if (plat::IsFolder(input)) {
    strJobFolder = input.c_str();
    if (IsJobFolder()) return;
  }
  qeString folder = fileInput.GetDirectory();
  folder += "/";
  folder += fileInput.GetBaseName();
  strJobFolder = folder;
}

void qePcbParserODBView::Parse(qeLibBoard* board) {
  if (board == nullptr) return;
  AttachBoard(board);
  GetBoardServices()->SetDesignKind(board, QE_KIND_ODB);
  SetBoardUnit(2);
  // Only a lower-case "tgz" is an archive; any other input names a folder.
  if (fileInput.GetExtension() == "tgz") {
    nOwnSteps = 6;
    nTotalStep = nPostStep + nOwnSteps;
    StepProgress();
    UnpackArchive();
  } else {
    nOwnSteps = 5;
    nTotalStep = nPostStep + nOwnSteps;
    ChooseJobFolder();
  }
  if (!IsJobFolder()) Raise("QEMSG_PCBPARSER_INVALIDFORMAT");
  ReadInfo();
  ReadMatrix();
  StepProgress();
  ReadProfile();
  StepProgress();
  ReadLayerFiles();
  StepProgress();
  ReadEdaData();
  StepProgress();
  PlaceUnconnectedFeatures();
  StepProgress();
}

void qePcbParserODBView::ReadInfo() {
  qeContainerLinear<qeString> lines;
  if (!LoadJobFile("misc/info", lines)) return;
  for (auto it = lines.GetIterator(); it.GetNode() != nullptr;) {
    qeString line = it.GetNext();
    line.RemoveAll(' ');
    line.RemoveAll('\n');
    if (SplitLine(line, "=") < 2) continue;
    switch (GetKeywordCode(GetToken(0))) {
      case ODB_KW_UNITS:
        SetBoardUnit(UnitFromWord(GetToken(1)));
        break;
      case ODB_KW_ODB_VERSION_MAJOR:
        nOdbVersion = GetToken(1).ToInt();
        break;
      default:
        break;
    }
  }
}

void qeLoadOdbBoard(const qeFile& file, qeLibBoard* board) {
  qePcbParserODBView reader(file);
  reader.Parse(board);
}

}  // namespace qeLibrary
