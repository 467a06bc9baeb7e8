#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors and runs every test, then
# builds everything again with AddressSanitizer and UndefinedBehaviorSanitizer and runs every
# test once more: the engine's and the windows'. The ci-asan test preset points LeakSanitizer at
# scripts/lsan-suppressions.txt (leaks inside system libraries only). Exits non-zero when
# anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs=$(nproc)
cmake --preset ci
cmake --build --preset ci -j "$jobs"
ctest --preset ci -j "$jobs"

cmake --preset ci-asan
cmake --build --preset ci-asan -j "$jobs"
ctest --preset ci-asan -j "$jobs"
