#!/usr/bin/env bash
# Sets up, builds and starts QuartzMint.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh normal
exec build/bin/quartzmint
