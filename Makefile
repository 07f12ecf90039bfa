# Front door: `make run` and `make test` check the packages, build, then run.
BUILD      ?= build
ASAN_BUILD ?= build-asan
BENCH_BUILD ?= build
JOBS       ?= $(shell nproc)
PREFIX     ?= /usr/local

.PHONY: all deps build program run test test-fast test-asan fuzz bench format install deb clean

all: build

# The Debian packages (.ci/deps.sh: installs them as root, else names them).
deps:
	@bash .ci/deps.sh

build:
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# The program alone, without the tests, which wait for `make test`.
program:
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target leaftrim

run: deps program
	@./$(BUILD)/leaftrim

# Every test, in the normal build and again under the sanitizers, then the
# fuzzers for a bounded time.
test: deps test-fast test-asan fuzz

# tests/run.sh keeps ctest's report short: a line of progress on a
# terminal, only what did not pass (in full) in a log.
test-fast: build
	@bash tests/run.sh $(BUILD) -j $(JOBS)

test-asan:
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DLEAFTRIM_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	  bash tests/run.sh $(ASAN_BUILD) -j $(JOBS)

fuzz:
	JOBS=$(JOBS) bash fuzz/run.sh

bench:
	@cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLEAFTRIM_BENCH=ON >/dev/null
	@cmake --build $(BENCH_BUILD) -j $(JOBS)

# Lays the code out as .clang-format says; a test checks it.
format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# The Debian package of the program, here: leaftrim_VERSION_ARCH.deb.
deb: program
	@rm -rf $(BUILD)/deb
	@cpack -G DEB --config $(BUILD)/CPackConfig.cmake -B $(BUILD)/deb >$(BUILD)/deb.log 2>&1 || { cat $(BUILD)/deb.log; exit 1; }
	@f=$$(cd $(BUILD)/deb && echo leaftrim_*.deb) && mv $(BUILD)/deb/$$f . && echo $$f

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
