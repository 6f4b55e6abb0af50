# 64-bit little-endian MIPS Linux (Debian mips64el) with
# g++-mips64el-linux-gnuabi64; tests under qemu-mips64el.
#
#   cmake -S . -B /tmp/build-mips64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mips64el-linux-gnuabi64.cmake
set(CMAKE_SYSTEM_PROCESSOR mips64)
set(STATION_MEANS_TRIPLE mips64el-linux-gnuabi64)
set(STATION_MEANS_QEMU_NAME qemu-mips64el)
set(STATION_MEANS_DEBIAN_ARCH mips64el)
include(${CMAKE_CURRENT_LIST_DIR}/linux-qemu.cmake)
