# Every target does the whole set-up on a fresh Debian machine.
#   make test               the normal build and its tests
#   make test SANITIZE=1    the same under AddressSanitizer and UBSan
#   make fuzz               each fuzz target for FUZZ_SECONDS (clang, libFuzzer)
#   make bench              the optimised build in build/, every benchmark, one table
#   make web                both programs as WebAssembly in build-web/, served on
#                           http://127.0.0.1:8000/ (make web-build: build only)
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60

ifeq ($(SANITIZE),1)
BUILD ?= build-sanitize
CMAKE_FLAGS = -DCMAKE_BUILD_TYPE=Debug -DFLINT_SANITIZE=ON
export ASAN_OPTIONS ?= halt_on_error=1:abort_on_error=1:detect_leaks=1:strict_string_checks=1
export UBSAN_OPTIONS ?= halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS ?= suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0
else
BUILD ?= build
CMAKE_FLAGS = -DCMAKE_BUILD_TYPE=RelWithDebInfo
endif
FUZZ_BUILD ?= build-fuzz
BENCH_BUILD ?= build
WEB_BUILD ?= build-web
WEB_PORT ?= 8000

.PHONY: all deps configure build flintapp stroller2 test fuzz bench web web-build clean

all: build

deps:
	@scripts/deps

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Runs in the current directory: the application file lands here.
flintapp: build
	@$(BUILD)/bin/flintapp

stroller2: build
	@cd $(BUILD)/res && ../bin/stroller2

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300

fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DFLINT_FUZZ=ON -DFLINT_SANITIZE=ON >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers
	@scripts/run-fuzzers $(FUZZ_BUILD)/bin $(FUZZ_SECONDS)

# Always the optimised build (in build/), whatever SANITIZE says: figures of
# a sanitizer build mean nothing. Takes a few minutes; never fails on a figure.
bench: deps
	@cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BENCH_BUILD) -j $(JOBS) --target benchmarks
	@scripts/web-build $(WEB_BUILD) $(JOBS)
	@WEB_SITE=$(WEB_BUILD) bench/run $(BENCH_BUILD)

# The site is everything in $(WEB_BUILD) but its .cmake tree: any static web
# server can serve it.
web-build: deps
	@scripts/web-build $(WEB_BUILD) $(JOBS)

web: web-build
	@echo "Serving $(WEB_BUILD)/ on http://127.0.0.1:$(WEB_PORT)/ (Ctrl+C stops)"
	@python3 -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory $(WEB_BUILD)

clean:
	rm -rf build build-sanitize $(FUZZ_BUILD) $(WEB_BUILD)
