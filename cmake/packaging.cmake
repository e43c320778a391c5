# The packages, made by CPack in a build tree:
#   cpack -G DEB   a native build: one Debian package holding the programs,
#                  their manual pages, the copyright file and the changelog;
#   cpack -G ZIP   a Windows build: powers-VERSION-win64.zip (win32 for a
#                  32-bit build) holding the programs, the README written
#                  for Windows, LICENSE.txt and the manual pages as text.
# Included before the programs' directories, since it sets where a Windows
# build installs them.
set(CPACK_PACKAGE_NAME powers)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# The programs' manual pages, man/NAME.1: in the Debian package as they are,
# in the Windows archive as text, rendered for Windows.
set(manual_pages powers factorials powers-check)
set(CPACK_PACKAGE_CONTACT
  "The powers and factorials authors <authors@powers-factorials.example>")
set(CPACK_STRIP_FILES ON)
set(package_staging ${PROJECT_BINARY_DIR}/package-files)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/package-time.cmake)
set(CPACK_PROJECT_SOURCE_DIR ${PROJECT_SOURCE_DIR})
# Every directory in a package is rwxr-xr-x, whatever the umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(WIN32)
  # Flat, as Windows users expect: the programs beside their README.
  set(CMAKE_INSTALL_BINDIR .)
  # CPack would call every MinGW build win32.
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CPACK_SYSTEM_NAME win64)
  else()
    set(CPACK_SYSTEM_NAME win32)
  endif()
  set(CPACK_GENERATOR ZIP)
  set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/repack-zip.cmake)
  # Text files that Notepad shows as lines: CR LF line ends. The README is
  # the one written for Windows.
  foreach(text IN ITEMS ${CMAKE_CURRENT_LIST_DIR}/windows/README.txt ${PROJECT_SOURCE_DIR}/LICENSE)
    file(READ ${text} content)
    string(REPLACE "\n" "\r\n" content "${content}")
    get_filename_component(name ${text} NAME_WE)
    # Written only when it changes; the text is one variable's value, so
    # nothing in it is substituted.
    file(CONFIGURE OUTPUT ${package_staging}/${name}.txt CONTENT "@content@" @ONLY)
    install(FILES ${package_staging}/${name}.txt DESTINATION .)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${text})
  endforeach()
  # The manual pages as text.
  find_program(MANDOC_EXECUTABLE mandoc REQUIRED)
  set(manuals)
  foreach(program IN LISTS manual_pages)
    set(page ${PROJECT_SOURCE_DIR}/man/${program}.1)
    set(manual ${package_staging}/manual-${program}.txt)
    add_custom_command(OUTPUT ${manual}
      COMMAND ${CMAKE_COMMAND} -DMANDOC=${MANDOC_EXECUTABLE} -DPAGE=${page} -DOUTPUT=${manual}
        -P ${CMAKE_CURRENT_LIST_DIR}/manual-text.cmake
      DEPENDS ${page} ${CMAKE_CURRENT_LIST_DIR}/manual-text.cmake
      COMMENT "Writing ${program}'s manual page as text")
    list(APPEND manuals ${manual})
  endforeach()
  add_custom_target(manual_texts ALL DEPENDS ${manuals})
  install(FILES ${manuals} DESTINATION .)
  include(CPack)
  return()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_PACKAGE_DESCRIPTION [=[
powers reads a count and then that many pairs of a single-precision base
and an integer exponent from the text file PotenciasEntrada.txt, and writes
each power to the new file PotenciasSaida.txt. factorials writes the
factorials of 0 to 12 to the new file Fatorial.txt. Both work in the
current directory, take no arguments, never overwrite a file and report
every failed file operation on standard error. The files are read and
written in list-directed form by the run-time library linked into both
programs. powers-check reads an input as powers does and names what powers
would read wrongly without a word, or fail on.]=])
# Dependencies come from the libraries the programs really link.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# And every directory an install under a prefix makes.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})

# The changelog's latest entry names the version being packaged.
set(changelog ${CMAKE_CURRENT_LIST_DIR}/debian/changelog)
file(STRINGS ${changelog} changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^powers \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "${changelog} has no entry for ${PROJECT_VERSION} at its top")
endif()

# The machine-readable copyright file, its licence text taken from LICENSE.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" copyright_line "${license}")
set(copyright_line ${CMAKE_MATCH_1})
string(FIND "${license}" "Permission is hereby granted" body_start)
string(SUBSTRING "${license}" ${body_start} -1 license_body)
string(STRIP "${license_body}" license_body)
# A continuation line starts with a blank; an empty line is a lone dot.
string(REPLACE "\n\n" "\n.\n" license_body "${license_body}")
string(REPLACE "\n" "\n " license_body " ${license_body}")
set(maintainer ${CPACK_PACKAGE_CONTACT})
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/copyright.in ${package_staging}/copyright @ONLY)

# Manual pages and changelog compressed as Debian wants them: gzip -9 with no
# name or time stamp, so that the same sources give the same bytes.
find_program(GZIP_EXECUTABLE gzip REQUIRED)
set(compressed)
list(TRANSFORM manual_pages REPLACE "(.+)" "${PROJECT_SOURCE_DIR}/man/\\1.1" OUTPUT_VARIABLE page_sources)
list(TRANSFORM manual_pages REPLACE "(.+)" "${package_staging}/\\1.1.gz"
  OUTPUT_VARIABLE compressed_pages)
foreach(source IN LISTS page_sources ITEMS ${changelog})
  get_filename_component(name ${source} NAME)
  add_custom_command(OUTPUT ${package_staging}/${name}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${package_staging}/${name}
    COMMAND ${GZIP_EXECUTABLE} -9nf ${package_staging}/${name}
    DEPENDS ${source}
    COMMENT "Compressing ${name}")
  list(APPEND compressed ${package_staging}/${name}.gz)
endforeach()
add_custom_target(compressed_documents ALL DEPENDS ${compressed})

install(FILES ${compressed_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${package_staging}/copyright ${package_staging}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/powers)
include(CPack)
