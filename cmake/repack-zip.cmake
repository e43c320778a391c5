# Run by cpack after it has made a zip: makes it again with Info-ZIP, so
# that the same sources give the same bytes. cpack's zip lists the files in
# the order the file system returns them and records the owner's user and
# group; this one lists them sorted, with no owner and no extra time fields,
# every file dated SOURCE_DATE_EPOCH (package-time.cmake set it, and TZ).
find_program(ZIP_EXECUTABLE zip REQUIRED)
find_program(TOUCH_EXECUTABLE touch REQUIRED)
cmake_path(GET CPACK_TEMPORARY_DIRECTORY PARENT_PATH staging)
cmake_path(GET CPACK_TEMPORARY_DIRECTORY FILENAME top)
# Sorted, as file(GLOB) always returns.
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${staging} ${CPACK_TEMPORARY_DIRECTORY}/*)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  file(REMOVE ${package})
  execute_process(COMMAND ${TOUCH_EXECUTABLE} -h -d @$ENV{SOURCE_DATE_EPOCH} ${files}
    WORKING_DIRECTORY ${staging} COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${ZIP_EXECUTABLE} -q -X -D -9 ${package} ${files}
    WORKING_DIRECTORY ${staging} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
