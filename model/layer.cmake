# --- Packed documents: the leading records are inflated with zlib. ---
find_package(ZLIB REQUIRED)
target_link_libraries(norvane_${tname} PUBLIC ZLIB::ZLIB)
# --- end packed documents ---
