#!/usr/bin/env bash
# make test-web: the web build's headless game under Node against the native
# one, then the page in Debian's Chromium.   run.sh WEB_DIR NATIVE_BIN
set -euo pipefail
web=$(cd "$1" && pwd) native=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
root=$(cd "$(dirname "$0")/../.." && pwd)

# playwright-core and pngjs at the versions the lock file names, in the build tree.
deps=$web/test-deps
if ! cmp -s "$root/web/package-lock.json" "$deps/package-lock.json" 2>/dev/null || [ ! -d "$deps/node_modules" ]; then
    rm -rf "$deps" && mkdir -p "$deps"
    cp "$root/web/package.json" "$root/web/package-lock.json" "$deps/"
    (cd "$deps" && npm ci --no-audit --no-fund --loglevel=error)
fi
# The browser: Debian's Chromium (playwright-core brings none of its own).
if [ -z "${CHROMIUM:-}" ] && ! command -v chromium >/dev/null 2>&1; then
    echo "zubzubs-web: installing Debian's chromium for the browser test"
    if [ "$(id -u)" -eq 0 ]; then sudo=""; elif command -v sudo >/dev/null; then sudo=sudo; else
        echo "zubzubs-web: please install chromium (not root and no sudo)" >&2
        exit 1
    fi
    $sudo apt-get -o DPkg::Lock::Timeout=600 -q update >/dev/null
    DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 -y -q install --no-install-recommends \
        chromium >/dev/null
fi

status=0
bash "$root/web/test/parity.sh" "$native" "$web/zubzubs-node" "$deps/node_modules" || status=1
ZZ_WEB_DIR=$web ZZ_NATIVE_BIN=$native ZZ_NODE_MODULES=$deps/node_modules \
    node --test "$root/web/test/browser.test.mjs" || status=1
exit $status
