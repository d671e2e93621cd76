#!/usr/bin/env bash
# Sets up, builds and starts the client.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
cmake --preset dev -DORVALA_BUILD_TESTS=OFF -DORVALA_BUILD_BENCH=OFF >/dev/null
cmake --build --preset dev --target orvala-erp

exec ./build/dev/app/orvala-erp "$@"
