// Where a test finds its fixtures and the source tree.
//
// The folders are absolute paths of the checkout. They live in one small
// generated source file per test program, not in the compiler's command line,
// so every other test object compiles to the same bytes in any checkout and a
// fresh clone reuses the compiler cache.
#pragma once

extern "C" const char* norvane_test_data_dir();
extern "C" const char* norvane_source_dir();

#define NORVANE_TEST_DATA (norvane_test_data_dir())
#define NORVANE_SOURCE_DIR (norvane_source_dir())
