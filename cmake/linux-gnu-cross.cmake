# What the Linux toolchain files share; they set CROSS_TRIPLE and
# CROSS_EMULATOR (empty where this machine runs the programs itself) first.
set(CMAKE_SYSTEM_NAME Linux)

find_program(CMAKE_C_COMPILER NAMES ${CROSS_TRIPLE}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${CROSS_TRIPLE}-g++ REQUIRED)

include(${CMAKE_CURRENT_LIST_DIR}/cross-sysroot.cmake)

# qemu-user runs the programs with the target's libraries from the sysroot.
if(CROSS_EMULATOR)
  find_program(CROSS_EMULATOR_PROGRAM NAMES ${CROSS_EMULATOR})
  if(CROSS_EMULATOR_PROGRAM)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CROSS_EMULATOR_PROGRAM} -L ${CROSS_SYSROOT})
  endif()
endif()
