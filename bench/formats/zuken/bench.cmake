# The tokenizer runs beside libsexp's parser on the same text when libsexp
# is installed (Debian: libsexp-dev). It is linked into this benchmark only,
# never into the program; without it that benchmark reports itself skipped.
find_path(NORVANE_SEXP_INCLUDE sexp.h PATH_SUFFIXES sfsexp)
find_library(NORVANE_SEXP_LIB sexp)
if(NORVANE_SEXP_INCLUDE AND NORVANE_SEXP_LIB)
  target_include_directories(bench_${tname} SYSTEM PRIVATE ${NORVANE_SEXP_INCLUDE})
  target_link_libraries(bench_${tname} PRIVATE ${NORVANE_SEXP_LIB})
  target_compile_definitions(bench_${tname} PRIVATE NORVANE_HAVE_SEXP=1)
endif()
