# Thin wrapper over CMake. `make run` builds and starts the engine; `make test` builds and runs every test.
PREFIX ?= /usr/local
JOBS ?= $(shell nproc)
BUILD := build
SAN_BUILD := build-sanitize
CLANG_BUILD := build-clang

PORTABLE_BUILD := build-portable
# The profile comes from a short bench: deeper training gives no faster engine.
TRAIN_DEPTH ?= 7

# The compiler of `make`'s and `make portable`'s engine: clang 19 where it is installed with
# its profile tool (Debian's clang-19 and llvm-19), as its engine searches faster than GCC
# 12's (13% on AMD Zen 5 without a profile, 7% with one); otherwise the default one.
# ENGINE_CXX=g++ picks GCC.
ifneq ($(shell command -v clang++-19 >/dev/null && command -v llvm-profdata-19 >/dev/null && echo 1),)
ENGINE_CXX ?= clang++-19
PROFDATA ?= llvm-profdata-19
endif
ENGINE_CXX ?= $(CXX)
PROFDATA ?= llvm-profdata

# The build rule, fixed per processor kind as measured once on each (README, Builds): on AMD's
# family 26 (Zen 5) the profile of the bench and BOLT gain nothing (the plain clang 19 LTO
# engine is 1-2% faster than with both, and BOLT on it gains nothing), so the engine is built
# plain there; elsewhere from the profile, then BOLT. PGO= or PGO=1, BOLT= override the rule.
CPU_KIND := $(shell awk -F': *' '/^vendor_id/ && !v { v = $$2 } /^cpu family/ && !f { f = $$2 } \
  END { print v "-" f }' /proc/cpuinfo 2>/dev/null)
ifeq ($(CPU_KIND),AuthenticAMD-26)
PGO ?=
BOLT ?=
else
PGO ?= 1
endif

# BOLT (Debian's bolt-19) then lays the profile-guided engine out again from a profile of the
# bench: hot paths together, cold blocks apart. Run from its own directory, it finds its
# runtime library. BOLT= skips the step.
BOLT ?= $(wildcard /usr/lib/llvm-19/bin/llvm-bolt)
BOLT_LAYOUT := -reorder-blocks=ext-tsp -reorder-functions=cdsort -split-functions -split-all-cold

.PHONY: all portable windows run test test-release test-sanitize test-tsan test-clang test-cross fuzz fuzz-position install clean

# build/tern is the fastest engine for this machine: tuned to its processor and, by the rule
# above, optimised from a profile of the bench. It may not start on another machine; `make
# portable` builds the one to hand on (build-portable/tern, the default instruction set,
# built by the same rule).
all:
	$(call engine_build,$(BUILD),native)

portable:
	$(call engine_build,$(PORTABLE_BUILD),)

engine_build = $(if $(PGO),$(call pgo_build,$(1),$(2)),$(call plain_build,$(1),$(2)))

# $(1) build directory, $(2) TERN_ARCH: link-time optimised, no profile, left as linked.
define plain_build
	cmake -S . -B $(1) -DCMAKE_CXX_COMPILER=$(ENGINE_CXX) -DCMAKE_BUILD_TYPE=Release \
	  $(if $(2),-DTERN_ARCH=$(2)) -DTERN_PGO= -DTERN_EMIT_RELOCS=OFF
	@rm -f $(1)/profile-used
	cmake --build $(1) -j $(JOBS)
endef

