#!/usr/bin/env bash
# Builds everything and runs every test through CTest: the normal build (with the benchmarks in
# quick mode) and its Debian package, the same tests built with AddressSanitizer and
# UndefinedBehaviorSanitizer, the tests that run threads built with ThreadSanitizer, and the fuzz
# targets on their corpora for about ten minutes in all. The whole script is meant to stay under an
# hour on a two-core machine.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

cmake -S . -B build -DSEGVANE_WERROR=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"
# The Debian package of that build: installed, its programs run from /usr/bin, removed.
tools/package-check.sh

cmake -S . -B build-sanitize -DSEGVANE_WERROR=ON -DSEGVANE_SANITIZE=ON -DSEGVANE_BENCHMARKS=OFF
cmake --build build-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
LSAN_OPTIONS=suppressions="$PWD/tools/lsan.supp" \
    ctest --test-dir build-sanitize --output-on-failure -j "$jobs"

# Only the test programs that run threads: the loader's read-ahead, the window's background load
# and the network layer. Qt itself is not built with ThreadSanitizer; tools/tsan.supp names the
# parts of it whose synchronisation the sanitizer cannot see.
cmake -S . -B build-tsan -DSEGVANE_WERROR=ON -DSEGVANE_TSAN=ON -DSEGVANE_BENCHMARKS=OFF
cmake --build build-tsan -j "$jobs" --target thread_tests
TSAN_OPTIONS=suppressions="$PWD/tools/tsan.supp":second_deadlock_stack=1 \
    ctest --test-dir build-tsan --output-on-failure -j "$jobs" -L threads

cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DSEGVANE_FUZZ=ON -DSEGVANE_WERROR=ON
cmake --build build-fuzz -j "$jobs"
ctest --test-dir build-fuzz --output-on-failure -L fuzz
