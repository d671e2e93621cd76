#!/usr/bin/env bash
# Builds the statement import fuzz targets with clang's libFuzzer (address and
# undefined-behaviour sanitizers) and runs each one for SECONDS, one after the
# other. Kept out of the CMake build so that the normal build needs no clang.
#
# Usage: bash scripts/fuzz-statement.sh [SECONDS per target, default 60] [TARGET ...]
# Targets: fuzz_statement (raw bytes), fuzz_statement_formats (first byte picks
# the start of an OFX or CSV file). The corpus grows in build/fuzz/corpus-TARGET;
# crashes are written to build/fuzz/ as crash-*, leak-*, timeout-*.
# Needs clang-14 and libclang-rt-14-dev (apt-get install clang-14 libclang-rt-14-dev).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(fuzz_statement fuzz_statement_formats)

cxx="${CXX_FUZZ:-clang++-14}"
command -v "$cxx" >/dev/null || cxx=clang++
out=build/fuzz
mkdir -p "$out"

flags=(-std=c++20 -g -O1 -fPIC -fno-omit-frame-pointer
       -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
       -DQT_NO_KEYWORDS -DQT_USE_QSTRINGBUILDER -I.)
read -r -a qt <<<"$(pkg-config --cflags --libs Qt6Core)"
sources=(statement/statementfields.cpp statement/statementdecoder.cpp statement/ofxsgmlreader.cpp
         statement/ofxxmlreader.cpp statement/csvstatementreader.cpp statement/statementimport.cpp)

for target in "${targets[@]}"; do
    defs=()
    [ "$target" = fuzz_statement_formats ] && defs=(-DFUZZ_WITH_PREFIXES)
    echo "== building $target"
    "$cxx" "${flags[@]}" "${defs[@]}" "${sources[@]}" tests/statement/fuzz/fuzz_statement.cpp "${qt[@]}" \
        -o "$out/$target"
done

status=0
for target in "${targets[@]}"; do
    corpus="$out/corpus-$target"
    mkdir -p "$corpus"
    echo "== running $target for ${seconds}s"
    "$out/$target" -max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$out/" "$corpus" tests/statement/fuzz/corpus || status=1
done
exit $status
