# Run by CPack between the install into its staging folder and the package:
# a Debian package's programs carry no build notes (CPack's strip leaves
# .comment and .note), its manual pages are compressed, it carries its
# copyright and changelog in /usr/share/doc/PACKAGE, and its folders are
# open to all. gzip -n keeps no name
# or time in the files, so the same sources give the same package.
set(root ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
set(doc ${root}/share/doc/${CPACK_PACKAGE_NAME})

function(compress file)
  execute_process(COMMAND gzip -9nf ${file} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip ${file} failed")
  endif()
endfunction()

file(GLOB programs ${root}/${CPACK_LEAFTRIM_BINDIR}/*)
foreach(program ${programs})
  execute_process(COMMAND ${CPACK_LEAFTRIM_STRIP} --remove-section=.comment --remove-section=.note ${program}
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "strip ${program} failed")
  endif()
endforeach()

file(GLOB pages ${root}/${CPACK_LEAFTRIM_MANDIR}/man*/*)
foreach(page ${pages})
  if(NOT page MATCHES "\\.gz$")
    compress(${page})
  endif()
endforeach()

file(MAKE_DIRECTORY ${doc})
foreach(name copyright changelog)
  file(COPY ${CPACK_LEAFTRIM_PACKAGING_DIR}/${name} DESTINATION ${doc}
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()
compress(${doc}/changelog)

# The folders are 0755 whatever the umask of who builds the package (the
# install gives the files their modes, but makes its folders by the umask).
file(GLOB_RECURSE entries LIST_DIRECTORIES true ${CPACK_TEMPORARY_DIRECTORY}/*)
foreach(entry ${entries})
  if(IS_DIRECTORY ${entry})
    file(CHMOD ${entry} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
         WORLD_EXECUTE)
  endif()
endforeach()
