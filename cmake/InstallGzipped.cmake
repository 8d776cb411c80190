# install_gzipped(SOURCE DESTINATION COMPONENT): installs SOURCE compressed as SOURCE's name + .gz, the
# way Debian wants manual pages and changelogs: at the highest level, with no name or time in the
# header, so the same source always gives the same bytes. man and zless read them as they are.
function(install_gzipped source destination component)
  get_filename_component(name ${source} NAME)
  string(MAKE_C_IDENTIFIER ${name} target)
  set(gzipped ${CMAKE_BINARY_DIR}/gzipped/${name}.gz)
  add_custom_command(OUTPUT ${gzipped}
    COMMAND sh -c "gzip -9 -n -c \"$1\" > \"$2\"" sh ${source} ${gzipped}
    DEPENDS ${source}
    VERBATIM)
  add_custom_target(gzip_${target} ALL DEPENDS ${gzipped})
  install(FILES ${gzipped} DESTINATION ${destination} COMPONENT ${component})
endfunction()
