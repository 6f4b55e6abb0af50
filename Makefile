# Two commands do all the set-up: `make example` and `make test`.
# Each build folder is configured from a preset of CMakePresets.json: the
# native targets use PRESET (release unless given; another folder may be given
# too, BUILD_DIR=...), and CMAKE_FLAGS adds to the preset.
PRESET ?= release
BUILD_DIR ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# The Debian architectures the suite is cross-built for (make test-cross).
CROSS_ARCHS = aarch64 i386 armel armhf mips64el ppc64el s390x riscv64

# A folder that `make example` or a package target makes afresh builds the
# tool alone and needs no test framework; a test target adds the tests to it,
# and later builds keep them.
tests_if_configured = $(if $(wildcard $(1)/CMakeCache.txt),,-DSTATION_MEANS_TESTS=OFF)
configure_tool = cmake --preset $(1) -B $(2) $(call tests_if_configured,$(2)) $(CMAKE_FLAGS)
configure_tests = cmake --preset $(1) -B $(2) -DSTATION_MEANS_TESTS=ON $(CMAKE_FLAGS)
build_tool = cmake --build $(1) --target station_means --parallel $(JOBS)

.PHONY: all build example test package test-cross package-cross $(addprefix test-,$(CROSS_ARCHS)) test-windows package-windows clean

all: build

build:
	cmake --preset $(PRESET) -B $(BUILD_DIR) $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) --parallel $(JOBS)

# Runs the tool on a scratch copy of examples/, so the repository stays clean.
example:
	$(call configure_tool,$(PRESET),$(BUILD_DIR))
	$(call build_tool,$(BUILD_DIR))
	@scratch=$$(mktemp -d) && trap 'rm -rf "$$scratch"' EXIT && \
	  cp examples/*.dat "$$scratch"/ && \
	  echo "== console listing" && \
	  (cd "$$scratch" && "$(abspath $(BUILD_DIR))/station_means"; echo "(exit status $$?)") && \
	  echo "== info_out.dat" && cat "$$scratch"/info_out.dat && \
	  echo "== m_out.dat" && cat "$$scratch"/m_out.dat

test:
	$(call configure_tests,$(PRESET),$(BUILD_DIR))
	cmake --build $(BUILD_DIR) --parallel $(JOBS)
	cd $(BUILD_DIR) && ctest --output-on-failure --parallel $(JOBS)

# The .tar.gz and the .deb, in the build folder.
package:
	$(call configure_tool,$(PRESET),$(BUILD_DIR))
	$(call build_tool,$(BUILD_DIR))
	cd $(BUILD_DIR) && cpack

# The same suite cross-built for a Debian architecture and run under its
# qemu-user emulator, in its own build folder: make test-cross ARCH=s390x, or
# make test-s390x. CTEST_ARGS narrows the run (e.g. CTEST_ARGS="-R RunTest").
ARCH ?= aarch64
CROSS_BUILD_DIR ?= build-$(ARCH)
CTEST_ARGS ?=
WINDOWS_BUILD_DIR ?= build-windows

test-cross:
	$(if $(filter $(ARCH),$(CROSS_ARCHS)),,$(error ARCH must be one of: $(CROSS_ARCHS)))
	$(call configure_tests,$(ARCH),$(CROSS_BUILD_DIR))
	cmake --build $(CROSS_BUILD_DIR) --parallel $(JOBS)
	cd $(CROSS_BUILD_DIR) && ctest --output-on-failure --parallel $(JOBS) $(CTEST_ARGS)

$(addprefix test-,$(CROSS_ARCHS)): test-%:
	$(MAKE) test-cross ARCH=$*

# The .tar.gz and the .deb for a Debian architecture, in its build folder.
package-cross:
	$(if $(filter $(ARCH),$(CROSS_ARCHS)),,$(error ARCH must be one of: $(CROSS_ARCHS)))
	$(call configure_tool,$(ARCH),$(CROSS_BUILD_DIR))
	$(call build_tool,$(CROSS_BUILD_DIR))
	cd $(CROSS_BUILD_DIR) && cpack

# The wine prefix is made once before the tests start in parallel.
test-windows:
	$(call configure_tests,windows,$(WINDOWS_BUILD_DIR))
	cmake --build $(WINDOWS_BUILD_DIR) --parallel $(JOBS)
	WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" wine cmd.exe /c exit
	@# The suite starts wine thousands of times: a wine server that shuts
	@# down in a gap between two tests resets the next one's connection
	@# ("wine client error: recvmsg"), so once the first server has gone, one
	@# that stays is started for the suite and stopped after it.
	wineserver -w && wineserver -p
	@# Its helper processes start with the first program and keep that
	@# program's output open: start them here, away from the tests' pipes.
	WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" wine cmd.exe /c exit </dev/null >/dev/null 2>&1
	cd $(WINDOWS_BUILD_DIR) && ctest --output-on-failure --parallel $(JOBS); \
	  status=$$?; wineserver -k; exit $$status

# The .zip for 64-bit Windows, in the Windows build folder.
package-windows:
	$(call configure_tool,windows,$(WINDOWS_BUILD_DIR))
	$(call build_tool,$(WINDOWS_BUILD_DIR))
	cd $(WINDOWS_BUILD_DIR) && cpack

clean:
	rm -rf $(BUILD_DIR)
