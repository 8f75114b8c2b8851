# fir: thin wrapper over CMake.  make | make run | make test | make deps | make bench | make clean
.PHONY: build run test deps bench clean

build: deps
	cmake --preset release >/dev/null
	cmake --build --preset release

run: build
	./build/fir $(ARGS)

# The whole suite on the release build, again under the address and undefined-behaviour
# sanitizers, then a short bounded fuzzing run over the dialogue (FUZZ_SECONDS, default 60).
test: build
	ctest --preset release
	cmake --preset asan >/dev/null
	cmake --build --preset asan
	ctest --preset asan
	sh scripts/fuzz-smoke

deps:
	@sh scripts/install-deps

bench: deps
	cmake --preset release >/dev/null
	cmake --build --preset release --target fir_bench
	./build/bench/fir_bench

clean:
	rm -rf build build-debug build-asan build-fuzz
