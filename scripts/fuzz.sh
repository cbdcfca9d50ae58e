#!/usr/bin/env bash
# Runs each fuzz target of build-fuzz for N seconds (default 20) from its seed
# corpus in fuzz/corpus/<target>/, and prints one line a target: its runs and
# coverage, or the end of its log when it failed. Inputs that crash, leak,
# go over their budget of CPU time or memory (fuzz/InputBudget.h) or hang are
# kept in build-fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
export QT_QPA_PLATFORM=offscreen
artifacts=build-fuzz/artifacts
mkdir -p "$artifacts"
# libFuzzer's -timeout counts wall time, which a busy machine stretches, so it
# is only a net for an input that waits forever: the budget judges the cost
# and stops a runaway input at its CPU seconds (9 s at most at -max_len).
hang_seconds=300
status=0
for target in build-fuzz/fuzz/fuzz_*; do
  [ -f "$target" ] && [ -x "$target" ] || continue
  name=$(basename "$target")
  work=$(mktemp -d)
  seeds=fuzz/corpus/${name#fuzz_}
  [ -d "$seeds" ] && cp -r "$seeds"/. "$work"/
  echo "== $name for ${seconds}s"
  if ! ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp "$target" -max_total_time="$seconds" -rss_limit_mb=2048 \
      -timeout=$hang_seconds -max_len=65536 -print_final_stats=0 -artifact_prefix="$artifacts/$name-" "$work" >"$work.log" 2>&1; then
    tail -n 60 "$work.log"
    status=1
  else
    # libFuzzer ends with "#<runs><TAB>DONE   cov: <edges> ft: <features> corp: ...".
    summary=$(awk -v name="$name" '/^#[0-9]+[ \t]+DONE/ {
      sub(/^#/, "", $1); printf "%s: %s runs, cov %s, ft %s\n", name, $1, $4, $6 }' "$work.log")
    if [ -n "$summary" ]; then echo "$summary"; else tail -n 2 "$work.log"; fi
  fi
  rm -rf "$work" "$work.log"
done
exit $status
