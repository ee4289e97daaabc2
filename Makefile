# The two commands of the README: `make run` and `make test`.
JOBS ?= $(shell nproc)
PRESET ?= default
WERROR ?= OFF

.PHONY: all deps configure build test run clean

all: build

deps:
	@bash scripts/install-deps

configure: deps
	@cmake --preset $(PRESET) -DZELK_WERROR=$(WERROR) >/dev/null

build: configure
	@cmake --build --preset $(PRESET) -j $(JOBS)

test: build
	@ctest --preset $(PRESET) -j $(JOBS)

run: build
	@bash scripts/run-demo build/$(PRESET)

clean:
	rm -rf build
