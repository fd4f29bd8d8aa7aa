# The two set-up commands: `make run` (install, build, play) and `make test` (install, build, test).
JOBS ?= $(shell nproc)
ARGS ?=

.PHONY: deps build run test bench sanitize clean

deps:
	./scripts/install-deps

build: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

run: build
	./build/release/vacuum-valley $(ARGS)

test: build
	ctest --preset release -j $(JOBS)

bench: build
	./build/release/vv_bench
	bash bench/monkey_bench.sh ./build/release/vacuum-valley

sanitize: deps
	cmake --preset sanitize
	cmake --build --preset sanitize -j $(JOBS)
	ctest --preset sanitize -j $(JOBS)

clean:
	rm -rf build
