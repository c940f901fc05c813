// The import context of schematic designs and the shells of its EDIF reader,
// and the search for the Zuken tools' EDIF writers.
//
// The loader creates a qeSchParser around an empty schematic and its
// managers; nothing here reads EDIF yet, so the schematic stays empty.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/qeContainerLinear.h"
#include "foundation/qeContainerMap.h"
#include "foundation/qeContainerVector.h"
#include "foundation/qeFile.h"
#include "foundation/qeString.h"

namespace qeLibrary {

class qeObject;
class qeMgrSchLib;
class qeMgrPart;
class qeMgrNet;

// An owned list of graphic objects.
class CGfxPtrDBs {
 public:
  CGfxPtrDBs() = default;
  CGfxPtrDBs(const CGfxPtrDBs&) = delete;
  CGfxPtrDBs& operator=(const CGfxPtrDBs&) = delete;
  virtual ~CGfxPtrDBs() { Clear(); }
  // Deletes every entry and empties the list.
  void Clear();
  qeContainerLinear<qeObject*> m_lstGfx;
};

class CBaseNodeDB {
 public:
  CBaseNodeDB() = default;
  CBaseNodeDB(const CBaseNodeDB&) = delete;
  CBaseNodeDB& operator=(const CBaseNodeDB&) = delete;
  virtual ~CBaseNodeDB() { Clear(); }
  // Deletes the nodes and zeroes the counters.
  void Clear();

  qeString m_strName;
  qeContainerVector<qeString> m_vecNames;
  qeContainerLinear<qeObject*> m_lstNodes;  // owned
  qeString m_strText1, m_strText2, m_strText3;
  int32_t m_nCount1 = 0, m_nCount2 = 0, m_nCount3 = 0, m_nCount4 = 0;
};

class CEdifDB {
 public:
  CEdifDB() = default;
  CEdifDB(const CEdifDB&) = delete;
  CEdifDB& operator=(const CEdifDB&) = delete;
  virtual ~CEdifDB();

  qeContainerLinear<qeObject*> m_lstObjects1;  // owned
  qeContainerLinear<qeObject*> m_lstObjects2;  // owned
  CGfxPtrDBs m_gfx1;
  CGfxPtrDBs m_gfx2;
};

class CEdifReader {
 public:
  CEdifReader() = default;
  CEdifReader(const CEdifReader&) = delete;
  CEdifReader& operator=(const CEdifReader&) = delete;
  virtual ~CEdifReader() = default;

  std::string m_strFirst;
  std::string m_strSecond;
  CBaseNodeDB m_nodes;
  CEdifDB m_edif;
  uint32_t m_nDesignKind = 0x60001;
};

class qeSchParser {
 public:
  // Copies the input path and sets the debug flag; manager pointers null.
  explicit qeSchParser(const qeString& inputPath);
  qeSchParser(const qeSchParser&) = delete;
  qeSchParser& operator=(const qeSchParser&) = delete;
  virtual ~qeSchParser() = default;

  // True when the folder "Norvane/debug/_xmember" exists in the user's
  // temporary folder.
  void InitDebugFlag();

  qeString m_strInstallPath;  // the Zuken tools' installation, empty when unknown
  bool m_bDebug = false;
  qeContainerMap<qeString, uint32_t> m_mapNames;
  qeFile m_fileInput;
  qeFile m_fileSecond;
  qeMgrSchLib* m_pMgrLib = nullptr;  // not owned
  qeMgrPart* m_pMgrPart = nullptr;   // not owned
  qeMgrNet* m_pMgrNet = nullptr;     // not owned
  CEdifReader m_reader;
  qeString m_strText;
};

// The installation folder of the Zuken tools that the running program at
// `programPath` belongs to: the nearest folder on the program's own path
// (its folder, then each folder above it) that holds
// "zdg/bin/win32/nbedifWrite.exe" or "zds/bin/Win32/zds2edif.exe" as a
// regular file. Folders beside that path are never looked into, so a writer
// planted elsewhere on the disk is not picked up. Empty when none. Both '/'
// and '\' separate folders in the path.
qeString qeFindZukenEdifWriter(const qeString& programPath);

}  // namespace qeLibrary
