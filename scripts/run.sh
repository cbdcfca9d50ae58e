#!/usr/bin/env bash
# Sets up, builds and starts QuartzMint: set-up and configuration only when
# not done yet, and only the program, its plug-in and the program folder's
# data are built.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh normal quartzmint standard
exec build/bin/quartzmint
