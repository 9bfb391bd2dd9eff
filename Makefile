# Thin wrapper over CMake. Every target first installs missing Debian packages.
.PHONY: all deps build run test test-fast test-asan demo bench fuzz soak install uninstall clean format format-check

JOBS ?= $(shell nproc)
# WERROR=ON turns warnings into errors (CI does).
WERROR ?= OFF
CONFIGURE = -DZZ_WERROR=$(WERROR)
SOURCES = git ls-files -z '*.cpp' '*.h'

all: build

deps:
	@bash scripts/deps.sh

build: deps
	@cmake --preset default $(CONFIGURE) >/dev/null
	@cmake --build --preset default -j $(JOBS)

run: build
	@bash scripts/run.sh

test: test-fast test-asan

test-fast: build
	@ctest --preset default

test-asan: deps
	@cmake --preset asan $(CONFIGURE) >/dev/null
	@cmake --build --preset asan -j $(JOBS)
	@ctest --preset asan

demo: build
	@bash scripts/demo.sh

bench: build
	@bash scripts/bench.sh

fuzz: deps
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS) --target safedata_fuzz png_fuzz version_reply_fuzz plist_fuzz store_schema_fuzz
	@bash scripts/fuzz.sh

# Ten virtual hours of the bot per seed in the sanitizer build (SOAK_MINUTES, SOAK_SEEDS: see scripts/soak.sh).
soak: deps
	@cmake --preset asan $(CONFIGURE) >/dev/null
	@cmake --build --preset asan -j $(JOBS) --target zubzubs
	@bash scripts/soak.sh

# PREFIX=DIR installs there (default /usr/local); DESTDIR=DIR stages the install, as packagers do.
install: build
	@$(if $(PREFIX),cmake --preset default -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null,true)
	@cmake --install build --strip

uninstall:
	@$(if $(PREFIX),cmake --preset default -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null,true)
	@cmake --build build --target uninstall

# The house style (.clang-format): apply it, or check it without changing anything.
format: deps
	@$(SOURCES) | xargs -0 clang-format -i

format-check: deps
	@$(SOURCES) | xargs -0 clang-format --dry-run --Werror

clean:
	rm -rf build build-asan build-fuzz
