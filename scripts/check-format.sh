#!/usr/bin/env bash
# Fails when a tracked C++ file differs from .clang-format. Usage:
#   bash scripts/check-format.sh          every tracked .cpp/.h file
#   bash scripts/check-format.sh FILE...  only these files
# `bash scripts/check-format.sh --fix` reformats every tracked file instead.
set -euo pipefail
cd "$(dirname "$0")/.."
cf="${CLANG_FORMAT:-clang-format}"
command -v "$cf" >/dev/null || { echo "clang-format não encontrado (apt-get install clang-format)" >&2; exit 2; }
if [ "${1:-}" = --fix ]; then
    git ls-files -z '*.cpp' '*.h' | xargs -0 "$cf" -i
    exit 0
fi
if [ $# -gt 0 ]; then
    files=("$@")
else
    mapfile -d '' files < <(git ls-files -z '*.cpp' '*.h')
fi
[ ${#files[@]} -eq 0 ] && exit 0
if ! "$cf" --dry-run --Werror "${files[@]}"; then
    echo "Formatação diferente de .clang-format; corrija com: bash scripts/check-format.sh --fix" >&2
    exit 1
fi
