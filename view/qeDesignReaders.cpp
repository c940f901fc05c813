/*
 * Maps a design kind to the factory that builds its reader, in one table shared by the whole
 * process. Registration, lookup and creation take the same mutex, but a factory runs after the
 * mutex is released. A kind has no reader until it is registered, so qeRegisterStandardReaders
 * must run before the first document is opened.
 */
#include "view/qeDesignReaders.h"

#include <map>
#include <mutex>

#include "formats/allegro/qePcbParserBRD.h"
#include "formats/boardstation/qePcbParserMBS.h"
#include "formats/framework/qePcbParser.h"
#include "formats/gds/qePcbParserGDS.h"
#include "formats/manufacturing/qePcbParserGBR.h"
#include "formats/manufacturing/qePcbParserODBView.h"
#include "formats/pads/qePcbParserPAD.h"
#include "formats/qea/qePcbParserMXE.h"
#include "formats/zuken/qePcbParserZKN.h"

namespace qeLibrary {

namespace {

std::mutex g_lock;
// Built on first use, so a registration during static initialisation finds it constructed. Callers
// hold g_lock while they use the reference.
std::map<int32_t, qeReaderFactory>& Table() {
  static std::map<int32_t, qeReaderFactory> table;
  return table;
}

// The factory dereferences input.file; qeCreateDesignReader turns a null file away before calling
// it.
template <class R>
qeReaderFactory Plain() {
  return [](const stReaderInput& input) -> std::unique_ptr<qePcbParser> { return std::make_unique<R>(*input.file); };
}

// A family's maker, whose reader the caller owns.
qeReaderFactory Made(qeReaderMaker make) {
  return [make](const stReaderInput& input) { return std::unique_ptr<qePcbParser>(make(input)); };
}

}  // namespace

void qeRegisterDesignReader(int32_t kind, qeReaderFactory factory) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (factory)
    Table()[kind] = std::move(factory);
  else
    Table().erase(kind);
}

std::unique_ptr<qePcbParser> qeCreateDesignReader(int32_t kind, const stReaderInput& input) {
  // Copied under the lock and called outside it: a factory may then use this table without
  // deadlocking on the non-recursive mutex, and replacing the entry meanwhile does not destroy the
  // running copy.
  qeReaderFactory factory;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    auto it = Table().find(kind);
    if (it == Table().end()) return nullptr;
    factory = it->second;
  }
  if (input.file == nullptr) return nullptr;
  return factory(input);
}

bool qeHasDesignReader(int32_t kind) {
  std::lock_guard<std::mutex> hold(g_lock);
  return Table().count(kind) != 0;
}

void qeRegisterStandardReaders() {
  qePcbParserMBS::RegisterFolderTest();
  qeRegisterDesignReader(0x10000, Plain<qePcbParserBRD>());
  qeRegisterDesignReader(0x20000, Plain<qePcbParserMBS>());
  qeRegisterDesignReader(0x30000, Plain<qePcbParserMXE>());
  qeRegisterDesignReader(0x40000, Plain<qePcbParserPAD>());
  qeRegisterDesignReader(0x50000, Plain<qePcbParserZKN>());
  qeRegisterDesignReader(0x70000, Made(qeCreateGdsReader));
  // An ODB++ job folder or its ".tgz" archive.
  qeRegisterDesignReader(0x2000000, Plain<qePcbParserODBView>());
  qeRegisterDesignReader(0x4000000, Made(qeCreateGerberReader));
}

}  // namespace qeLibrary
