# Debian's libf2c (libf2c2-dev), used only as a black box: linked with the
# programs' unchanged sources it gives the reference build that the
# conformance test compares the project's run-time with. Its shared library
# brings the start-up main that calls MAIN__.
find_library(LIBF2C_LIBRARY f2c)
if(LIBF2C_LIBRARY)
  add_library(libf2c_start INTERFACE)
  target_link_libraries(libf2c_start INTERFACE runtime_headers ${LIBF2C_LIBRARY} m)
endif()

set(PROGRAMS_RUNTIME project CACHE STRING
  "Run-time the programs link: project (runtime/) or libf2c (the system's)")
set_property(CACHE PROGRAMS_RUNTIME PROPERTY STRINGS project libf2c)

if(PROGRAMS_RUNTIME STREQUAL "project")
  set(PROGRAMS_START runtime_start)
  # The same sources against libf2c as well, beside the programs.
  if(LIBF2C_LIBRARY)
    set(BUILD_REFERENCE_PROGRAMS ON)
  else()
    set(BUILD_REFERENCE_PROGRAMS OFF)
    # A cross build's tests take the native build's reference programs.
    if(NOT CMAKE_CROSSCOMPILING)
      message(STATUS "libf2c not found (Debian: libf2c2-dev): no reference programs, "
        "the conformance test will be skipped")
    endif()
  endif()
elseif(PROGRAMS_RUNTIME STREQUAL "libf2c")
  if(NOT LIBF2C_LIBRARY)
    message(FATAL_ERROR "PROGRAMS_RUNTIME=libf2c, but libf2c was not found (Debian: libf2c2-dev)")
  endif()
  set(PROGRAMS_START libf2c_start)
  set(BUILD_REFERENCE_PROGRAMS OFF)
else()
  message(FATAL_ERROR "PROGRAMS_RUNTIME must be project or libf2c, not '${PROGRAMS_RUNTIME}'")
endif()
