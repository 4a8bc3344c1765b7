#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
# SPDX-License-Identifier: MIT
# Builds the web page into build-web/site/: index.html, its script (the page's modules joined
# by web/bundle.mjs), the stylesheet, the icon, the web app manifest, and the core's module
# twice, each a script with its WebAssembly embedded: xxtea-core.js (preset web) and
# xxtea-core-simd.js (preset web-simd), of which the page loads the one the browser can run.
# Installs Debian's emscripten (and Node.js, which it runs on) when missing. Quick when
# nothing changed.
#
#   scripts/web.sh [--zip VERSION]
#
# --zip also writes build/xxtea-workbench-web-VERSION.zip of the site.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

zip_version=""
case "${1:-}" in
    '') ;;
    --zip) zip_version="${2:?usage: scripts/web.sh [--zip VERSION]}" ;;
    *) echo "usage: scripts/web.sh [--zip VERSION]" >&2; exit 2 ;;
esac

install_missing "${WEB_BUILD_PACKAGES[@]}"
WEB_DIR="$ROOT/build-web"
# Both at once: configuring runs the compiler for one check after another, mostly waiting.
build_preset() {
    (cd "$ROOT" && cmake --preset "$1" >/dev/null && cmake --build --preset "$1") \
        >"$WEB_DIR/$1.log" 2>&1 || { cat "$WEB_DIR/$1.log" >&2; return 1; }
}
mkdir -p "$WEB_DIR"
build_preset web &
plain=$!
build_preset web-simd &
simd=$!
status=0
wait "$plain" || status=1
wait "$simd" || status=1
[ "$status" -eq 0 ] || { echo "the web page's module did not build" >&2; exit 1; }

site="$WEB_DIR/site"
rm -rf "$site.new"
mkdir -p "$site.new"
cp "$ROOT/web/index.html" "$ROOT/web/workbench.css" "$ROOT/web/manifest.webmanifest" \
    "$ROOT/app/xxtea-workbench.svg" "$site.new/"
# The file panel's service worker must be a file of the site's own folder.
if [ -f "$ROOT/web/sw.js" ]; then
    cp "$ROOT/web/sw.js" "$site.new/"
fi
node "$ROOT/web/bundle.mjs" "$ROOT/web/main.js" "$site.new/workbench.js"
cp "$WEB_DIR/plain/web/xxtea-core.js" "$site.new/xxtea-core.js"
cp "$WEB_DIR/simd/web/xxtea-core.js" "$site.new/xxtea-core-simd.js"
rm -rf "$site"
mv "$site.new" "$site"
echo "$site"

if [ -n "$zip_version" ]; then
    install_missing zip
    mkdir -p "$BUILD_DIR"
    archive="$BUILD_DIR/xxtea-workbench-web-$zip_version.zip"
    rm -f "$archive"
    # Files in a fixed order with fixed times, so that the same site makes the same archive.
    (cd "$site" && find . -type f | LC_ALL=C sort | TZ=UTC xargs touch -d 2026-01-01T00:00:00 &&
        find . -type f | LC_ALL=C sort | sed 's|^\./||' | TZ=UTC zip -q -X -@ "$archive")
    echo "$archive"
fi
