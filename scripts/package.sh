#!/usr/bin/env bash
# Builds the Debian packages into dist/: orvala-erp (the client and
# orvala-cli) and orvala-demo-server. Usage: bash scripts/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true

# Warnings are the test build's business (-Werror in CI); this one ships.
cmake --preset package >/dev/null
cmake --build --preset package

rm -rf dist
mkdir -p dist
(cd build/package && cpack -G DEB -B "$OLDPWD/dist" >/dev/null)
rm -rf dist/_CPack_Packages
ls -1 dist/*.deb
