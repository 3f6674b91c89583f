#!/usr/bin/env bash
# Installs what is missing, builds and runs every test twice: on a plain build and on an
# AddressSanitizer + UndefinedBehaviorSanitizer build. Fails if either fails.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
jobs=$(nproc)
status=0

run_suite() {
    local dir=$1; shift
    echo "=== $dir: configure and build"
    cmake -S . -B "$dir" "$@" >/dev/null
    cmake --build "$dir" -j"$jobs"
    echo "=== $dir: ctest"
    ctest --test-dir "$dir" --output-on-failure -j"$jobs" --timeout 300 || status=1
}

run_suite build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
run_suite build/sanitize -DCMAKE_BUILD_TYPE=Debug -DQUILLBERY_SANITIZE=ON -DQUILLBERY_BENCH=OFF
exit $status
