# Which operating system this build is for is asked here and nowhere else. The two switches set
# here are what every other CMake file goes by:
#   FWPAK_LINUX    the Linux adapters: SG_IO drives, POSIX files, the Qt window, the drive helper
#   FWPAK_WINDOWS  the Windows adapters: pass-through and ASPI drives, the Win32 window
# and the four targets below are how everything else reaches this system's adapters, without
# asking which system it is built for:
#   fwpak_native_transport  the real drives (drive/NativeTransport.h: MakeNativeTransport)
#   fwpak_native_platform   waits, paths, restart, terminals (platform/NativePlatform.h)
#   fwpak_window_frontend   the window programs' front-end (programs/WindowFrontEnd.h)
#   fwpak_native_files      the file layer (platform/files/Files.h)
# The adapters' folders are added by their parent folders, as the switches say.
if(LINUX)
  set(FWPAK_LINUX ON)
  set(FWPAK_WINDOWS OFF)
elseif(WIN32)
  set(FWPAK_LINUX OFF)
  set(FWPAK_WINDOWS ON)
else()
  message(FATAL_ERROR "Fwpak builds for Linux or Windows, not ${CMAKE_SYSTEM_NAME}")
endif()

add_library(fwpak_native_transport INTERFACE)
add_library(fwpak_native_files INTERFACE)
add_library(fwpak_native_platform INTERFACE)
add_library(fwpak_window_frontend INTERFACE)

if(FWPAK_LINUX)
  target_link_libraries(fwpak_native_transport INTERFACE fwpak_drive_linux)
  target_link_libraries(fwpak_native_platform INTERFACE fwpak_platform_linux)
  target_link_libraries(fwpak_native_files INTERFACE fwpak_files_posix)
  # The Qt window programs (programs/QtWindow.cpp over ui/qt/).
  target_link_libraries(fwpak_window_frontend INTERFACE fwpak_window_qt)
else()
  # Pass-through or ASPI by platform id (drive/windows/).
  target_link_libraries(fwpak_native_transport INTERFACE fwpak_drive_windows)
  target_link_libraries(fwpak_native_platform INTERFACE fwpak_platform_windows)
  # Files through the standard library (platform/files/PortableFiles.cpp).
  target_link_libraries(fwpak_native_files INTERFACE fwpak_files_portable)
  # The Win32 window programs (programs/win32/Win32Window.cpp over ui/win32/), linked for the
  # window subsystem.
  target_link_libraries(fwpak_window_frontend INTERFACE fwpak_window_win32)
  set(FWPAK_WINDOW_SUBSYSTEM WIN32)
endif()
