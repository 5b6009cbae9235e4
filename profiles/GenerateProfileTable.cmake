# Turns a flash-profile table file into a C++ source: one array holding the code area followed
# directly by the directory, and the function that returns the table. The table file's format
# is described at the top of edition1.profiles.
#
#   cmake -DINPUT=<table file> -DOUTPUT=<source> -DFUNCTION=<function name> \
#         -P GenerateProfileTable.cmake
#
# Every mistake in a table file stops the build with a message naming the file: a wrong block
# length, a file block of another size, an entry whose code does not start where the program
# will look for it, or a block that no entry uses.

cmake_minimum_required(VERSION 3.25)

foreach(_required INPUT OUTPUT FUNCTION)
  if(NOT DEFINED ${_required})
    message(FATAL_ERROR "GenerateProfileTable: ${_required} is not set")
  endif()
endforeach()

function(fail text)
  message(FATAL_ERROR "${INPUT}: ${text}")
endfunction()

# Two lower-case hex digits of a byte value.
function(byte_hex value out)
  math(EXPR _with_bit "${value} | 0x100" OUTPUT_FORMAT HEXADECIMAL)
  string(SUBSTRING "${_with_bit}" 3 2 _digits)
  set(${out} "${_digits}" PARENT_SCOPE)
endfunction()

# Stand-in code: the text, then filler that depends on each byte's place in the code area, so
# that two blocks never look alike and a code offset that is off by any amount shows.
function(standin_hex start length text out)
  string(HEX "${text}" _hex)
  string(LENGTH "${text}" _text_length)
  set(_state "${start}")
  math(EXPR _fill_count "${length} - ${_text_length}")
  if(_fill_count GREATER 0)
    foreach(_i RANGE 1 ${_fill_count})
      math(EXPR _state "(${_state} * 1103515245 + 12345) & 0x7fffffff")
      math(EXPR _byte "(${_state} >> 16) & 0xff")
      byte_hex(${_byte} _digits)
      string(APPEND _hex "${_digits}")
    endforeach()
  endif()
  set(${out} "${_hex}" PARENT_SCOPE)
endfunction()

if(NOT EXISTS "${INPUT}")
  fail("no such table file")
endif()
get_filename_component(_table_dir "${INPUT}" DIRECTORY)
get_filename_component(_table_name "${INPUT}" NAME)
file(READ "${INPUT}" _content)
if(_content MATCHES ";")
  fail("a table file holds no ';'")
endif()
string(REPLACE "\r" "" _content "${_content}")
string(REPLACE "\n" ";" _lines "${_content}")

set(_name_re "([A-Za-z0-9_.-]+)")
set(_byte_re "([0-9A-Fa-f][0-9A-Fa-f])")
set(_space "[ \t]+")

set(_area_hex "")
set(_area_length 0)
set(_blocks "")
set(_entries 0)
set(_standin FALSE)

foreach(_line IN LISTS _lines)
  string(STRIP "${_line}" _line)
  if(_line STREQUAL "" OR _line MATCHES "^#")
    continue()
  endif()

  if(_line MATCHES "^block${_space}${_name_re}${_space}([0-9]+)${_space}standin(${_space}\"([^\"]*)\")?$")
    set(_name "${CMAKE_MATCH_1}")
    set(_length "${CMAKE_MATCH_2}")
    set(_text "${CMAKE_MATCH_4}")
    string(LENGTH "${_text}" _text_length)
    if(_text_length GREATER _length)
      fail("the text of block ${_name} is longer than the block")
    endif()
    set(_standin TRUE)
    set(_kind standin)
  elseif(_line MATCHES "^block${_space}${_name_re}${_space}([0-9]+)${_space}file${_space}(.+)$")
    set(_name "${CMAKE_MATCH_1}")
    set(_length "${CMAKE_MATCH_2}")
    set(_path "${CMAKE_MATCH_3}")
    if(NOT IS_ABSOLUTE "${_path}")
      set(_path "${_table_dir}/${_path}")
    endif()
    if(NOT EXISTS "${_path}")
      fail("block ${_name}: no such file ${_path}")
    endif()
    file(SIZE "${_path}" _file_size)
    if(NOT _file_size EQUAL _length)
      fail("block ${_name}: ${_path} holds ${_file_size} bytes, not ${_length}")
    endif()
    set(_kind file)
  elseif(_line MATCHES "^entry${_space}${_byte_re}${_space}${_byte_re}${_space}${_byte_re}${_space}${_byte_re}${_space}${_name_re}$")
    set(_entry_${_entries}_id0 "${CMAKE_MATCH_1}")
    set(_entry_${_entries}_id1 "${CMAKE_MATCH_2}")
    set(_entry_${_entries}_variant0 "${CMAKE_MATCH_3}")
    set(_entry_${_entries}_variant1 "${CMAKE_MATCH_4}")
    set(_entry_${_entries}_block "${CMAKE_MATCH_5}")
    math(EXPR _entries "${_entries} + 1")
    continue()
  else()
    fail("cannot read the line '${_line}'")
  endif()

  # A block: appended to the code area.
  if(_name IN_LIST _blocks)
    fail("block ${_name} is listed twice")
  endif()
  if(_length LESS 1 OR _length GREATER 65535)
    fail("block ${_name}: a code length is 1 to 65535 bytes")
  endif()
  if(_kind STREQUAL "standin")
    standin_hex(${_area_length} ${_length} "${_text}" _hex)
  else()
    file(READ "${_path}" _hex HEX)
  endif()
  list(APPEND _blocks "${_name}")
  set(_block_${_name}_start ${_area_length})
  set(_block_${_name}_length ${_length})
  set(_block_${_name}_used FALSE)
  string(APPEND _area_hex "${_hex}")
  math(EXPR _area_length "${_area_length} + ${_length}")
