# The two commands of the README, and the builds behind them: each build's
# settings are its preset in CMakePresets.json.
BUILD      ?= build
TEST_BUILD ?= build-test
WIN_BUILD  ?= build-win
ORBITER_BUILD ?= build-orbiter
JOBS       ?= $(shell nproc)

.PHONY: demo test build build-test clean windows orbiter fuzz bench package addon

build:
	cmake --preset build -B $(BUILD)
	cmake --build $(BUILD) -j $(JOBS)

demo: build
	tools/demo.sh $(BUILD)

build-test:
	cmake --preset build-test -B $(TEST_BUILD)
	cmake --build $(TEST_BUILD) -j $(JOBS)

# The Python tests and tools write no bytecode beside their sources.
export PYTHONDONTWRITEBYTECODE := 1

# The add-on's case runs again after the leg: the leg has built the module for
# the simulator by then, so the zip it checks is the one a player gets.
test: build-test
	cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS)
	WIN_BUILD=$(WIN_BUILD) LINUX_BUILD=$(TEST_BUILD) ORBITER_BUILD=$(ORBITER_BUILD) tools/windows-leg.sh test
	cd $(TEST_BUILD) && ctest --output-on-failure -R '^tools_addon$$'

# The 32-bit Windows cross-build (MinGW): DLLs and koba-sim.exe in $(WIN_BUILD).
windows:
	WIN_BUILD=$(WIN_BUILD) tools/windows-leg.sh build

# For the real simulator: Modules/TarnKoba.dll in the Microsoft C++ ABI
# (clang-cl, lld-link) and the orbiter.exe bridge, in $(ORBITER_BUILD), held
# against the simulator's published SDK headers (../shared/host-sdk).
orbiter:
	cmake -S . -B $(ORBITER_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/clang-cl-i686-msvc.cmake
	cmake --build $(ORBITER_BUILD) -j $(JOBS)
	tools/sdk-check.py $(ORBITER_BUILD) --self-test

# Zips of koba-sim, its libraries and a root, for Linux and for Windows, in out/package/.
package: build windows
	tools/package.sh $(BUILD) $(WIN_BUILD)

# The add-on a player unzips into the simulator's folder, out/addon/KOBA-<version>.zip,
# with the module built for the simulator by make orbiter.
addon: build orbiter
	tools/addon/make-addon.sh $(BUILD) $(ORBITER_BUILD)/Modules/TarnKoba.dll out/addon

# Every fuzz target for FUZZ_SECONDS each (clang, libFuzzer); the corpora are
# replayed by make test.
FUZZ_SECONDS ?= 60
fuzz:
	FUZZ_SECONDS=$(FUZZ_SECONDS) fuzz/run.sh

# Benchmarks and instruction counts, reported as one table.
bench:
	bench/run.sh

clean:
	rm -rf $(BUILD) $(TEST_BUILD) out
