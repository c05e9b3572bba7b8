#!/usr/bin/env bash
# Builds everything with warnings as errors and runs the whole test suite, then builds the
# unit tests again with AddressSanitizer + UndefinedBehaviorSanitizer and runs them.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash tools/install-deps.sh test

# The layout of every C++ file is .clang-format's (tools/check-format.sh --fix mends it).
bash tools/check-format.sh

jobs=$(nproc)
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAPESTRA_WERROR=ON
cmake --build build-test -j "$jobs"
ctest --test-dir build-test --output-on-failure -j "$jobs"

# A short libFuzzer run of every parser of outside data (INI, BMP, any picture file, Exif,
# the request line a later start sends, HEIF and AVIF, JPEG XL, WebP, the monitors given to
# tapestra-compose, a kscreenlockerrc, sway's output list and the header of its messages, the
# time-of-day entries).
if [ "${TAPESTRA_SKIP_FUZZ:-0}" != 1 ] && command -v clang++ >/dev/null; then
  fuzzers="fuzz_ini_file fuzz_configuration fuzz_bmp_reader fuzz_load_picture fuzz_hands_data fuzz_exif
    fuzz_remote_request fuzz_heif_reader fuzz_jxl_reader fuzz_webp fuzz_monitor_spec
    fuzz_kconfig fuzz_sway_outputs fuzz_sway_ipc_header fuzz_time_groups"
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTAPESTRA_FUZZ=ON -DTAPESTRA_BUILD_BENCH=OFF
  # shellcheck disable=SC2086
  cmake --build build-fuzz -j "$jobs" --target $fuzzers
  for fuzzer in $fuzzers; do
    mkdir -p "build-fuzz/corpus/$fuzzer"
    LSAN_OPTIONS="suppressions=$top/tests/lsan.supp:print_suppressions=0" \
      "build-fuzz/tests/fuzz/$fuzzer" -max_total_time="${TAPESTRA_FUZZ_SECONDS:-15}" \
      -artifact_prefix="build-fuzz/" "build-fuzz/corpus/$fuzzer" 2>&1 | tail -n 1
  done
fi

# Windows: the parts without Qt cross-built with mingw-w64 and tested under Wine, the tools
# compared with the Linux ones of build-test (tools/windows/, README "Windows").
if [ "${TAPESTRA_SKIP_WINDOWS:-0}" != 1 ]; then
  bash tools/windows/build.sh && bash tools/windows/test.sh build-test
fi

if [ "${TAPESTRA_SKIP_SANITIZERS:-0}" != 1 ]; then
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAPESTRA_WERROR=ON \
    -DTAPESTRA_SANITIZE=ON -DTAPESTRA_BUILD_BENCH=OFF
  cmake --build build-asan -j "$jobs"
  # Qt and fontconfig keep caches until exit; leaks in our own code are still reported.
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export LSAN_OPTIONS="suppressions=$top/tests/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  ctest --test-dir build-asan --output-on-failure -j "$jobs" -LE process
fi
