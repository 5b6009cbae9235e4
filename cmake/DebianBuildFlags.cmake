# The Debian package's programs are compiled and linked with the flags Debian builds its own
# packages with, all hardening features on (dpkg-buildflags with hardening=+all): the stack
# protector, fortified C library calls, format checks, relocations read-only and bound at
# start-up (bindnow), position-independent executables.
#
# The build type keeps choosing optimisation and debug information, so -O and -g are left out;
# so is dpkg-buildflags' remapping of the directory it ran in (-ffile-prefix-map): the paths
# are mapped by cmake/Reproducible.cmake, from the checkout and the build tree themselves.
find_program(FWPAK_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)

function(fwpak_dpkg_buildflags flag_name out_var)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            ${FWPAK_DPKG_BUILDFLAGS} --get ${flag_name}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  list(FILTER flags EXCLUDE REGEX "^(-g|-O.*|-f(file|debug)-prefix-map=.*)$")
  list(JOIN flags " " flags)
  set(${out_var} "${flags}" PARENT_SCOPE)
endfunction()

fwpak_dpkg_buildflags(CPPFLAGS _cppflags)
fwpak_dpkg_buildflags(CXXFLAGS _cxxflags)
fwpak_dpkg_buildflags(CFLAGS _cflags)
fwpak_dpkg_buildflags(LDFLAGS _ldflags)
string(APPEND CMAKE_CXX_FLAGS " ${_cppflags} ${_cxxflags}")
string(APPEND CMAKE_C_FLAGS " ${_cppflags} ${_cflags}")
string(APPEND CMAKE_EXE_LINKER_FLAGS " ${_ldflags}")
string(APPEND CMAKE_SHARED_LINKER_FLAGS " ${_ldflags}")
message(STATUS "Debian's build flags: ${_cppflags} ${_cxxflags} | ${_ldflags}")
