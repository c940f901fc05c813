# --- ODB++ reader: gzip archives and job files are read with zlib. ---
find_package(ZLIB REQUIRED)
target_link_libraries(norvane_${tname} PUBLIC ZLIB::ZLIB)
# --- end ODB++ reader ---
