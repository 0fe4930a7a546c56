# Set-up and everyday commands. Every target installs what it needs first.
BUILD ?= build
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
JOBS ?= $(shell nproc)

.PHONY: all deps configure build test demo bench e2e-deps clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

e2e-deps: deps
	@cd tests/e2e && { [ -d node_modules/playwright-core ] || npm ci --no-audit --no-fund --loglevel=error; }

test: build e2e-deps
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Runs the editor on an app-data folder of its own inside the build folder, so
# that trying it never touches the player's real data.
demo: build
	@mkdir -p $(BUILD)/demo-appdata
	LOCALAPPDATA=$(abspath $(BUILD))/demo-appdata ./$(BUILD)/haulvane-editor

bench: build
	@bash bench/run.sh $(BUILD)

clean:
	rm -rf $(BUILD)
