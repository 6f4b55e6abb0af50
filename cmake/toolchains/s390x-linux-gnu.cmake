# 64-bit IBM Z Linux (Debian s390x), big-endian, with g++-s390x-linux-gnu;
# tests under qemu-s390x.
#
#   cmake -S . -B /tmp/build-s390x -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/s390x-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(STATION_MEANS_TRIPLE s390x-linux-gnu)
set(STATION_MEANS_QEMU_NAME qemu-s390x)
set(STATION_MEANS_DEBIAN_ARCH s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-qemu.cmake)
