# Shared by the Linux cross toolchain files beside this one: Debian's cross
# compiler for STATION_MEANS_TRIPLE, its libraries from the cross sysroot, and
# every test run under the qemu-user emulator STATION_MEANS_QEMU_NAME: CTest
# prefixes each test command with it. STATION_MEANS_DEBIAN_ARCH names the
# architecture of the .deb (packaging/packages.cmake).
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${STATION_MEANS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${STATION_MEANS_TRIPLE}-g++)

set(STATION_MEANS_SYSROOT /usr/${STATION_MEANS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH ${STATION_MEANS_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(STATION_MEANS_QEMU ${STATION_MEANS_QEMU_NAME})
if(NOT STATION_MEANS_QEMU)
  message(FATAL_ERROR "${STATION_MEANS_QEMU_NAME} not found: install Debian's qemu-user (.ci/cross installs it)")
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR "${STATION_MEANS_QEMU};-L;${STATION_MEANS_SYSROOT}")

# The test list is read from each test program when CTest starts, not at
# build time, so building needs no emulator.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
