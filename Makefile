# Two commands do all the set-up: `make example` and `make test`.
BUILD_DIR ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build example test test-aarch64 test-windows clean

all: build

build:
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) --parallel $(JOBS)

# Runs the tool on a scratch copy of examples/, so the repository stays clean.
example: build
	@scratch=$$(mktemp -d) && trap 'rm -rf "$$scratch"' EXIT && \
	  cp examples/*.dat "$$scratch"/ && \
	  echo "== console listing" && \
	  (cd "$$scratch" && "$(abspath $(BUILD_DIR))/station_means"; echo "(exit status $$?)") && \
	  echo "== info_out.dat" && cat "$$scratch"/info_out.dat && \
	  echo "== m_out.dat" && cat "$$scratch"/m_out.dat

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure --parallel $(JOBS)

# The same suite cross-built for 64-bit ARM Linux (run under qemu-aarch64) and
# for 64-bit Windows (run under wine), each in its own build folder.
AARCH64_BUILD_DIR ?= build-aarch64
WINDOWS_BUILD_DIR ?= build-windows

test-aarch64:
	cmake -S . -B $(AARCH64_BUILD_DIR) -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/toolchains/aarch64-linux-gnu.cmake $(CMAKE_FLAGS)
	cmake --build $(AARCH64_BUILD_DIR) --parallel $(JOBS)
	cd $(AARCH64_BUILD_DIR) && ctest --output-on-failure --parallel $(JOBS)

# The wine prefix is made once before the tests start in parallel.
test-windows:
	cmake -S . -B $(WINDOWS_BUILD_DIR) -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/toolchains/x86_64-w64-mingw32.cmake $(CMAKE_FLAGS)
	cmake --build $(WINDOWS_BUILD_DIR) --parallel $(JOBS)
	WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" wine cmd.exe /c exit
	cd $(WINDOWS_BUILD_DIR) && ctest --output-on-failure --parallel $(JOBS)

clean:
	rm -rf $(BUILD_DIR)
