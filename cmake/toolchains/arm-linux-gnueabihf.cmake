# 32-bit ARM Linux, hard-float ABI (Debian armhf) with
# g++-arm-linux-gnueabihf; tests under qemu-arm.
#
#   cmake -S . -B /tmp/build-arm -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/arm-linux-gnueabihf.cmake
set(CMAKE_SYSTEM_PROCESSOR arm)
set(STATION_MEANS_TRIPLE arm-linux-gnueabihf)
set(STATION_MEANS_QEMU_NAME qemu-arm)
set(STATION_MEANS_DEBIAN_ARCH armhf)
include(${CMAKE_CURRENT_LIST_DIR}/linux-qemu.cmake)
