#!/usr/bin/env bash
# Configures (once) and builds one configuration: build.sh [normal|asan|fuzz] [target...]
# Without targets it builds everything of the configuration.
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:-normal}
[ $# -gt 0 ] && shift
targets=("$@")
jobs=${QM_JOBS:-$(nproc)}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
case "$kind" in
  normal) dir=build; options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_WERROR=ON) ;;
  asan) dir=build-asan; options=(-DCMAKE_BUILD_TYPE=Debug -DQM_SANITIZE=ON -DQM_WERROR=ON) ;;
  fuzz) dir=build-fuzz; options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_FUZZ=ON -DQM_WERROR=ON
          -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
        ((${#targets[@]})) || targets=(qm_fuzzers) ;;
  *) echo "usage: build.sh [normal|asan|fuzz] [target...]" >&2; exit 2 ;;
esac
# A configured folder is configured again by the build itself whenever a
# CMakeLists.txt or a globbed folder changes.
[ -f "$dir/build.ninja" ] || cmake -S . -B "$dir" -G Ninja "${options[@]}" "${launcher[@]}"
# New Q_OBJECT headers picked up by a re-globbing configure can leave a stale
# moc list behind: autogen stamps older than the build files make moc rescan
# (it is cheap). The build may write the build files again itself; then it
# runs once more with the stamps it left behind dropped.
drop_stale_moc_stamps() {
  find "$dir" -path '*_autogen/timestamp' ! -newer "$dir/build.ninja" -delete 2>/dev/null || true
}
target_args=()
((${#targets[@]})) && target_args=(--target "${targets[@]}")
drop_stale_moc_stamps
started=$dir/CMakeFiles/qm_build_started
touch "$started"
status=0
cmake --build "$dir" -j "$jobs" "${target_args[@]}" || status=$?
if [ "$dir/build.ninja" -nt "$started" ]; then
  echo "build.sh: the build files were written again; building once more with moc rescanning" >&2
  drop_stale_moc_stamps
  status=0
  cmake --build "$dir" -j "$jobs" "${target_args[@]}" || status=$?
fi
exit $status
