#!/usr/bin/env bash
# Sets up, builds and runs every test: the normal build, a Release build of
# the program and its plug-in, the sanitizer build (ASan + UBSan) and a few
# seconds of each fuzz target.
# QM_QUICK=1 runs only the normal build's tests.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
export QT_QPA_PLATFORM=offscreen
jobs=${QM_JOBS:-$(nproc)}

scripts/build.sh normal
ctest --test-dir build --output-on-failure -j "$jobs"

if [ "${QM_QUICK:-0}" != 1 ]; then
  # What a user builds, the program and its plug-in in Release with warnings
  # as errors: -O3 warns where the builds here do not.
  release=$(mktemp -d)
  trap 'rm -rf "$release"' EXIT
  cmake -S . -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQM_TESTS=OFF -DQM_WERROR=ON
  cmake --build "$release" -j "$jobs" --target quartzmint standard
  rm -rf "$release"
  trap - EXIT

  scripts/build.sh asan
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --output-on-failure -j "$jobs"

  scripts/build.sh fuzz
  scripts/fuzz.sh "${QM_FUZZ_SECONDS:-20}"
fi
