# 64-bit ARM Linux (Debian arm64) with g++-aarch64-linux-gnu; tests under
# qemu-aarch64.
#
#   cmake -S . -B /tmp/build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(STATION_MEANS_TRIPLE aarch64-linux-gnu)
set(STATION_MEANS_QEMU_NAME qemu-aarch64)
set(STATION_MEANS_DEBIAN_ARCH arm64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-qemu.cmake)
