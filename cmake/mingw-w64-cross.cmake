# What both Windows toolchain files share; they set CROSS_TRIPLE and
# WINE_LOADER_NAME first.
set(CMAKE_SYSTEM_NAME Windows)

# The posix thread-model variant, named explicitly so that the host's
# update-alternatives choice cannot switch it: GCC 12's win32 variant has no
# std::mutex, std::thread or std::condition_variable, which GoogleTest needs.
# Its libwinpthread is linked statically by -static below.
find_program(CMAKE_C_COMPILER NAMES ${CROSS_TRIPLE}-gcc-posix REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${CROSS_TRIPLE}-g++-posix REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${CROSS_TRIPLE}-windres)

include(${CMAKE_CURRENT_LIST_DIR}/cross-sysroot.cmake)

# Fully static: the .exe files then import only system DLLs
# (KERNEL32.dll and msvcrt.dll), never libstdc++-6.dll, libgcc_s_*.dll or
# libwinpthread-1.dll.
# The link's time is left out of the PE header (TimeDateStamp 0), so that
# the same sources link to the same bytes.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--no-insert-timestamp")

# Lets CTest run the cross-built programs; WINEPREFIX and WINEDEBUG come
# from each test's environment. The loader itself, not the wine script,
# which picks the 32-bit loader whenever wine32 is installed. Debian keeps
# the loaders in /usr/lib/wine, without the preloader that reserves the
# addresses Windows fixes: with address-space randomisation, about one
# start in three thousand then fails ("failed to map the shared user
# data", exit 1), so the loader runs with it turned off (setarch -R,
# util-linux).
find_program(WINE_LOADER NAMES ${WINE_LOADER_NAME} HINTS /usr/lib/wine)
find_program(SETARCH setarch)
if(WINE_LOADER AND SETARCH)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${SETARCH} -R ${WINE_LOADER})
endif()
