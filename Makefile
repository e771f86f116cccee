# Front door. `make run` and `make test` set the machine up and build first.
BUILD ?= build
JOBS ?= 2
MAKEFLAGS += --no-print-directory
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=Debug

.PHONY: all bootstrap configure build run test fuzz bench package install clean

all: build

bootstrap:
	@scripts/bootstrap

configure: bootstrap
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j$(JOBS)

run: build
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  $(BUILD)/arvelo; \
	else \
	  echo "Kein Bildschirm gefunden: Arvelo startet im Browser-Modus. Die folgende Adresse im Browser öffnen:"; \
	  $(BUILD)/arvelo --serve; \
	fi

test: build
	@cmake --build $(BUILD) -j$(JOBS) --target test_programs
	@cd $(BUILD) && ctest --output-on-failure -j1

# Each fuzzer for FUZZ_SECONDS, from the committed seeds with its dictionary.
FUZZ_SECONDS ?= 300
fuzz: build
	@cmake --build $(BUILD) -j$(JOBS) --target fuzzers
	@ASAN_OPTIONS=detect_leaks=1 tests/fuzz/run.sh $(BUILD)/fuzz/normalize_state_fuzz tests/fuzz/normalize_state \
	  $(FUZZ_SECONDS) tests/fuzz/json.dict
	@ASAN_OPTIONS=detect_leaks=1 tests/fuzz/run.sh $(BUILD)/fuzz/parse_vacation_ical_fuzz tests/fuzz/parse_vacation_ical \
	  $(FUZZ_SECONDS) tests/fuzz/ical.dict

bench: build
	@cmake --build $(BUILD) -j$(JOBS) --target benchmarks
	@$(BUILD)/bench/core_bench --benchmark_out=$(BUILD)/bench-native.json --benchmark_out_format=json
	@$(BUILD)/bench/heavy_fixture_json >$(BUILD)/heavy-fixture.json
	@$(BUILD)/bench/heavy_fixture_json --ical >$(BUILD)/heavy-vacations.ics
	@node bench/page_bench.mjs $(BUILD)
	@cmake --build $(BUILD) -j$(JOBS) --target window_bench
	@dbus-run-session -- scripts/with-display $(BUILD)/window_bench $(BUILD) --gtest_brief=1

# A Debian package of this build, then installed with `apt install ./$(BUILD)/arvelo_<version>_<arch>.deb`.
package: build
	@cd $(BUILD) && cpack -G DEB | grep -o '/[^ ]*\.deb'

PREFIX ?= /usr/local
install: build
	@cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	@rm -rf $(BUILD)
