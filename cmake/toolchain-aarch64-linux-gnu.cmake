# Cross build for Linux on arm64; its programs run under qemu-user:
#   cmake -S . -B build-linux-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CROSS_TRIPLE aarch64-linux-gnu)
set(CROSS_EMULATOR "qemu-aarch64")
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
