# Every target does the whole set-up on a fresh Debian machine, installing
# only the packages it needs (scripts/deps lists them by set).
#   make flintapp           builds FLiNTAPP alone (Release, in build/; no SDL2
#                           unless the tree already has it) and runs it here
#   make stroller2          builds STROLLER2 alone, then runs it among its pictures
#   make test               the normal build and its tests
#   make test SANITIZE=1    the tests built with clang under AddressSanitizer and
#                           UBSan, with the fuzz targets replaying their corpora
#   make fuzz               each fuzz target for FUZZ_SECONDS, in that same tree
#   make clang              the two programs alone, built with clang
#   make bench              the benchmarks, built into build/, one table
#   make web                both programs as WebAssembly in build-web/, served on
#                           http://127.0.0.1:8000/ (make web-build: build only)
#   make package            the Debian packages flintapp and stroller2 and
#                           their source package (dpkg-buildpackage, from
#                           debian/), in build-package/packages/
# WERROR=ON makes every warning an error (CI does), WERROR=OFF makes them
# warnings again; BENCHMARKS=ON builds the benchmarks beside the tests without
# running them (CI does, so that a change that breaks one is caught); a tree
# keeps the last choice of each. The builds are configured from
# the presets in CMakePresets.json.
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
# Four tests run per core. Most of them wait on real time (the title plays
# for six seconds, a program in a pseudo-terminal is given time to answer),
# not on the CPU, so the run keeps getting shorter well past one per core.
# Measured for the whole Release suite: on two cores 320 s at 2 jobs, 164 s
# at 4, 90 s at 8, 46 s at 16; on fifteen 50 s at 15, 28 s at 30, 22 s at
# 60. Four per core is where fifteen cores stop gaining and where two cores,
# with a CPU hog on one of them, still leave the window tests and the
# sanitizer tree room to keep their pace.
TEST_JOBS ?= $(shell echo $$(( $(JOBS) * 4 )))
# ccache, when the machine has it, compiles an unchanged file only once. Left
# recursive so that it is looked for after scripts/deps; CCACHE= turns it off.
CCACHE ?= $(shell command -v ccache 2>/dev/null)
# Paths under this checkout are hashed relative to it, so that another clone
# of the same sources (CI takes a fresh one each time) finds what this one
# compiled; the working directory is left out of the hash of the -g builds
# too, their debug information naming the clone that compiled them first.
export CCACHE_BASEDIR ?= $(CURDIR)
export CCACHE_NOHASHDIR ?= 1

# The build's own lines only: no "Entering directory" from CMake's makes.
MAKEFLAGS += --no-print-directory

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

# A cache setting of the tree in DIR, or DEFAULT when it has none yet: the
# program targets build what they need without undoing what the tree has.
cached = $(or $(shell sed -n 's/^$(1):BOOL=//p' $(2)/CMakeCache.txt 2>/dev/null),$(3))
PACKAGE_BUILD ?= build-package

.PHONY: all deps configure build flintapp stroller2 test fuzz clang bench web web-build package clean

all: build

deps:
	@scripts/deps test $(if $(filter 1,$(SANITIZE)),clang) $(if $(filter ON,$(BENCHMARKS)),bench)

configure: deps
	@$(call configure_tree,$(PRESET),$(BUILD)) -DBUILD_TESTING=ON -DFLINT_STROLLER2=ON \
	    $(if $(BENCHMARKS),-DFLINT_BUILD_BENCHMARKS=$(BENCHMARKS))

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Runs in the current directory: the application file lands here.
flintapp:
	@scripts/deps flintapp
	@$(call configure_tree,$(PRESET),$(BUILD)) \
	    -DBUILD_TESTING=$(call cached,BUILD_TESTING,$(BUILD),OFF) \
	    -DFLINT_STROLLER2=$(call cached,FLINT_STROLLER2,$(BUILD),OFF)
	@cmake --build $(BUILD) -j $(JOBS) --target flintapp
	@$(BUILD)/bin/flintapp

stroller2:
	@scripts/deps stroller2
	@$(call configure_tree,$(PRESET),$(BUILD)) \
	    -DBUILD_TESTING=$(call cached,BUILD_TESTING,$(BUILD),OFF) -DFLINT_STROLLER2=ON
	@cmake --build $(BUILD) -j $(JOBS) --target stroller2 pictures
	@cd $(BUILD)/res && ../bin/stroller2

# The Debian source package in debian/, built with dpkg-buildpackage in a
# copy of the tree (packaging/build-debs): Release with Debian's build flags,
# the programs in /usr/games; the source tree is left as it was.
package:
	@scripts/deps package
	@JOBS=$(JOBS) packaging/build-debs $(PACKAGE_BUILD)

test: build
	@ctest --preset $(PRESET) --test-dir $(BUILD) -j $(TEST_JOBS)

# The fuzzers side by side, one per core, each for FUZZ_SECONDS.
fuzz:
	@scripts/deps test clang
	@$(call configure_tree,sanitize,$(SANITIZE_BUILD))
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS) --target fuzzers
	@scripts/run-fuzzers $(SANITIZE_BUILD)/bin $(FUZZ_SECONDS) $(JOBS)

clang:
	@scripts/deps clang
	@$(call configure_tree,clang,$(CLANG_BUILD))
	@cmake --build $(CLANG_BUILD) -j $(JOBS)

# Always the optimised build (in build/), whatever SANITIZE says: figures of
# a sanitizer build mean nothing. Takes a few minutes; never fails on a figure.
bench:
	@scripts/deps bench web browser
	@$(call configure_tree,bench,build)
	@cmake --build build -j $(JOBS) --target benchmarks
	@scripts/web-build $(WEB_BUILD) $(JOBS)
	@WEB_SITE=$(WEB_BUILD) bench/run build

# $(WEB_BUILD) is the site, and only the site: any static web server can serve
# it as it is. Its CMake tree and emscripten's cache are in $(WEB_BUILD)-tree.
web-build:
	@scripts/deps web
	@scripts/web-build $(WEB_BUILD) $(JOBS)

# Sends the precompressed copies to browsers that take them.
web: web-build
	@web/serve.py $(WEB_BUILD) $(WEB_PORT)

clean:
	rm -rf build build-sanitize build-clang $(WEB_BUILD) $(WEB_BUILD)-tree $(PACKAGE_BUILD) build-fresh
