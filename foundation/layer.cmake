# --- Share packages: entries are zlib streams; a package with a password
# seals them with libsodium (Argon2id key, XChaCha20-Poly1305 streams). ---
find_package(ZLIB REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
target_link_libraries(norvane_${tname} PUBLIC ZLIB::ZLIB PkgConfig::SODIUM)
# The package builder's one-file ZIP.
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
target_link_libraries(norvane_${tname} PUBLIC PkgConfig::MINIZIP)
