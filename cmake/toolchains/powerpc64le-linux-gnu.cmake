# 64-bit little-endian POWER Linux (Debian ppc64el) with
# g++-powerpc64le-linux-gnu; tests under qemu-ppc64le.
#
#   cmake -S . -B /tmp/build-ppc64le -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/powerpc64le-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(STATION_MEANS_TRIPLE powerpc64le-linux-gnu)
set(STATION_MEANS_QEMU_NAME qemu-ppc64le)
set(STATION_MEANS_DEBIAN_ARCH ppc64el)
include(${CMAKE_CURRENT_LIST_DIR}/linux-qemu.cmake)
