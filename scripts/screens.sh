#!/usr/bin/env bash
# Builds the client and the demo server, then renders every screen with the
# demo data into PNG files, once per theme (dark, slate, light), under
# build/screens/<theme>/, listed in build/screens/index.tsv. Arguments go to
# orvala-screens: --theme NAME and --view module/item (repeatable filters),
# --size WxH (1280x800), --list, --out DIR, --server-port N, --settle MS.
# Runs headless on the offscreen platform.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
cmake --preset dev >/dev/null
cmake --build --preset dev --target orvala-screens orvala-demo-server

QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" ./build/dev/app/orvala-screens "$@"
