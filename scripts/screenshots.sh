#!/usr/bin/env bash
# Pictures of the suite from the current build, for the README:
#   docs/screenshots/<form>.png   every form, rendered without a display
#   docs/screenshots/velmora.png  the main window with its File menu open, under Xvfb
#   docs/screenshots/velmora-encode.png  the file dialog Ctrl+E shows, under Xvfb
# Usage: scripts/screenshots.sh [BUILD_DIR]   (default build/release, built first)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
out=$root/docs/screenshots
args=()
[ -f "$build/CMakeCache.txt" ] || args=(-DCMAKE_BUILD_TYPE=Release)
"$root/scripts/build.sh" "$build" "${args[@]}"
mkdir -p "$out"
work=$(mktemp -d)
xvfb_pid=
velmora_pid=
cleanup() {
  [ -n "$velmora_pid" ] && kill "$velmora_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The forms: one picture each (the rename form once, in its first mode).
"$build/tests/forms/form_gallery_pictures" "$work" >/dev/null
for png in "$work"/*.png; do
  case $(basename "$png") in
    *-[0-9].png) ;;
    *) cp "$png" "$out/" ;;
  esac
done

# The main window on a display of its own: Xvfb takes a number nobody uses,
# and never resets (a reset closes a connection that arrives meanwhile).
Xvfb -displayfd 3 -screen 0 640x400x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
display=:$(head -1 "$work/display")
export DISPLAY=$display VELMORA_ROOT=$work/root XDG_RUNTIME_DIR=$work/run
unset VELMORA_ANSWERS VELMORA_HEADLESS
mkdir -p "$VELMORA_ROOT" "$XDG_RUNTIME_DIR" "$work/settings" && chmod 700 "$XDG_RUNTIME_DIR"
printf '[Velmora]\n' >"$work/settings/velmora.ini"
for _ in $(seq 100); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done
"$build/main/velmora" "$work/settings/" >/dev/null 2>&1 &
velmora_pid=$!
for _ in $(seq 200); do xwininfo -name Velmora 2>/dev/null | grep -q IsViewable && break; sleep 0.1; done
xdotool mousemove 15 28 click 1
sleep 0.5
"$build/platform/win/x11/x_screenshot" "$out/velmora.png" 0 0 520 260
# The file dialog of File > Encode..., as Ctrl+E shows it.
xdotool key Escape key ctrl+e
dialog=
for _ in $(seq 100); do dialog=$(xdotool search --onlyvisible --name '^File to Encode' 2>/dev/null | head -1) && [ -n "$dialog" ] && break; sleep 0.1; done
if [ -n "$dialog" ]; then
  sleep 0.5
  "$build/platform/win/x11/x_screenshot" "$out/velmora-encode.png" "$dialog"
  xdotool key Escape
  sleep 0.3
fi
xdotool key alt+F4
wait "$velmora_pid" 2>/dev/null || true
velmora_pid=
ls -1 "$out"
