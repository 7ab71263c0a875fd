#!/bin/sh
# Installs what Tollivar needs, builds it with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-test/ and runs every test; then builds the
# phone-protocol fuzzer with clang in build-fuzz/ and gives it a short run.
set -eu
cd "$(dirname "$0")"
sh scripts/install-deps.sh
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DTOLLIVAR_SANITIZE=ON
cmake --build build-test -j"$(nproc)"
(cd build-test && ctest --output-on-failure -j"$(nproc)" "$@")
cmake -S tests/fuzz -B build-fuzz -DCMAKE_CXX_COMPILER=clang++
cmake --build build-fuzz -j"$(nproc)"
ctest --test-dir build-fuzz --output-on-failure
