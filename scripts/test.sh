#!/usr/bin/env bash
# Sets up, builds and runs every test. Usage: bash scripts/test.sh [preset]
# (preset: dev, the default, asan, tsan or nogui).
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-dev}"

bash scripts/deps.sh

# Compiler cache keyed on paths relative to the checkout, so that another
# clone of the same sources reuses it.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true

extra=()
[ "${CI:-}" = true ] && extra+=(-DORVALA_WERROR=ON)
cmake --preset "$preset" "${extra[@]}" >/dev/null
cmake --build --preset "$preset"

export QT_QPA_PLATFORM=offscreen
# The secret store tests need a session bus and an unlocked keyring; both
# live only as long as this run, under a throw-away HOME.
run_home=$(mktemp -d)
trap 'rm -rf "$run_home"' EXIT
HOME="$run_home" dbus-run-session -- bash -c '
    eval "$(printf test | gnome-keyring-daemon --unlock --components=secrets 2>/dev/null)" || true
    export ORVALA_REQUIRE_SECRET_STORE=1 # here the secret store tests must run, not skip
    export ORVALA_REQUIRE_PT_BR=1        # and so must the tests under the pt_BR locale
    ctest --preset "$0" -j "$(nproc)" --timeout 300
' "$preset"
