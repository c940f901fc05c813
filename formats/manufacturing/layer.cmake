# --- ODB++ reader: ".tgz" archives and ".Z" job files are read with
# libarchive (gzip, tar, compress); only qeOdbUnpack.cpp includes it. ---
find_package(LibArchive REQUIRED)
target_link_libraries(norvane_${tname} PRIVATE LibArchive::LibArchive)
# --- end ODB++ reader ---
