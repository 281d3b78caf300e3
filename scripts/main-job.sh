#!/usr/bin/env bash
# Installs what is missing, builds the suite and runs its main job: a file
# (FILE, or a sample) encoded and decoded back through the main program on
# the settings in main/demo. Usage: scripts/main-job.sh [FILE]
# VELMORA_BUILD_DIR names another build directory (default build/release).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VELMORA_BUILD_DIR:-$root/build/release}
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF
if [ ! -x "$build/main/velmora" ]; then
  echo "the build in $build made no main/velmora" >&2
  exit 1
fi
exec "$root/scripts/run-velmora-demo.sh" "$build" "$@"
