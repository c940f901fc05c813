# Embedded resources: every line "<id> <type> <file>" of
# resources/resources.txt (file relative to resources/, '#' starts a comment)
# becomes a blob in a generated table compiled into this library. No
# manifest gives an empty table.
set(_res_dir ${CMAKE_SOURCE_DIR}/resources)
set(_res_list ${_res_dir}/resources.txt)
set(_res_out ${CMAKE_BINARY_DIR}/generated/platform_resources.cpp)
set(_res_blobs "")
set(_res_rows "")
set(_res_n 0)
if(EXISTS ${_res_list})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_res_list})
  file(STRINGS ${_res_list} _res_lines)
  foreach(_line IN LISTS _res_lines)
    string(STRIP "${_line}" _line)
    if(_line STREQUAL "" OR _line MATCHES "^#")
      continue()
    endif()
    if(NOT _line MATCHES "^([0-9]+)[ \t]+([A-Za-z0-9_]+)[ \t]+(.+)$")
      message(FATAL_ERROR "resources.txt: bad line '${_line}'")
    endif()
    set(_id ${CMAKE_MATCH_1})
    set(_type ${CMAKE_MATCH_2})
    set(_file ${_res_dir}/${CMAKE_MATCH_3})
    if(NOT EXISTS ${_file})
      message(FATAL_ERROR "resources.txt: missing file ${_file}")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_file})
    file(READ ${_file} _hex HEX)
    file(SIZE ${_file} _size)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _bytes "${_hex}")
    string(APPEND _res_blobs "const unsigned char kBlob${_res_n}[] = {${_bytes}0};\n")
    string(APPEND _res_rows "    {${_id}, \"${_type}\", kBlob${_res_n}, ${_size}},\n")
    math(EXPR _res_n "${_res_n} + 1")
  endforeach()
endif()
if(_res_n EQUAL 0)
  set(_res_body "  count = 0;\n  return nullptr;\n")
else()
  set(_res_body "  static const ResourceEntry kTable[] = {\n${_res_rows}  };\n  count = sizeof kTable / sizeof kTable[0];\n  return kTable;\n")
endif()
file(CONFIGURE OUTPUT ${_res_out} CONTENT
"// Generated from resources/resources.txt; do not edit.
#include \"platform/resources.h\"

namespace qeLibrary::plat {
namespace {
${_res_blobs}}  // namespace

const ResourceEntry* BuiltinResources(size_t& count) {
${_res_body}}

}  // namespace qeLibrary::plat
" @ONLY)
target_sources(norvane_${tname} PRIVATE ${_res_out})

# Text output (platform/text.cpp) renders TrueType outlines with FreeType
# (Debian libfreetype-dev; the font comes from fonts-dejavu-core).
find_package(Freetype REQUIRED)
target_link_libraries(norvane_${tname} PRIVATE Freetype::Freetype)

# Vector drawing on the painter's bitmap (platform/graphics.cpp) renders its
# coverage masks with cairo (Debian libcairo2-dev).
find_package(PkgConfig REQUIRED)
pkg_check_modules(NORVANE_PLATFORM_CAIRO REQUIRED cairo)
target_include_directories(norvane_${tname} SYSTEM PRIVATE ${NORVANE_PLATFORM_CAIRO_INCLUDE_DIRS})
target_link_libraries(norvane_${tname} PRIVATE ${NORVANE_PLATFORM_CAIRO_LINK_LIBRARIES})
