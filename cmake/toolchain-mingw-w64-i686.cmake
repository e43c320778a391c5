# Cross build for 32-bit Windows, the programs' original platform, with
# Debian's mingw-w64:
#   cmake -S . -B build-windows-i686 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64-i686.cmake
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CROSS_TRIPLE i686-w64-mingw32)
# Needs Debian's wine32:i386.
set(WINE_LOADER_NAME wine)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-cross.cmake)
