# Builds that anyone can repeat bit for bit from the published sources, wherever the checkout
# lies and whenever it is built:
#
# - Time: everything that stamps a time (the change log's date, CPack's archives) takes
#   SOURCE_DATE_EPOCH; when the caller gives none, the time of the last commit.
# - Paths: the checkout's and the build tree's paths are mapped to fixed names in everything
#   the compiler writes (debug information, __FILE__), with -ffile-prefix-map.
# - Windows programs: the linker writes no time stamp into the PE header.
#
# The compiler cache keeps serving every clone: ccache, with base_dir set to the checkout
# (CCACHE_BASEDIR) and the directory left out of the hash (CCACHE_NOHASHDIR), hashes the paths
# under the checkout as relative ones and leaves the -ffile-prefix-map arguments themselves out
# of the hash. What it stores is then the same object that any other clone compiles, since the
# map has removed the one thing in it that named the checkout. A cached object made without the
# maps is never served for a build with them: their presence is part of the hash.
#
# Included by the top CMakeLists.txt, and on its own by tests/cmake/reproducible/, which shows
# that two builds at two paths and times are the same.

# The time of the sources: given, or the last commit's. Later configure runs see it too, and
# CPack (a separate process) gets it through its project configuration file.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(FWPAK_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
  find_package(Git QUIET)
  set(FWPAK_SOURCE_DATE_EPOCH "")
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
                    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                    OUTPUT_VARIABLE FWPAK_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                    ERROR_QUIET RESULT_VARIABLE _git_result)
    if(NOT _git_result EQUAL 0)
      set(FWPAK_SOURCE_DATE_EPOCH "")
    endif()
  endif()
  if(FWPAK_SOURCE_DATE_EPOCH STREQUAL "")
    # Neither given nor a clone (a source archive): the build's own time, as before.
    message(STATUS "No SOURCE_DATE_EPOCH and no commit: time stamps are the build's time")
  else()
    set(ENV{SOURCE_DATE_EPOCH} "${FWPAK_SOURCE_DATE_EPOCH}")
  endif()
endif()
if(NOT FWPAK_SOURCE_DATE_EPOCH STREQUAL "" AND NOT FWPAK_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH must be a number of seconds, got '${FWPAK_SOURCE_DATE_EPOCH}'")
endif()

# The paths: the checkout is ".", and every build tree "./build/tree", one level below "build"
# like the presets' trees (build/NAME). Two trees of one checkout (the tests' and the package's)
# then compile each file to the same object, so the cache rightly serves one to the other, and
# a debugger started at the checkout's top finds the files by the paths the cache makes relative
# to the tree ("../../drive/Cddrive.cpp"). GCC and clang take the last map that matches, so the
# build tree's map, the longer path when the tree lies inside the checkout, comes second. C and
# C++ only: the resource compiler of the Windows programs takes no such option.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${CMAKE_SOURCE_DIR}=.>"
                      "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${CMAKE_BINARY_DIR}=./build/tree>")
endif()

# A PE file's header carries the link time unless the linker is told not to (mingw-w64's ld).
if(WIN32)
  add_link_options(-Wl,--no-insert-timestamp)
endif()
