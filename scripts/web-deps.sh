#!/usr/bin/env bash
# The libraries of the WebAssembly build, compiled with Debian's emscripten
# from Debian's own source packages at pinned versions. Each prefix is built
# once into a cache keyed by those versions and reused after that.
#
#   bash scripts/web-deps.sh    installs what is missing, builds what is not
#                               cached, prints the prefix (the only stdout line)
#
# ZZ_WEB_CACHE=DIR chooses the cache (default ~/.cache/zubzubs-web); JOBS=N
# the parallel jobs (default: every core).
set -euo pipefail
say() { echo "zubzubs-web: $*" >&2; }
die() {
    say "$*"
    exit 1
}

# Source package = pinned version. apt-get source fails at once when the
# archive no longer serves the version: then pick the one it names and bump it.
pins=(
    libdeflate=1.14-1
    pugixml=1.13-0.2
    sqlite3=3.40.1-2+deb12u2
    openssl=3.0.17-1~deb12u2
    freetype=2.12.1+dfsg-5+deb12u4
    libsdl2=2.26.5+dfsg-1
    libsdl2-image=2.6.3+dfsg-1
    libsdl2-mixer=2.6.2+dfsg-2
    libsdl2-ttf=2.20.1+dfsg-2
)
# Header-only libraries come from the installed Debian -dev packages.
header_pkgs=(nlohmann-json3-dev libcli11-dev)
# Bump when a recipe below changes: it is part of the cache key.
recipe=2

root=$(cd "$(dirname "$0")/.." && pwd)
cache=${ZZ_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zubzubs-web}
jobs=${JOBS:-$(nproc)}

# --- tools ------------------------------------------------------------------
need=()
for p in emscripten dpkg-dev tcl "${header_pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
    say "installing Debian packages: ${need[*]}"
    if [ "$(id -u)" -eq 0 ]; then sudo=""; elif command -v sudo >/dev/null; then sudo=sudo; else
        die "cannot install packages (not root and no sudo); please install: ${need[*]}"
    fi
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get -o DPkg::Lock::Timeout=600 -q update >&2
    $sudo apt-get -o DPkg::Lock::Timeout=600 -y -q install --no-install-recommends "${need[@]}" >&2
fi
# Debian's emscripten finds its JavaScript helpers (acorn) among Debian's node modules.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
em_version=$(emcc --version | sed -n '1s/.* \([0-9][0-9.]*\) .*/\1/p')
[ -n "$em_version" ] || die "emcc does not answer with a version"

headers=()
for p in "${header_pkgs[@]}"; do headers+=("$p=$(dpkg-query -W -f='${Version}' "$p")"); done
key=$(printf '%s\n' "recipe $recipe" "emscripten $em_version" "${pins[@]}" "${headers[@]}" | sha256sum | cut -c1-16)
prefix=$cache/prefix-$key
if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

# --- sources ----------------------------------------------------------------
# Debian's source lines for this run only: a private apt state in the cache,
# the machine's own sources untouched.
apt_dir=$cache/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/archives/partial" "$apt_dir/parts" "$cache/src"
suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
cat >"$apt_dir/parts/debian-src.sources" <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $suite $suite-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: $suite-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
apt_opts=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt_dir/parts"
    -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir" -o Debug::NoLocking=1 -o APT::Sandbox::User=root)
