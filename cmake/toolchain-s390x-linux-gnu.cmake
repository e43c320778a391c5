# Cross build for Linux on s390x (64-bit, big-endian); its programs run under qemu-user:
#   cmake -S . -B build-linux-s390x -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-s390x-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CROSS_TRIPLE s390x-linux-gnu)
set(CROSS_EMULATOR "qemu-s390x")
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
