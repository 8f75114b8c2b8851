# fir: thin wrapper over CMake.  make | make run | make test | make deps | make bench | make clean
.PHONY: build run test deps bench clean

build: deps
	cmake --preset release >/dev/null
	cmake --build --preset release

run: build
	./build/fir $(ARGS)

test: build
	ctest --preset release

deps:
	@sh scripts/install-deps

bench: deps
	cmake --preset release >/dev/null
	cmake --build --preset release --target fir_bench
	./build/bench/fir_bench

clean:
	rm -rf build build-debug build-asan build-fuzz
