#!/usr/bin/env bash
# Lays out the suite's installation disk: install.inf (the template with the
# disk's space and the marker bytes put in), the installer beside it,
# and every file its File entries name, taken from the FILEs given. Programs
# and libraries (ELF files) are stamped with the script's Version; a name
# that ends in "_" is compressed with mscompress and installed under its
# expanded name; a ".pif" file is the start-up note the suite's links need.
# A shared library given that no File entry names is the installer's own:
# it lies on the disk uncompressed and is not installed.
# Every ELF file of the disk finds the libraries it needs beside itself
# (run path $ORIGIN), so neither the disk nor an installation needs the
# build tree; a library of the build that one of them needs and the disk
# does not carry (uncompressed, for the installer) fails the layout.
# The build target install_disk runs it.
# Usage: scripts/make-install-disk.sh OUT_DIR TEMPLATE INSTALLER VERSTAMP FILE...
set -euo pipefail
[ $# -ge 4 ] || { echo "usage: $0 OUT_DIR TEMPLATE INSTALLER VERSTAMP FILE..." >&2; exit 2; }
out=$1 template=$2 installer=$3 verstamp=$4
shift 4
command -v mscompress > /dev/null || { echo "mscompress is missing: run scripts/setup.sh" >&2; exit 1; }
command -v readelf > /dev/null || { echo "readelf is missing: run scripts/setup.sh" >&2; exit 1; }
cmake=${CMAKE:-cmake}
run_path_script=$(cd "$(dirname "$0")" && pwd)/set-origin-run-path.cmake

declare -A source_of
declare -A library_dirs
for file in "$@"; do
  source_of[$(basename "$file")]=$file
  case "$file" in
    *.so) library_dirs[$(dirname "$file")]=1 ;;
  esac
done
version=$(sed -n 's/^Version=\([0-9.]*\)\r\?$/\1/p' "$template" | head -n 1)
[ -n "$version" ] || { echo "$template names no Version" >&2; exit 1; }

# A fresh disk, laid out aside and moved into place whole.
parent=$(dirname "$out")
mkdir -p "$parent"
work=$(mktemp -d "$parent/.disk-XXXXXX")
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT

is_elf() { [ "$(head -c 4 "$1" | od -An -c | tr -d ' ')" = "177ELF" ]; }
needed_libraries() { readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p'; }

declare -A on_disk    # plain name -> "plain" or "compressed"
declare -A needs      # ELF file of the disk -> the libraries it needs
declare -A installers # the installer and its own libraries
declare -A found_beside # ELF files whose run path is now $ORIGIN
# Copies a file onto the disk under its plain name; an ELF file gets the run
# path $ORIGIN (when it has one to replace) and its needs are noted.
place() {
  local from=$1 plain=$2
  cp "$from" "$work/$plain"
  if is_elf "$work/$plain"; then
    needs[$plain]=$(needed_libraries "$work/$plain" | tr '\n' ' ')
    if readelf -d "$work/$plain" | grep -qE '\((RUNPATH|RPATH)\)'; then
      "$cmake" -DFILE="$work/$plain" -P "$run_path_script" > /dev/null
      found_beside[$plain]=1
    fi
  fi
}

space=0
declare -A listed
while IFS= read -r entry; do
  name=${entry%%[ ,]*}
  plain=${name%_}
  listed[$plain]=1
  if [ "${plain##*.}" = "pif" ]; then
    printf 'Runs %s from the suite home.\r\n' "${plain%.pif}" > "$work/$plain"
  else
    from=${source_of[$plain]:-}
    [ -n "$from" ] && [ -f "$from" ] || { echo "no file given for $name" >&2; exit 1; }
    place "$from" "$plain"
    if is_elf "$work/$plain"; then
      case "$plain" in
        *.so) type=dll ;;
        *) type=app ;;
      esac
      "$verstamp" --type "$type" "$version" "$work/$plain" > /dev/null
    fi
  fi
  space=$((space + $(stat -c %s "$work/$plain")))
  on_disk[$plain]=plain
  if [ "$name" != "$plain" ]; then
    mscompress "$work/$plain"
    rm "$work/$plain"
    on_disk[$plain]=compressed
  fi
done < <(sed -n 's/^File[0-9]*=\(.*\)\r\?$/\1/p' "$template")

place "$installer" install
installers[install]=1
for file in "$@"; do
  plain=$(basename "$file")
  case "$plain" in
    *.so) ;;
    *) continue ;;
  esac
  [ -n "${listed[$plain]:-}" ] && continue
  place "$file" "$plain"
  installers[$plain]=1
done

# Every library of the build that an installed file needs is installed
# too, and one the installer or its libraries need lies on the disk
# uncompressed.
for file in "${!needs[@]}"; do
  for library in ${needs[$file]}; do
    built=""
    for dir in "${!library_dirs[@]}"; do
      [ -e "$dir/$library" ] && built=1
    done
    [ -n "$built" ] || continue
    state=${on_disk[$library]:-}
    if [ -n "${installers[$file]:-}" ]; then
      [ "$state" = plain ] || [ -n "${installers[$library]:-}" ] || {
        echo "$library, which the installer's $file needs, is not on the disk uncompressed" >&2
        exit 1
      }
    elif [ -z "$state" ]; then
      echo "$library, which $file needs, is not installed from the disk" >&2
      exit 1
    fi
    [ -n "${found_beside[$file]:-}" ] || { echo "$file needs $library but has no run path to find it by" >&2; exit 1; }
  done
done

sed -e "s/@SPACE@/$space/" -e 's/@DESTDIR@/\xFC/g' -e 's/@KEEP@/\xB5/g' -e 's/@FLAG@/\xF7/g' \
  -e 's/@DIRECTORY@/\xB0/g' -e 's/$/\r/' "$template" > "$work/install.inf"
rm -rf "$out"
mv "$work" "$out"
trap - EXIT
echo "installation disk of Velmora $version in $out"
