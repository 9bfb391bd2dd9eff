# Thin wrapper over CMake. Every target first installs missing Debian packages.
.PHONY: all deps build run test test-fast test-asan demo bench fuzz soak install uninstall clean format format-check
.PHONY: web serve-web test-web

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

# The game in a browser (build-web/): Debian's emscripten, the libraries from
# Debian's sources built once into a cache (scripts/web-deps.sh), the native
# build's assets. serve-web serves it on 127.0.0.1 (WEB_PORT, default 8018).
WEB_PORT ?= 8018
web: deps
	@cmake --preset default $(CONFIGURE) >/dev/null
	@cmake --build --preset default -j $(JOBS) --target assets
	@prefix=$$(JOBS=$(JOBS) bash scripts/web-deps.sh) && export NODE_PATH=/usr/share/nodejs && \
	  emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel $(CONFIGURE) \
	    -DZZ_WEB_PREFIX=$$prefix -DZZ_NATIVE_BUILD=$(CURDIR)/build >/dev/null && \
	  cmake --build build-web -j $(JOBS)

serve-web: web
	@node web/serve.mjs build-web $(WEB_PORT)

# The web build's headless game against the native one under Node, then the page in Chromium.
test-web: web
	@cmake --build --preset default -j $(JOBS) --target zubzubs
	@bash web/test/run.sh build-web build/zubzubs

clean:
	rm -rf build build-asan build-fuzz build-web
