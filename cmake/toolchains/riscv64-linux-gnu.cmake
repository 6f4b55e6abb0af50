# 64-bit RISC-V Linux (Debian riscv64) with g++-riscv64-linux-gnu; tests under
# qemu-riscv64.
#
#   cmake -S . -B /tmp/build-riscv64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/riscv64-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(STATION_MEANS_TRIPLE riscv64-linux-gnu)
set(STATION_MEANS_QEMU_NAME qemu-riscv64)
set(STATION_MEANS_DEBIAN_ARCH riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-qemu.cmake)
