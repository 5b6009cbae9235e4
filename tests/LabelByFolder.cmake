# Writes the CTest labels of a GoogleTest binary's discovered tests: the runner, and FOLDER or
# else the folder under tests/ of the file each test is written in, which is named after the
# product folder the test exercises (tests/drive/helper/drive_helper_test.cpp: "drive").
# Run after gtest_discover_tests has written its file; the labels file is read after it.
#   cmake -DEXECUTABLE=<test binary> -DDISCOVERED=<gtest_discover_tests' file> -DOUTPUT=<file>
#         -DRUNNER=<label> [-DFOLDER=<product folder>] -DSOURCE_DIR=<repository>
#         -DBUILD_DIR=<where the compiler ran> -P LabelByFolder.cmake
# A test written outside such a folder stops the build: every test carries its folder's label.
foreach(_name EXECUTABLE DISCOVERED OUTPUT RUNNER SOURCE_DIR BUILD_DIR)
  if(NOT DEFINED ${_name})
    message(FATAL_ERROR "LabelByFolder.cmake: ${_name} is not set")
  endif()
endforeach()

# The binary's own list of its tests, with the file each is written in.
execute_process(COMMAND ${EXECUTABLE} --gtest_list_tests --gtest_output=json:${OUTPUT}.json
                OUTPUT_QUIET RESULT_VARIABLE _result)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "${EXECUTABLE} --gtest_list_tests failed: ${_result}")
endif()
file(READ ${OUTPUT}.json _list)
string(JSON _suite_count LENGTH "${_list}" testsuites)
math(EXPR _last_suite "${_suite_count} - 1")
foreach(_s RANGE ${_last_suite})
  string(JSON _suite GET "${_list}" testsuites ${_s})
  string(JSON _suite_name GET "${_suite}" name)
  string(JSON _test_count LENGTH "${_suite}" testsuite)
  math(EXPR _last_test "${_test_count} - 1")
  foreach(_t RANGE ${_last_test})
    string(JSON _test_name GET "${_suite}" testsuite ${_t} name)
    string(JSON _file GET "${_suite}" testsuite ${_t} file)
    set("_file_of_${_suite_name}.${_test_name}" "${_file}")
  endforeach()
endforeach()

if(FOLDER AND NOT IS_DIRECTORY "${SOURCE_DIR}/${FOLDER}")
  message(FATAL_ERROR "${FOLDER} is not a product folder")
endif()

# The compiler was given the file's path whole or relative to where it ran: the build tree with
# Ninja, else (another generator with a compiler cache's relative paths) the path's own
# "tests/" tells.
function(fwpak_folder_label file out)
  get_filename_component(_path "${file}" ABSOLUTE BASE_DIR "${BUILD_DIR}")
  file(RELATIVE_PATH _relative "${SOURCE_DIR}/tests" "${_path}")
  if(_relative MATCHES "^\\.\\./" AND file MATCHES "(^|/)tests/([^/]+/.+)$")
    set(_relative "${CMAKE_MATCH_2}")
  endif()
  get_filename_component(_folder "${_relative}" DIRECTORY)
  string(REGEX REPLACE "/.*" "" _top "${_folder}")
  if(_folder STREQUAL "" OR _relative MATCHES "^\\.\\./" OR NOT IS_DIRECTORY "${SOURCE_DIR}/${_top}")
    message(FATAL_ERROR "${file} is not in a folder of tests/ named after a product folder")
  endif()
  set(${out} ${_top} PARENT_SCOPE)
endfunction()

# Each add_test of the discovered file: its name (a bracket argument, kept as written) and the
# GoogleTest filter that names the test.
set(_out "")
file(STRINGS "${DISCOVERED}" _lines REGEX "^add_test\\(")
foreach(_line IN LISTS _lines)
  string(REGEX MATCH "^add_test\\((\\[=*\\[)" _open "${_line}")
  string(REPLACE "[" "]" _close "${CMAKE_MATCH_1}")
  string(LENGTH "add_test(" _start)
  string(FIND "${_line}" "${_close}" _end)
  string(LENGTH "${_close}" _close_length)
  math(EXPR _token_length "${_end} + ${_close_length} - ${_start}")
  string(SUBSTRING "${_line}" ${_start} ${_token_length} _token)
  if(NOT _line MATCHES "--gtest_filter=([^]]*)\\]")
    message(FATAL_ERROR "no GoogleTest filter in ${DISCOVERED}: ${_line}")
  endif()
  set(_test "${CMAKE_MATCH_1}")
  if(NOT DEFINED "_file_of_${_test}")
    message(FATAL_ERROR "${EXECUTABLE} does not list ${_test}")
  endif()
  if(FOLDER)
    set(_folder ${FOLDER})
  else()
    fwpak_folder_label("${_file_of_${_test}}" _folder)
  endif()
  string(APPEND _out "set_tests_properties(${_token} PROPERTIES LABELS \"${RUNNER};${_folder}\")\n")
endforeach()
file(WRITE ${OUTPUT} "${_out}")
