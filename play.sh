#!/usr/bin/env bash
# Installs what is missing, builds the game (Release) and starts it in a window.
# Any options are handed to the game (see README.md).
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DQUILLBERY_TESTS=OFF -DQUILLBERY_BENCH=OFF >/dev/null
cmake --build build/release -j"$(nproc)" --target quillbery
exec build/release/quillbery "$@"
