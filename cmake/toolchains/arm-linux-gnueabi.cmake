# 32-bit ARM Linux, soft-float ABI (Debian armel) with g++-arm-linux-gnueabi;
# tests under qemu-arm.
#
#   cmake -S . -B /tmp/build-arm -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/arm-linux-gnueabi.cmake
set(CMAKE_SYSTEM_PROCESSOR arm)
set(STATION_MEANS_TRIPLE arm-linux-gnueabi)
set(STATION_MEANS_QEMU_NAME qemu-arm)
set(STATION_MEANS_DEBIAN_ARCH armel)
include(${CMAKE_CURRENT_LIST_DIR}/linux-qemu.cmake)
