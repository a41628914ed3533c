# Thin wrapper over CMake. `make run` builds and starts the engine; `make test` builds and runs every test.
PREFIX ?= /usr/local
JOBS ?= $(shell nproc)
BUILD := build
SAN_BUILD := build-sanitize
CLANG_BUILD := build-clang

.PHONY: all run test test-release test-sanitize test-clang test-cross fuzz fuzz-position install clean

all:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS)

run: all
	./$(BUILD)/tern

test: test-release test-sanitize

test-release: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-sanitize:
	cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTERN_SANITIZE=ON
	cmake --build $(SAN_BUILD) -j $(JOBS)
	cd $(SAN_BUILD) && ctest --output-on-failure -j $(JOBS)

# The same suite built by clang, where any warning is an error.
test-clang:
	cmake -S . -B $(CLANG_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release -DTERN_WERROR=ON
	cmake --build $(CLANG_BUILD) -j $(JOBS)
	cd $(CLANG_BUILD) && ctest --output-on-failure -j $(JOBS)

# Static builds for other CPUs under emulation, compared with this machine's engine.
test-cross: all
	JOBS=$(JOBS) tools/cross_check.sh $(BUILD)/tern

# Long fuzz runs by hand: the random protocol driver, and the libFuzzer position target.
FUZZ_SECONDS ?= 600
fuzz:
	cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTERN_SANITIZE=ON
	cmake --build $(SAN_BUILD) -j $(JOBS) --target tern uci_fuzz
	$(SAN_BUILD)/tests/uci_fuzz $(SAN_BUILD)/tern $(FUZZ_SECONDS)

fuzz-position:
	cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTERN_FUZZER=ON
	cmake --build build-fuzz -j $(JOBS) --target position_fuzz
	mkdir -p build-fuzz/corpus build-fuzz/run
	cut -d';' -f1 tests/data/perft.epd | awk '{ print > ("build-fuzz/corpus/perft" NR) }'
	cd build-fuzz/run && ../tests/position_fuzz -max_total_time=$(FUZZ_SECONDS) -max_len=512 ../corpus

install: all
	install -d $(DESTDIR)$(PREFIX)/bin
	install -m 755 $(BUILD)/tern $(DESTDIR)$(PREFIX)/bin/tern

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(CLANG_BUILD) build-cross
