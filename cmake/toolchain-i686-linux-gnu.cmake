# Cross build for Linux on i386 (32-bit x86). An amd64 machine runs its
# programs itself, with Debian's libc6:i386:
#   cmake -S . -B build-linux-i686 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-i686-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CROSS_TRIPLE i686-linux-gnu)
set(CROSS_EMULATOR "")
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
