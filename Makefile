# Front door. `make run` and `make test` set the machine up and build first.
BUILD ?= build
JOBS ?= 2
MAKEFLAGS += --no-print-directory
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=Debug

.PHONY: all bootstrap configure build run test bench clean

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

bench: build
	@cmake --build $(BUILD) -j$(JOBS) --target core_bench heavy_fixture_json
	@$(BUILD)/core_bench --benchmark_out=$(BUILD)/bench-native.json --benchmark_out_format=json
	@$(BUILD)/heavy_fixture_json >$(BUILD)/heavy-fixture.json
	@$(BUILD)/heavy_fixture_json --ical >$(BUILD)/heavy-vacations.ics
	@node bench/page_bench.mjs $(BUILD)

clean:
	@rm -rf $(BUILD)
