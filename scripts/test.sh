#!/usr/bin/env bash
# The whole test run: installs what is missing, then builds and runs every
# test twice, once normally and once under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

scripts/build.sh build
(cd build && ctest --output-on-failure -j "$jobs")

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DTULM_SANITIZE=ON -DTULM_BENCH=OFF
(cd build-asan && ctest --output-on-failure -j "$jobs")

# A short run of every message-base fuzzer (clang's libFuzzer); a crash fails the run.
CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTULM_FUZZ=ON -DTULM_SANITIZE=ON \
  -DTULM_BENCH=OFF
cmake --build build-fuzz --target msgapi_fuzzers
for fuzzer in build-fuzz/platform/msgapi/fuzz/*_fuzz; do
  [ -x "$fuzzer" ] || continue
  name=$(basename "$fuzzer")
  corpus=(build-fuzz/corpus/"$name")
  mkdir -p "${corpus[0]}"
  [ -d platform/msgapi/fuzz/seeds/"$name" ] && corpus+=(platform/msgapi/fuzz/seeds/"$name")
  "$fuzzer" "${corpus[@]}" -max_total_time=15 -max_len=65536 2>"$fuzzer.log" || { cat "$fuzzer.log"; exit 1; }
done
