#!/usr/bin/env bash
# The main job: velmora encodes a file (the second argument, or a sample)
# as UUencode and decodes the result back, on the settings in main/demo,
# in a fresh desktop of its own. Usage: scripts/run-velmora-demo.sh BUILD_DIR [FILE]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
velmora="$build/main/velmora"
[ -x "$velmora" ] || { echo "no $velmora: build first" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-demo-XXXXXX")
mkdir -p "$work/c" "$work/settings" "$work/encoded" "$work/decoded" "$work/run"
chmod 700 "$work/run"
# A desktop of its own: its own drive C: and its own hand-over socket.
export VELMORA_ROOT="$work/c"
export XDG_RUNTIME_DIR="$work/run"
unset DISPLAY VelmoraINI

if [ $# -ge 2 ]; then
  input=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
  [ -f "$input" ] || { echo "no file $2" >&2; exit 1; }
else
  input="$work/sample.bin"
  head -c 200000 /dev/urandom > "$input"
fi

# Directories as the suite writes them: the DOS path of each, with a backslash.
dos_dir() { printf 'Z:%s\\' "$(printf '%s' "$1" | tr '/' '\\')"; }
sed -e "s|@ENCODED@|$(dos_dir "$work/encoded" | sed 's/\\/\\\\/g')|" \
    -e "s|@DECODED@|$(dos_dir "$work/decoded" | sed 's/\\/\\\\/g')|" \
    "$root/main/demo/velmora.ini" > "$work/settings/velmora.ini"

echo "encoding $input"
"$velmora" "$work/settings/" "$input"
encoded=$(find "$work/encoded" -maxdepth 1 -type f -iname '*.uue' | head -n 1)
[ -n "$encoded" ] || { echo "velmora wrote no encoded file into $work/encoded" >&2; exit 1; }
echo "encoded into $encoded"

echo "decoding $encoded"
"$velmora" "$work/settings/" "$encoded"
decoded="$work/decoded/$(basename "$input" | tr 'A-Z' 'a-z')"
[ -f "$decoded" ] || decoded=$(find "$work/decoded" -maxdepth 1 -type f | head -n 1)
[ -n "$decoded" ] && [ -f "$decoded" ] || { echo "velmora wrote no decoded file into $work/decoded" >&2; exit 1; }
echo "decoded into $decoded"

if cmp -s "$input" "$decoded"; then
  echo "the decoded file equals the original ($(wc -c < "$input") bytes)"
else
  echo "the decoded file differs from the original" >&2
  exit 1
fi
for report in "$work"/encoded/*.rpt "$work"/decoded/*.rpt; do
  if [ -f "$report" ]; then echo "report: $report"; fi
done
echo "settings: $work/settings/velmora.ini; the program's home (drive C:): $work/c"