lists_fresh=0
fetch_source() {  # name=version: unpacks the patched tree and sets $src to it
    local name=${1%%=*} version=${1#*=}
    local upstream=${version#*:}
    upstream=${upstream%-*}
    local dir=$cache/src/$name-$upstream
    if [ ! -f "$dir/.debian-version" ] || [ "$(cat "$dir/.debian-version")" != "$version" ]; then
        if [ $lists_fresh -eq 0 ]; then
            say "reading Debian's source index"
            apt-get "${apt_opts[@]}" -q update >"$cache/apt/update.log" 2>&1 || {
                cat "$cache/apt/update.log" >&2
                die "cannot read Debian's source index"
            }
            lists_fresh=1
        fi
        rm -rf "$dir"
        say "fetching the source of $name $version"
        if ! (cd "$cache/src" && apt-get "${apt_opts[@]}" -q source "$name=$version" >"$cache/src/$name.log" 2>&1); then
            cat "$cache/src/$name.log" >&2
            say "the archive does not serve $name $version; it names:"
            apt-cache "${apt_opts[@]}" showsrc "$name" 2>/dev/null | sed -n 's/^Version: /  /p' >&2
            die "pin one of those in scripts/web-deps.sh"
        fi
        [ -d "$dir" ] || die "apt-get source $name=$version left no $dir"
        echo "$version" >"$dir/.debian-version"
    fi
    src=$dir
}

# --- building ---------------------------------------------------------------
mkdir -p "$prefix"/{include,lib/pkgconfig}
build=$cache/build
export EM_PKG_CONFIG_PATH=$prefix/lib/pkgconfig
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig
cflags="-O2"
cmake_common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix"
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=OFF
    -DCMAKE_C_FLAGS="$cflags" -DCMAKE_CXX_FLAGS="$cflags -fexceptions")
done_stamp() { [ -f "$prefix/.stamps/$1" ]; }
stamp() { mkdir -p "$prefix/.stamps" && touch "$prefix/.stamps/$1"; }
cmake_lib() {  # pin, then the library's own CMake options
    local pin=$1 name=${1%%=*}
    shift
    done_stamp "$name" && return 0
    fetch_source "$pin"
    say "building $name"
    rm -rf "$build/$name"
    emcmake cmake -S "$src" -B "$build/$name" "${cmake_common[@]}" "$@" >"$build/$name.log" 2>&1 ||
        die "configuring $name failed; see $build/$name.log"
    cmake --build "$build/$name" -j "$jobs" >>"$build/$name.log" 2>&1 || die "building $name failed; see $build/$name.log"
    cmake --install "$build/$name" >>"$build/$name.log" 2>&1 || die "installing $name failed; see $build/$name.log"
    rm -rf "$build/$name"
    stamp "$name"
}
pin_of() {
    local p
    for p in "${pins[@]}"; do [ "${p%%=*}" = "$1" ] && echo "$p" && return; done
    die "no pin for $1"
}
mkdir -p "$build"

# Header-only libraries with the CMake files of their packages.
if ! done_stamp headers; then
    cp -r /usr/include/nlohmann /usr/include/CLI "$prefix/include/"
    for d in /usr/share/cmake/nlohmann_json /usr/lib/cmake/nlohmann_json /usr/share/cmake/CLI11 \
        /usr/lib/cmake/CLI11 /usr/lib/x86_64-linux-gnu/cmake/CLI11; do
        [ -d "$d" ] && mkdir -p "$prefix/share/cmake" && cp -r "$d" "$prefix/share/cmake/"
    done
    stamp headers
fi

if ! done_stamp libdeflate; then
    fetch_source "$(pin_of libdeflate)"
    say "building libdeflate"
    rm -rf "$build/libdeflate" && mkdir -p "$build/libdeflate"
    (cd "$build/libdeflate" && for c in "$src"/lib/*.c "$src"/lib/*/*.c; do
        emcc $cflags -I"$src" -c "$c" -o "$(basename "$(dirname "$c")")_$(basename "$c" .c).o" || exit 1
    done && emar rcs "$prefix/lib/libdeflate.a" ./*.o) >"$build/libdeflate.log" 2>&1 ||
        die "building libdeflate failed; see $build/libdeflate.log"
    cp "$src/libdeflate.h" "$prefix/include/"
    v=$(sed -n 's/^#define LIBDEFLATE_VERSION_STRING[^"]*"\(.*\)"/\1/p' "$src/libdeflate.h")
    printf 'prefix=%s\nName: libdeflate\nDescription: DEFLATE\nVersion: %s\nCflags: -I${prefix}/include\nLibs: -L${prefix}/lib -ldeflate\n' \
        "$prefix" "$v" >"$prefix/lib/pkgconfig/libdeflate.pc"
    rm -rf "$build/libdeflate"
    stamp libdeflate
fi

cmake_lib "$(pin_of pugixml)" -DPUGIXML_BUILD_TESTS=OFF

# SQLite: the single-file source, generated from the source tree by its own makefile (tclsh, the host compiler).
if ! done_stamp sqlite3; then
    fetch_source "$(pin_of sqlite3)"
    say "building sqlite3"
    rm -rf "$build/sqlite3" && mkdir -p "$build/sqlite3"
    (cd "$build/sqlite3" && "$src/configure" --disable-tcl >/dev/null && make -j "$jobs" sqlite3.c sqlite3.h &&
        emcc $cflags -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_MEMSTATUS=0 \
            -c sqlite3.c -o sqlite3.o && emar rcs "$prefix/lib/libsqlite3.a" sqlite3.o &&
        cp sqlite3.h "$src/src/sqlite3ext.h" "$prefix/include/") >"$build/sqlite3.log" 2>&1 ||
        die "building sqlite3 failed; see $build/sqlite3.log"
    rm -rf "$build/sqlite3"
    stamp sqlite3
fi

# OpenSSL: libcrypto alone, without threads, sockets, assembly, loadable
# modules, error texts, or the algorithms the game never asks for (it wants
# HMAC-SHA-512): a quarter of the page's program less.
if ! done_stamp openssl; then
    fetch_source "$(pin_of openssl)"
    say "building openssl (libcrypto)"
    rm -rf "$build/openssl" && cp -r "$src" "$build/openssl"
    (cd "$build/openssl" && CC=emcc AR=emar RANLIB=emranlib CROSS_COMPILE="" ./Configure linux-generic32 \
        no-asm no-threads no-shared no-dso no-engine no-sock no-ui-console no-tests no-async no-afalgeng \
        no-secure-memory no-autoload-config no-err no-ec no-dh no-dsa no-sm2 no-sm3 no-sm4 no-des no-rc2 no-rc4 \
        no-idea no-camellia no-seed no-cast no-bf no-md4 no-mdc2 no-rmd160 no-whirlpool no-cms no-ts no-ocsp \
        no-srp no-ct no-comp no-siphash no-aria no-chacha no-poly1305 no-blake2 no-scrypt no-gost no-ocb no-siv \
        no-ssl no-tls no-dtls no-srtp no-psk -Os --prefix="$prefix" &&
        make -j "$jobs" build_generated && make -j "$jobs" libcrypto.a &&
        cp libcrypto.a "$prefix/lib/" && cp -r include/openssl "$prefix/include/") >"$build/openssl.log" 2>&1 ||
        die "building openssl failed; see $build/openssl.log"
    rm -rf "$build/openssl"
    stamp openssl
fi

cmake_lib "$(pin_of freetype)" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
cmake_lib "$(pin_of libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF
cmake_lib "$(pin_of libsdl2-ttf)" -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF
cmake_lib "$(pin_of libsdl2-image)" -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
    -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_LBM=OFF \
    -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF \
    -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF
cmake_lib "$(pin_of libsdl2-mixer)" -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
    -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF \
    -DSDL2MIXER_VORBIS="" -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF -DSDL2MIXER_WAVE=ON

printf '%s\n' "emscripten $em_version" "${pins[@]}" "${headers[@]}" >"$prefix/versions.txt"
touch "$prefix/.complete"
# The unpacked trees go; the downloaded files stay for the next prefix.
find "$cache/src" -mindepth 1 -maxdepth 1 -type d -exec rm -rf {} +
rm -rf "$build"
say "libraries ready in $prefix"
echo "$prefix"
