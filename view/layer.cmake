# --- Packed documents: the document stream is inflated in one call with
# libdeflate (the whole output length is known from the trailer); writing
# stays with zlib, whose bytes the saved documents are. ---
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBDEFLATE REQUIRED IMPORTED_TARGET libdeflate)
target_link_libraries(norvane_${tname} PUBLIC PkgConfig::LIBDEFLATE)
# --- end packed documents ---
