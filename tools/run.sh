#!/usr/bin/env bash
# Builds the program and starts it on the bundled sample batch (or on the file given).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build -DSEGVANE_BENCHMARKS=OFF
cmake --build build -j "$(nproc)" --target segvane
exec build/src/app/segvane "${1:-examples/adt-oru-batch.hl7}"
