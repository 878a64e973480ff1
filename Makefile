# Every target does the whole set-up on a fresh Debian machine.
#   make flintapp           builds (Release, in build/) and runs FLiNTAPP here
#   make stroller2          the same, then runs STROLLER2 among its pictures
#   make test               the normal build and its tests
#   make test SANITIZE=1    the tests built with clang under AddressSanitizer and
#                           UBSan, with the fuzz targets replaying their corpora
#   make fuzz               each fuzz target for FUZZ_SECONDS, in that same tree
#   make clang              the two programs alone, built with clang
#   make bench              the benchmarks, built into build/, one table
#   make web                both programs as WebAssembly in build-web/, served on
#                           http://127.0.0.1:8000/ (make web-build: build only)
# WERROR=ON makes every warning an error (CI does), WERROR=OFF makes them
# warnings again; a tree keeps the last choice. The builds are configured from
# the presets in CMakePresets.json.
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
# The tests mostly wait on real time (the title plays for six seconds, a
# program in a pseudo-terminal is given time to answer), not on the CPU, so
# four run per core.
TEST_JOBS ?= $(shell echo $$(( $(JOBS) * 4 )))
# ccache, when the machine has it, compiles an unchanged file only once. Left
# recursive so that it is looked for after scripts/deps; CCACHE= turns it off.
CCACHE ?= $(shell command -v ccache 2>/dev/null)

ifeq ($(SANITIZE),1)
PRESET = sanitize
BUILD ?= build-sanitize
else
PRESET = default
BUILD ?= build
endif
SANITIZE_BUILD ?= build-sanitize
CLANG_BUILD ?= build-clang
WEB_BUILD ?= build-web
WEB_PORT ?= 8000

# configure PRESET DIR: the preset, with the compiler launcher of this make
# and the warnings policy when one is given.
configure_tree = cmake --preset $(1) -B $(2) $(if $(WERROR),-DCMAKE_COMPILE_WARNING_AS_ERROR=$(WERROR)) \
    -DCMAKE_C_COMPILER_LAUNCHER=$(CCACHE) -DCMAKE_CXX_COMPILER_LAUNCHER=$(CCACHE) >/dev/null

.PHONY: all deps configure build flintapp stroller2 test fuzz clang bench web web-build clean

all: build

deps:
	@scripts/deps

configure: deps
	@$(call configure_tree,$(PRESET),$(BUILD))

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Runs in the current directory: the application file lands here.
flintapp: build
	@$(BUILD)/bin/flintapp

stroller2: build
	@cd $(BUILD)/res && ../bin/stroller2

test: build
	@ctest --preset $(PRESET) --test-dir $(BUILD) -j $(TEST_JOBS)

# The fuzzers side by side, one per core, each for FUZZ_SECONDS.
fuzz: deps
	@$(call configure_tree,sanitize,$(SANITIZE_BUILD))
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS) --target fuzzers
	@scripts/run-fuzzers $(SANITIZE_BUILD)/bin $(FUZZ_SECONDS) $(JOBS)

clang: deps
	@$(call configure_tree,clang,$(CLANG_BUILD))
	@cmake --build $(CLANG_BUILD) -j $(JOBS)

# Always the optimised build (in build/), whatever SANITIZE says: figures of
# a sanitizer build mean nothing. Takes a few minutes; never fails on a figure.
bench: deps
	@$(call configure_tree,bench,build)
	@cmake --build build -j $(JOBS) --target benchmarks
	@scripts/web-build $(WEB_BUILD) $(JOBS)
	@WEB_SITE=$(WEB_BUILD) bench/run build

# $(WEB_BUILD) is the site, and only the site: any static web server can serve
# it as it is. Its CMake tree and emscripten's cache are in $(WEB_BUILD)-tree.
web-build: deps
	@scripts/web-build $(WEB_BUILD) $(JOBS)

# Sends the precompressed copies to browsers that take them.
web: web-build
	@web/serve.py $(WEB_BUILD) $(WEB_PORT)

clean:
	rm -rf build build-sanitize build-clang $(WEB_BUILD) $(WEB_BUILD)-tree
