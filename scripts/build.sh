#!/usr/bin/env bash
# Configures and builds one configuration: build.sh [normal|asan|fuzz]
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:-normal}
jobs=${QM_JOBS:-$(nproc)}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
case "$kind" in
  normal) cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" ;;
  asan) cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQM_SANITIZE=ON "${launcher[@]}" ;;
  fuzz) cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_FUZZ=ON \
          -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" ;;
  *) echo "usage: build.sh [normal|asan|fuzz]" >&2; exit 2 ;;
esac
# New Q_OBJECT headers picked up by a re-globbing configure can leave a stale
# moc list behind; dropping the autogen stamps makes moc rescan (it is cheap).
dir=build; [ "$kind" = normal ] || dir=build-$kind
find "$dir" -path '*_autogen/timestamp' -delete 2>/dev/null || true
case "$kind" in
  normal) cmake --build build -j "$jobs" ;;
  asan) cmake --build build-asan -j "$jobs" ;;
  fuzz) cmake --build build-fuzz -j "$jobs" --target qm_fuzzers ;;
esac
