# 64-bit Windows with Debian's MinGW-w64 cross compiler, POSIX thread model
# (g++-mingw-w64-x86-64-posix). Every test runs under wine (wine64): CTest
# prefixes each test command with the emulator. The programs are linked
# statically (libstdc++, libgcc, winpthread), so wine needs no DLL search path.
#
#   cmake -S . -B /tmp/build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/x86_64-w64-mingw32.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Windows keeps the stack aligned to 16 bytes only, and MinGW's GCC does not
# realign it for the 32-byte values of the AVX2 unit that it spills there:
# the assembler writes every aligned vector move as an unaligned one, which
# is as fast on aligned data and never faults on the rest.
set(CMAKE_C_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")
set(CMAKE_CXX_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")

# WINEDEBUG=-all: wine's own diagnostics would otherwise land on the standard
# error that the end-to-end tests compare byte for byte. Without mscoree and
# mshtml, a wine prefix made on the first run asks nothing (no Mono or Gecko
# download); the console programs need neither.
find_program(STATION_MEANS_ENV env REQUIRED)
find_program(STATION_MEANS_WINE wine)
if(NOT STATION_MEANS_WINE)
  message(FATAL_ERROR "wine not found: install Debian's wine and wine64 (.ci/cross installs them)")
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR
    "${STATION_MEANS_ENV};WINEDEBUG=-all;WINEDLLOVERRIDES=mscoree,mshtml=;${STATION_MEANS_WINE}")

# The test list is read from each test program when CTest starts, not at
# build time, so building needs no emulator.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
