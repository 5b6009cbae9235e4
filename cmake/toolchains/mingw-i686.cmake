# Cross-build for Windows (i686) with Debian's mingw-w64 compilers, posix thread model (the
# test framework needs it). The runtime is linked statically: the programs need no DLL but
# the system's.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(FWPAK_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${FWPAK_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${FWPAK_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${FWPAK_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${FWPAK_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
