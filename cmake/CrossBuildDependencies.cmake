# The third-party pieces of a cross-build. The header-only libraries come from the build
# machine's packages, but only their own folders reach the include path (the machine's
# /usr/include holds headers of its own C library, which must never mix with the target's).

set(FWPAK_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)

# Creates an interface target `target` whose include path holds only `folder` of /usr/include.
function(fwpak_host_header_library target folder)
  if(NOT EXISTS /usr/include/${folder})
    message(FATAL_ERROR "/usr/include/${folder} not found: install the library's -dev package")
  endif()
  file(MAKE_DIRECTORY ${FWPAK_HOST_HEADERS})
  file(CREATE_LINK /usr/include/${folder} ${FWPAK_HOST_HEADERS}/${folder} SYMBOLIC)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${FWPAK_HOST_HEADERS})
endfunction()

fwpak_host_header_library(nlohmann_json::nlohmann_json nlohmann)
fwpak_host_header_library(CLI11::CLI11 CLI)

# GoogleTest is compiled from its sources by tests/CMakeLists.txt.
set(FWPAK_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for cross-builds")

# Windows programs of the build run under Wine (the build's sample data generator, the tests)
# through a wrapper that keeps Wine quiet and its prefix inside the build tree. Debian's wine64
# runs 64-bit programs only; FWPAK_WINE_RUNS_32BIT says this machine's Wine runs 32-bit ones.
option(FWPAK_WINE_RUNS_32BIT "Wine on this machine runs 32-bit programs" OFF)
if(FWPAK_WINDOWS AND NOT CMAKE_CROSSCOMPILING_EMULATOR
   AND (CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64" OR FWPAK_WINE_RUNS_32BIT))
  find_program(FWPAK_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
  find_program(FWPAK_WINESERVER NAMES wineserver64 wineserver PATHS /usr/lib/wine
               NO_CMAKE_FIND_ROOT_PATH)
  if(FWPAK_WINE AND FWPAK_WINESERVER)
    set(FWPAK_WINEPREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
    configure_file(${CMAKE_SOURCE_DIR}/tests/wine/wine-run.sh.in ${CMAKE_BINARY_DIR}/wine-run.sh
                   @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                   GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run.sh)
  endif()
endif()
