# --- ODB++ reader: ".tgz" archives and ".Z" job files are read with
# libarchive (gzip, tar, compress); only qeOdbUnpack.cpp includes it. ---
find_package(LibArchive REQUIRED)
# Linked statically where Debian ships the static library: the shared one
# brings libxml2, ICU, nettle, the ACL library and four more compressors
# into every start of every program that links this layer, though only the
# gzip, tar and compress readers are used; loading them cost a tool more
# than reading a small file does.
find_library(NORVANE_LIBARCHIVE_STATIC NAMES libarchive.a)
if(NORVANE_LIBARCHIVE_STATIC)
  find_package(ZLIB REQUIRED)
  target_include_directories(norvane_${tname} SYSTEM PRIVATE ${LibArchive_INCLUDE_DIRS})
  target_link_libraries(norvane_${tname} PRIVATE ${NORVANE_LIBARCHIVE_STATIC} ZLIB::ZLIB)
else()
  target_link_libraries(norvane_${tname} PRIVATE LibArchive::LibArchive)
endif()
# --- end ODB++ reader ---
