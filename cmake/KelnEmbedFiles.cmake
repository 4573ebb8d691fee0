# keln_embed_files(TARGET name FUNCTION fn FILES file...)
# Builds a static library whose `std::optional<std::string_view> fn(std::string_view name)`
# returns the bytes of each file by its file name. Test data travels inside
# the program this way, so a Windows test under Wine needs no host path.
function(keln_embed_files)
  cmake_parse_arguments(ARG "" "TARGET;FUNCTION" "FILES" ${ARGN})
  set(_entries "")
  set(_arrays "")
  set(_index 0)
  foreach(_file ${ARG_FILES})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_file})
    get_filename_component(_name ${_file} NAME)
    file(READ ${_file} _hex HEX)
    string(LENGTH "${_hex}" _hex_length)
    math(EXPR _size "${_hex_length} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _bytes "${_hex}")
    string(APPEND _arrays "const unsigned char file${_index}[] = {${_bytes} 0};\n")
    string(APPEND _entries "    {\"${_name}\", std::string_view(reinterpret_cast<const char*>(file${_index}), ${_size})},\n")
    math(EXPR _index "${_index} + 1")
  endforeach()
  set(_source "${CMAKE_CURRENT_BINARY_DIR}/${ARG_TARGET}.cpp")
  file(CONFIGURE OUTPUT ${_source} CONTENT "// Generated from the embedded files; edit those instead.
#include <optional>
#include <string_view>
#include <utility>

namespace {
${_arrays}
const std::pair<std::string_view, std::string_view> files[] = {
${_entries}};
} // namespace

std::optional<std::string_view> ${ARG_FUNCTION}(std::string_view name)
{
    for (const auto& [fileName, bytes] : files)
        if (fileName == name)
            return bytes;
    return std::nullopt;
}
" @ONLY)
  add_library(${ARG_TARGET} STATIC ${_source})
endfunction()
