#!/usr/bin/env bash
# The committed icon, app/icon/mappenzug.ico, is what scripts/make-icon makes from the committed
# drawings, so that nobody changes a drawing and forgets the icon, or edits the icon by hand:
# - two runs of the script write the same bytes (nothing of the time or the machine gets in);
# - the committed icon has those bytes;
# - it holds exactly 16, 20, 24, 32, 40, 48, 64 and 256 px, each with 32 bits (alpha), the
#   256 px image as PNG with nothing but its pixels (no time, no text), the others as bitmaps:
#   Windows reads only bitmaps below 256 px on older versions, and a PNG of 256 px keeps the
#   file small.
# Usage: icon_check.sh SOURCE_DIR
set -euo pipefail
source_dir="${1:?usage: icon_check.sh SOURCE_DIR}"
icon="$source_dir/app/icon/mappenzug.ico"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
problems=0
problem() {
  echo "FEHLER: $*" >&2
  problems=$((problems + 1))
}

for run in first second; do
  "$source_dir/scripts/make-icon" "$work/$run.ico" ||
    { echo "FEHLER: scripts/make-icon failed" >&2; exit 1; }
done
cmp -s "$work/first.ico" "$work/second.ico" ||
  problem "two runs of scripts/make-icon wrote different bytes"
cmp -s "$work/first.ico" "$icon" ||
  problem "app/icon/mappenzug.ico is not what scripts/make-icon makes of the drawings" \
    "(run scripts/make-icon and commit the icon)"

expected="" index=0
for size in 16 20 24 32 40 48 64 256; do
  index=$((index + 1))
  expected+="--icon --index=$index --width=$size --height=$size --bit-depth=32 --palette-size=0"
  expected+=$'\n'
done
listing="$(icotool -l "$icon")"$'\n' || problem "icotool -l cannot read the icon"
if [ "$listing" != "$expected" ]; then
  problem "the icon's images are not the 8 expected; icotool -l lists:"
  printf '%s' "$listing" >&2
fi

# number FILE OFFSET BYTES [ENDIAN]: an unsigned number of 1, 2 or 4 bytes in FILE, little-endian
# as in the icon's directory and bitmaps unless ENDIAN is big (as in PNG).
number() { od -An -tu"$3" --endian="${4:-little}" -j "$2" -N "$3" "$1" | tr -d ' '; }
# hex FILE OFFSET BYTES: the bytes, in hexadecimal without spaces.
hex() { od -An -tx1 -j "$2" -N "$3" "$1" | tr -d ' \n'; }

# The directory: 6 bytes, then 16 per image (width, where 0 means 256, and the data's offset).
count=$(number "$icon" 4 2)
[ "$count" = 8 ] || problem "the icon's directory names $count images, not 8"
for ((i = 0; i < count; i++)); do
  entry=$((6 + 16 * i))
  width=$(number "$icon" "$entry" 1)
  [ "$width" = 0 ] && width=256
  offset=$(number "$icon" $((entry + 12)) 4)
  if [ "$width" = 256 ]; then
    [ "$(hex "$icon" "$offset" 8)" = 89504e470d0a1a0a ] ||
      { problem "the 256 px image is no PNG"; continue; }
    # Its chunks, each: length, type, data, checksum.
    chunks="" at=$((offset + 8)) end=$(stat -c %s "$icon")
    while :; do
      [ $((at + 12)) -le "$end" ] || { chunks+="(cut short)"; break; }
      length=$(number "$icon" "$at" 4 big)
      type=$(od -An -c -j $((at + 4)) -N 4 "$icon" | tr -d ' ')
      chunks+="$type "
      at=$((at + 12 + length))
      [ "$type" = IEND ] || [ ${#chunks} -gt 200 ] && break
    done
    [[ "$chunks" =~ ^IHDR\ (IDAT\ )+IEND\ $ ]] ||
      problem "the 256 px PNG holds more than its pixels: $chunks"
  else
    # A bitmap starts with its 40-byte header; 32 bits per pixel are at byte 14.
    header=$(number "$icon" "$offset" 4)
    bits=$(number "$icon" $((offset + 14)) 2)
    [ "$header" = 40 ] && [ "$bits" = 32 ] ||
      problem "the $width px image is no 32-bit bitmap (header $header, $bits bits)"
  fi
done

[ "$problems" -eq 0 ] &&
  echo "icon: made the same twice, as committed, 8 sizes with alpha, 256 px as a bare PNG"
exit $((problems > 0))
