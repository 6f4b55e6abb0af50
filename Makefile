# Two commands do all the set-up: `make example` and `make test`.
BUILD_DIR ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build example test clean

all: build

build:
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) --parallel $(JOBS)

# Runs the tool on a scratch copy of examples/, so the repository stays clean.
example: build
	@scratch=$$(mktemp -d) && cp examples/*.dat "$$scratch"/ && \
	  tool=$$(pwd)/$(BUILD_DIR)/station_means && \
	  echo "== console listing" && (cd "$$scratch" && "$$tool"; echo "(exit status $$?)") && \
	  echo "== info_out.dat" && cat "$$scratch"/info_out.dat && \
	  echo "== m_out.dat" && cat "$$scratch"/m_out.dat && \
	  rm -rf "$$scratch"

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure --parallel $(JOBS)

clean:
	rm -rf $(BUILD_DIR)
