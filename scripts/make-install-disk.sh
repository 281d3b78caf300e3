#!/usr/bin/env bash
# Lays out the suite's installation disk: install.inf (the template with the
# disk's space and the marker bytes put in), the installer beside it,
# and every file its File entries name, taken from the FILEs given. Programs
# and libraries (ELF files) are stamped with the script's Version; a name
# that ends in "_" is compressed with mscompress and installed under its
# expanded name; a ".pif" file is the start-up note the suite's links need.
# The build target install_disk runs it.
# Usage: scripts/make-install-disk.sh OUT_DIR TEMPLATE INSTALLER VERSTAMP FILE...
set -euo pipefail
[ $# -ge 4 ] || { echo "usage: $0 OUT_DIR TEMPLATE INSTALLER VERSTAMP FILE..." >&2; exit 2; }
out=$1 template=$2 installer=$3 verstamp=$4
shift 4
command -v mscompress > /dev/null || { echo "mscompress is missing: run scripts/setup.sh" >&2; exit 1; }

declare -A source_of
for file in "$@"; do
  source_of[$(basename "$file")]=$file
done
version=$(sed -n 's/^Version=\([0-9.]*\)\r\?$/\1/p' "$template" | head -n 1)
[ -n "$version" ] || { echo "$template names no Version" >&2; exit 1; }

# A fresh disk, laid out aside and moved into place whole.
parent=$(dirname "$out")
mkdir -p "$parent"
work=$(mktemp -d "$parent/.disk-XXXXXX")
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT

space=0
while IFS= read -r entry; do
  name=${entry%%[ ,]*}
  plain=${name%_}
  if [ "${plain##*.}" = "pif" ]; then
    printf 'Runs %s from the suite home.\r\n' "${plain%.pif}" > "$work/$plain"
  else
    from=${source_of[$plain]:-}
    [ -n "$from" ] && [ -f "$from" ] || { echo "no file given for $name" >&2; exit 1; }
    cp "$from" "$work/$plain"
    if [ "$(head -c 4 "$work/$plain" | od -An -c | tr -d ' ')" = "177ELF" ]; then
      case "$plain" in
        *.so) type=dll ;;
        *) type=app ;;
      esac
      "$verstamp" --type "$type" "$version" "$work/$plain" > /dev/null
    fi
  fi
  space=$((space + $(stat -c %s "$work/$plain")))
  if [ "$name" != "$plain" ]; then
    mscompress "$work/$plain"
    rm "$work/$plain"
  fi
done < <(sed -n 's/^File[0-9]*=\(.*\)\r\?$/\1/p' "$template")

sed -e "s/@SPACE@/$space/" -e 's/@DESTDIR@/\xFC/g' -e 's/@KEEP@/\xB5/g' -e 's/@FLAG@/\xF7/g' \
  -e 's/@DIRECTORY@/\xB0/g' -e 's/$/\r/' "$template" > "$work/install.inf"
cp "$installer" "$work/install"
rm -rf "$out"
mv "$work" "$out"
trap - EXIT
echo "installation disk of Velmora $version in $out"
