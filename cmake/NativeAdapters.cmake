# The one place that picks this operating system's adapters. Everything else links the three
# targets defined here and never asks which system it is built for:
#   fwpak_native_transport  the real drives (drive/NativeTransport.h: MakeNativeTransport)
#   fwpak_native_platform   waits, paths, restart, terminals (platform/NativePlatform.h)
#   fwpak_window_frontend   the window programs' front-end (programs/WindowFrontEnd.h)
#   fwpak_native_files      the file layer (platform/files/Files.h)
add_library(fwpak_native_transport INTERFACE)
add_library(fwpak_native_files INTERFACE)
add_library(fwpak_native_platform INTERFACE)
add_library(fwpak_window_frontend INTERFACE)

# The Windows platform's portable rules build (and are tested) everywhere; its system calls
# only for Windows.
add_subdirectory(platform/windows)

if(LINUX)
  add_subdirectory(drive/linux)
  add_subdirectory(platform/linux)
  add_subdirectory(ui/qt)
  target_link_libraries(fwpak_native_transport INTERFACE fwpak_drive_linux)
  target_link_libraries(fwpak_native_platform INTERFACE fwpak_platform_linux)
  target_link_libraries(fwpak_native_files INTERFACE fwpak_files_posix)
  # The Qt window programs: the program wiring in programs/ over the front-end in ui/qt/.
  add_library(fwpak_window_qt STATIC ${CMAKE_SOURCE_DIR}/programs/QtWindow.cpp
                                     ${CMAKE_SOURCE_DIR}/programs/WindowWiring.cpp)
  target_link_libraries(fwpak_window_qt PUBLIC fwpak_ui_qt fwpak_app fwpak_region
                                        PRIVATE fwpak_warnings)
  target_link_libraries(fwpak_window_frontend INTERFACE fwpak_window_qt)
elseif(WIN32)
  # The Windows adapters: pass-through or ASPI by platform id (drive/windows/).
  target_link_libraries(fwpak_native_transport INTERFACE fwpak_drive_windows)
  # Files through the standard library (a Windows adapter may take its place here).
  target_link_libraries(fwpak_native_files INTERFACE fwpak_files_portable)
  # The Windows platform services (platform/windows/).
  target_link_libraries(fwpak_native_platform INTERFACE fwpak_platform_windows)
  # The Win32 window programs: the program wiring in programs/ over the front-end in ui/win32/.
  set(FWPAK_WINDOW_SUBSYSTEM WIN32)
  add_subdirectory(ui/win32)
  add_library(fwpak_window_win32 STATIC ${CMAKE_SOURCE_DIR}/programs/win32/Win32Window.cpp
                                        ${CMAKE_SOURCE_DIR}/programs/WindowWiring.cpp)
  target_link_libraries(fwpak_window_win32 PUBLIC fwpak_ui_win32 fwpak_app fwpak_region
                                           PRIVATE fwpak_warnings)
  target_link_libraries(fwpak_window_frontend INTERFACE fwpak_window_win32)
else()
  message(FATAL_ERROR "Fwpak builds for Linux or Windows, not ${CMAKE_SYSTEM_NAME}")
endif()
