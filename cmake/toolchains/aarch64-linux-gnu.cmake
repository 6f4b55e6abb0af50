# 64-bit ARM Linux with Debian's cross compiler (g++-aarch64-linux-gnu). Every
# test runs under qemu-aarch64 (qemu-user) with the target's libraries from
# the cross sysroot: CTest prefixes each test command with the emulator.
#
#   cmake -S . -B /tmp/build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

set(STATION_MEANS_SYSROOT /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH ${STATION_MEANS_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(STATION_MEANS_QEMU qemu-aarch64)
if(NOT STATION_MEANS_QEMU)
  message(FATAL_ERROR "qemu-aarch64 not found: install Debian's qemu-user (.ci/cross installs it)")
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR "${STATION_MEANS_QEMU};-L;${STATION_MEANS_SYSROOT}")

# The test list is read from each test program when CTest starts, not at
# build time, so building needs no emulator.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
