# fir: thin wrapper over CMake and its presets.  Each target first installs the Debian packages
# it needs (scripts/install-deps; quick when they are there) and builds in its own directory.
#   make / make run  the run set; the program only (preset release, build/); run starts it with ARGS
#   make test        the test set; the suites (preset test), the program built without each
#                    display and without both (scripts/partial-builds), the suites again under
#                    the address and undefined-behaviour sanitizers (asan), then a short
#                    fuzzing run (fuzz)
#   make unit        the test set; the unit suite alone (ctest -L unit: seconds)
#   make bench       the run set and Google Benchmark; the benchmarks (preset bench), run
#   make package     the run set, dpkg-dev and file; the Debian package (preset package)
#   make deps        every set;  make clean  removes the build directories
.PHONY: build run test unit bench package deps clean

build:
	@sh scripts/install-deps run
	cmake --preset release >/dev/null
	cmake --build --preset release

run: build
	./build/fir $(ARGS)

# The fuzzing run lasts FUZZ_SECONDS (default 60).
test:
	@sh scripts/install-deps test
	cmake --preset test >/dev/null
	cmake --build --preset test
	ctest --preset test
	sh scripts/partial-builds
	cmake --preset asan >/dev/null
	cmake --build --preset asan
	ctest --preset asan
	sh scripts/fuzz-smoke

unit:
	@sh scripts/install-deps test
	cmake --preset test >/dev/null
	cmake --build --preset test
	ctest --preset test -L unit

bench:
	@sh scripts/install-deps bench
	cmake --preset bench >/dev/null
	cmake --build --preset bench
	./build-bench/bench/fir_bench

package:
	@sh scripts/install-deps package
	cmake --preset package >/dev/null
	cmake --build --preset package --target package
	@ls build-package/fir_*.deb

deps:
	@sh scripts/install-deps run test bench package check

clean:
	rm -rf build build-test build-asan build-fuzz build-debug build-bench build-package \
		build-no-window build-no-terminal build-no-displays
