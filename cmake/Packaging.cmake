# The Debian package: CPack's DEB generator over the same install rules as cmake --install.
# Name and version come from the project, dependencies from the binaries (dpkg-shlibdeps),
# binaries are stripped. Build it with the "package" presets (install prefix /usr, so the paths
# the programs carry are the package's): bash scripts/quickstart.sh package.
set(FWPAK_PACKAGE_MAINTAINER "Fwpak developers <fwpak@example.org>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME fwpak)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${FWPAK_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "rewrite the firmware of ATAPI CD/DVD drives")
# The long description; CPack indents each line under the summary and marks empty lines.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "A flasher is one executable that carries its firmware package inside its
own data: it finds the optical drives whose identity and firmware revision
match the package, writes the image to the drive, reads it back, compares,
and tells the drive to burn it.

This package holds the window programs (Fwpak, Fwpak2), the command line
fwpak-cli, the drive helper that lets them flash as an ordinary user after
authenticating (through pkexec), and a demonstration on simulated drives
(Fwpak-sim, fwpak-demo) with sample data.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The shutdown inhibitor lock loads libsystemd when a flash takes it (not at start-up), so the
# libraries' own dependencies do not name it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS libsystemd0)
# The window programs and fwpak-cli start the drive helper through pkexec, when it is there.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS pkexec)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
# ... and, as Debian's own packaging does, without the compilers' .comment and .note sections.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/PackageStripComments.cmake)
set(CPACK_FWPAK_OBJCOPY ${CMAKE_OBJCOPY})

# The package installs under /usr. The install runs with that prefix (and the staging area as
# DESTDIR), so what the install step writes from the prefix (the desktop entry's Exec) is the
# package's path.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_SET_DESTDIR ON)
if(NOT CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  message(STATUS "The package installs to /usr, this build to ${CMAKE_INSTALL_PREFIX}: build the "
                 "package from the \"package\" preset")
endif()

# The machine's trusted certificates (flash and info trust signatures by them), empty: the
# administrator adds the makers' certificates. /etc/fwpak/trusted in the package (prefix /usr).
include(GNUInstallDirs)
install(DIRECTORY DESTINATION ${CMAKE_INSTALL_FULL_SYSCONFDIR}/fwpak/trusted)

# CPack stamps its archives with SOURCE_DATE_EPOCH when it is set: the sources' time that
# cmake/Reproducible.cmake found, unless the caller of cpack gives another.
if(NOT FWPAK_SOURCE_DATE_EPOCH STREQUAL "")
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackSourceDate.cmake)
  file(CONFIGURE OUTPUT ${CPACK_PROJECT_CONFIG_FILE} CONTENT [=[
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} "@FWPAK_SOURCE_DATE_EPOCH@")
endif()
]=] @ONLY)
endif()

include(CPack)
