# 32-bit x86 Linux (Debian i386) with g++-i686-linux-gnu; tests under qemu-i386.
# Debian's baseline has no SSE2: doubles are computed by the x87 unit.
#
#   cmake -S . -B /tmp/build-i686 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/i686-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR i686)
set(STATION_MEANS_TRIPLE i686-linux-gnu)
set(STATION_MEANS_QEMU_NAME qemu-i386)
set(STATION_MEANS_DEBIAN_ARCH i386)
include(${CMAKE_CURRENT_LIST_DIR}/linux-qemu.cmake)

# Every program linked statically, the tests too: under qemu-i386 (7.2) a
# dynamically linked 32-bit x86 process cannot start a thread or fork a
# child (the new task spins before it runs), which hung the end-to-end tests
# that feed a pipe or a FIFO from another thread or process.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
