# What every Windows program that carries a package region gets after linking.

# Clears the PE checksum (see cmake/clear-pe-checksum.sh).
function(fwpak_clear_pe_checksum target)
  if(FWPAK_WINDOWS)
    add_custom_command(TARGET ${target} POST_BUILD
                       COMMAND sh ${CMAKE_SOURCE_DIR}/cmake/clear-pe-checksum.sh
                               $<TARGET_FILE:${target}>
                       VERBATIM)
  endif()
endfunction()
