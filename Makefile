# The two commands of the project:   make run   (Orvanta with the simulated switcher)   make test   (every test)
# make lint checks formatting and lint rules alone, without a build; make test runs it too.
BUILD_DIR := build/default
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all bootstrap configure build run test test-cpp test-editor lint bench fuzz package clean

all: build

bootstrap:
	scripts/bootstrap

configure: bootstrap
	cmake --preset default

build: configure
	cmake --build --preset default -j $(JOBS)

run: build
	$(BUILD_DIR)/bin/orvanta

test: build
	scripts/run-tests

lint: bootstrap
	scripts/lint

# Linux: $(BUILD_DIR)/orvanta_<version>_<arch>.deb; macOS: $(BUILD_DIR)/Orvanta-<version>.dmg.
package: build
	cd $(BUILD_DIR) && cpack

bench: build
	scripts/bootstrap --bench
	bench/run

fuzz: bootstrap
	cmake --preset fuzz && cmake --build --preset fuzz -j $(JOBS)

clean:
	rm -rf build editor/dist
