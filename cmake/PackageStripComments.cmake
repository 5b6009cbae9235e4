# Run by CPack on the staged files just before they are packed (CPACK_PRE_BUILD_SCRIPTS):
# removes the .comment and .note sections, which only name the compilers, from every ELF file.
file(GLOB_RECURSE _staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(_file IN LISTS _staged)
  if(IS_SYMLINK "${_file}")
    continue()
  endif()
  file(READ "${_file}" _magic LIMIT 4 HEX)
  if(_magic STREQUAL "7f454c46")
    execute_process(COMMAND "${CPACK_FWPAK_OBJCOPY}" --remove-section=.comment --remove-section=.note
                            "${_file}" COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()
