# Thin wrapper over CMake. `make run` builds and starts the engine; `make test` builds and runs every test.
PREFIX ?= /usr/local
JOBS ?= $(shell nproc)
BUILD := build
SAN_BUILD := build-sanitize

.PHONY: all run test test-release test-sanitize install clean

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

install: all
	install -d $(DESTDIR)$(PREFIX)/bin
	install -m 755 $(BUILD)/tern $(DESTDIR)$(PREFIX)/bin/tern

clean:
	rm -rf $(BUILD) $(SAN_BUILD)
