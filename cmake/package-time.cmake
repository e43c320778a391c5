# Read by cpack before it makes each package, so that the same commit gives
# the same bytes: every time the package records is SOURCE_DATE_EPOCH, which
# is the commit's time unless the caller set it; a tree outside git (an
# unpacked source archive) takes a fixed time.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} OR "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  # The time of 1.0.0's changelog entry.
  set(epoch 1798027200)
  find_program(package_git git)
  if(package_git)
    # Only the sources' own repository, not one that a copy of them lies in.
    execute_process(COMMAND ${package_git} -C ${CPACK_PROJECT_SOURCE_DIR} rev-parse --show-toplevel
      OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
    if(NOT failed)
      file(REAL_PATH "${top}" top)
      file(REAL_PATH "${CPACK_PROJECT_SOURCE_DIR}" source)
    endif()
    if(NOT failed AND top STREQUAL source)
      execute_process(COMMAND ${package_git} -C ${CPACK_PROJECT_SOURCE_DIR} log -1 --format=%ct
        OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed
        ERROR_QUIET)
      if(NOT failed AND commit_time MATCHES "^[0-9]+$")
        set(epoch ${commit_time})
      endif()
    endif()
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${epoch})
endif()
# A zip stores local time: the same in every time zone.
set(ENV{TZ} UTC0)
