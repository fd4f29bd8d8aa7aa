# The two set-up commands: `make run` (install, build, play) and `make test` (install, build, test).
JOBS ?= $(shell nproc)
ARGS ?=
# `make fuzz SECONDS=N`: every fuzz target for N seconds; FUZZ_JOBS targets run at once.
SECONDS ?= 60
FUZZ_JOBS ?= $(shell n=$$(nproc); [ $$n -gt 4 ] && n=4; echo $$n)

.PHONY: deps build run test bench sanitize fuzz clean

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
	bash bench/render_window_bench.sh ./build/release/vacuum-valley

sanitize: deps
	cmake --preset sanitize
	cmake --build --preset sanitize -j $(JOBS)
	ctest --preset sanitize -j $(JOBS)

fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(FUZZ_JOBS)
	./fuzz/run.sh --seconds $(SECONDS) --jobs $(FUZZ_JOBS)

clean:
	rm -rf build