# $(1) build directory, $(2) TERN_ARCH. An instrumented engine in $(1)-train runs the bench
# whenever it was rebuilt; the engine in $(1) is then built from its profile, all of it anew
# (objects of an older profile do not link with clang's whole-program LTO). With BOLT, an
# engine just linked (no BOLT note yet) runs the bench once more as BOLT's instrumented copy,
# and BOLT's layout of it replaces it; should BOLT fail, the linked engine stays.
define pgo_build
	cmake -S . -B $(1)-train -DCMAKE_CXX_COMPILER=$(ENGINE_CXX) -DCMAKE_BUILD_TYPE=Release \
	  $(if $(2),-DTERN_ARCH=$(2)) -DTERN_PGO=generate -DTERN_PGO_DIR=$(abspath $(1)-train)/profile
	cmake --build $(1)-train -j $(JOBS) --target tern
	@if [ ! $(1)-train/profile/trained -nt $(1)-train/tern ]; then \
	  rm -rf $(1)-train/profile && mkdir -p $(1)-train/profile && \
	  $(1)-train/tern bench $(TRAIN_DEPTH) >/dev/null && \
	  if ls $(1)-train/profile/*.profraw >/dev/null 2>&1; then \
	    $(PROFDATA) merge -o $(1)-train/profile/tern.profdata $(1)-train/profile/*.profraw; fi && \
	  touch $(1)-train/profile/trained; fi
	cmake -S . -B $(1) -DCMAKE_CXX_COMPILER=$(ENGINE_CXX) -DCMAKE_BUILD_TYPE=Release \
	  $(if $(2),-DTERN_ARCH=$(2)) -DTERN_PGO=use -DTERN_PGO_DIR=$(abspath $(1)-train)/profile \
	  -DTERN_EMIT_RELOCS=$(if $(BOLT),ON,OFF)
	@if [ ! -f $(1)/profile-used ] || [ $(1)-train/profile/trained -nt $(1)/profile-used ]; then \
	  cmake --build $(1) --target clean; fi
	cmake --build $(1) -j $(JOBS)
	@touch $(1)/profile-used
	@if [ -n "$(BOLT)" ] && ! readelf -S $(1)/tern | grep -q '\.note\.bolt_info'; then \
	  echo "BOLT: laying out $(1)/tern from a profile of the bench" && \
	  rm -f $(1)/bolt.fdata && \
	  if $(BOLT) $(1)/tern -instrument -instrumentation-file=$(abspath $(1))/bolt.fdata \
	       -o $(1)/tern.bolt-train >/dev/null && \
	     $(1)/tern.bolt-train bench $(TRAIN_DEPTH) >/dev/null && \
	     $(BOLT) $(1)/tern -data=$(1)/bolt.fdata $(BOLT_LAYOUT) -o $(1)/tern.bolted >/dev/null; then \
	    mv $(1)/tern.bolted $(1)/tern; \
	  else echo "BOLT failed: $(1)/tern stays as linked (make BOLT= skips the step)"; fi; fi
endef

run: all
	./$(BUILD)/tern

test: test-release test-sanitize test-tsan

test-release: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-sanitize:
	cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTERN_SANITIZE=ON
	cmake --build $(SAN_BUILD) -j $(JOBS)
	cd $(SAN_BUILD) && ctest --output-on-failure -j $(JOBS)

# A short multi-threaded session under ThreadSanitizer, which must be clean without any
# suppression: the table's words are relaxed atomics, the input thread hands the search
# flags only. Threads, stop, ponderhit, isready, a new game and quit during a search.
TSAN_BUILD := build-tsan
test-tsan:
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
	  -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target tern
	( printf 'setoption name Threads value 4\nposition startpos\ngo depth 7\nisready\n'; sleep 2; \
	  printf 'position startpos moves e2e4\ngo nodes 50000\n'; sleep 1; \
	  printf 'ucinewgame\nsetoption name Threads value 3\nposition startpos\ngo infinite\n'; sleep 1; \
	  printf 'isready\nstop\ngo ponder movetime 300\n'; sleep 0.5; printf 'ponderhit\n'; sleep 1; \
	  printf 'go infinite\n'; sleep 0.5; echo quit ) | \
	  TSAN_OPTIONS="halt_on_error=1 exitcode=66" $(TSAN_BUILD)/tern >$(TSAN_BUILD)/session.out
	test "$$(grep -c '^bestmove' $(TSAN_BUILD)/session.out)" = 4

# The same suite built by clang, where any warning is an error.
test-clang:
	cmake -S . -B $(CLANG_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release -DTERN_WERROR=ON
	cmake --build $(CLANG_BUILD) -j $(JOBS)
	cd $(CLANG_BUILD) && ctest --output-on-failure -j $(JOBS)

# tern.exe for Windows (x86-64), cross-built here: static, so it needs no DLLs beside it.
WINDOWS_BUILD := build-windows
windows:
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_BUILD_TYPE=Release \
	  -DBUILD_TESTING=OFF -DCMAKE_CXX_COMPILER=x86_64-w64-mingw32-g++-posix -DCMAKE_EXE_LINKER_FLAGS=-static
	cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target tern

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
	rm -rf $(BUILD) $(BUILD)-train $(PORTABLE_BUILD) $(PORTABLE_BUILD)-train $(SAN_BUILD) $(TSAN_BUILD) $(CLANG_BUILD) $(WINDOWS_BUILD) build-cross