endforeach()

if(_entries EQUAL 0)
  fail("the directory has no entry")
endif()

# The directory, and the check that each entry's code starts where the program looks for it.
set(_directory_hex "")
set(_running 0)
math(EXPR _last_entry "${_entries} - 1")
foreach(_i RANGE ${_last_entry})
  set(_name "${_entry_${_i}_block}")
  if(NOT _name IN_LIST _blocks)
    fail("entry ${_i} names the unknown block ${_name}")
  endif()
  set(_block_${_name}_used TRUE)
  set(_length ${_block_${_name}_length})
  if(NOT _block_${_name}_start EQUAL _running)
    fail("entry ${_i} names block ${_name} at offset ${_block_${_name}_start}, but its code is looked for at offset ${_running}")
  endif()
  if(NOT _i EQUAL 2 AND NOT _i EQUAL 7)
    math(EXPR _running "${_running} + ${_length}")
  endif()
  math(EXPR _high "${_length} >> 8")
  math(EXPR _low "${_length} & 0xff")
  byte_hex(${_high} _high_hex)
  byte_hex(${_low} _low_hex)
  string(APPEND _directory_hex "${_entry_${_i}_id0}${_entry_${_i}_id1}${_high_hex}${_low_hex}")
  string(APPEND _directory_hex "${_entry_${_i}_variant0}${_entry_${_i}_variant1}")
endforeach()
foreach(_name IN LISTS _blocks)
  if(NOT _block_${_name}_used)
    fail("block ${_name} is used by no entry")
  endif()
endforeach()

math(EXPR _directory_length "${_entries} * 6")
math(EXPR _table_length "${_area_length} + ${_directory_length}")
if(_standin)
  set(_standin_value true)
else()
  set(_standin_value false)
endif()

string(TOLOWER "${_area_hex}${_directory_hex}" _hex)
string(REGEX REPLACE "(................................)" "\\1\n" _hex "${_hex}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1, " _hex "${_hex}")
string(REPLACE " \n" "\n    " _hex "${_hex}")
string(STRIP "${_hex}" _hex)

file(WRITE "${OUTPUT}" "// Generated from ${_table_name} by GenerateProfileTable.cmake. Do not edit.
#include \"profiles/ProfileTable.h\"

namespace fwpak::profiles {

namespace {

// The code area (${_area_length} bytes) followed directly by the directory (${_entries} entries).
constexpr uint8_t kTable[${_table_length}] = {
    ${_hex}
};
constexpr std::size_t kCodeAreaSize = ${_area_length};
constexpr std::size_t kDirectorySize = ${_directory_length};

}  // namespace

const ProfileTable& ${FUNCTION}() {
    static const ProfileTable table{std::span<const uint8_t>(kTable, kCodeAreaSize),
                                    std::span<const uint8_t>(kTable + kCodeAreaSize, kDirectorySize),
                                    ${_standin_value}};
    return table;
}

}  // namespace fwpak::profiles
")
