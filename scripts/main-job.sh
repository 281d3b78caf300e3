#!/usr/bin/env bash
# Installs what is missing, builds the suite and runs its main job: a file
# (FILE, or a sample) encoded and decoded back through the main program on
# the settings in main/demo. Usage: scripts/main-job.sh [FILE]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF
if [ -x "$root/build/release/main/velmora" ]; then
  exec "$root/scripts/run-velmora-demo.sh" "$root/build/release" "$@"
fi
echo "built in $root/build/release; the main program is not part of this build yet"
