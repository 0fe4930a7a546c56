# Set-up and everyday commands. Every target installs what it needs first.
BUILD ?= build
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
JOBS ?= $(shell nproc)
# Warnings stop the build only where we check for them: make test and CI set
# WERROR=ON; empty leaves the build folder's choice (off in a new one).
WERROR ?=
WERROR_FLAG = $(if $(WERROR),-DHAULVANE_WERROR=$(WERROR))

.PHONY: all deps configure build test demo bench e2e-deps release install package clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) $(WERROR_FLAG) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

e2e-deps: deps
	@cd tests/e2e && { [ -d node_modules/playwright-core ] || npm ci --no-audit --no-fund --loglevel=error; }

test: WERROR = ON
test: build e2e-deps
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Runs the editor on a generated game installation (made on first use under
# $XDG_CACHE_HOME/haulvane-demo or ~/.cache/haulvane-demo), so that trying it
# never touches a real installation or the player's data. DEMO_FLAGS=--demo-reset
# makes it again.
DEMO_FLAGS ?=
demo: build
	./$(BUILD)/haulvane-editor --demo $(DEMO_FLAGS)

bench: build
	@bash bench/run.sh $(BUILD)

# The optimised program alone, in a build folder of its own, for installing and
# packaging. make install PREFIX=... DESTDIR=...; make package writes a .deb and
# a .tar.gz into $(RELEASE_BUILD).
RELEASE_BUILD ?= build-release
RELEASE_FLAGS ?= -DCMAKE_BUILD_TYPE=Release -DHAULVANE_TESTS=OFF -DHAULVANE_FUZZ=OFF
PREFIX ?= /usr/local
DESTDIR ?=

release: deps
	@cmake -S . -B $(RELEASE_BUILD) -G Ninja $(RELEASE_FLAGS) $(WERROR_FLAG) >/dev/null
	@cmake --build $(RELEASE_BUILD) -j $(JOBS) --target haulvane-editor

install: release
	@DESTDIR="$(DESTDIR)" cmake --install $(RELEASE_BUILD) --prefix "$(PREFIX)"

package: release
	@cd $(RELEASE_BUILD) && cpack
	@ls $(RELEASE_BUILD)/*.deb $(RELEASE_BUILD)/*.tar.gz

clean:
	rm -rf $(BUILD) $(RELEASE_BUILD)
