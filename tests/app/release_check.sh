#!/usr/bin/env bash
# The download as a Windows user gets it. scripts/release, run in two clones of the commit at
# different paths, writes the same ZIP, and its SHA256SUMS matches. Unpacked into a fresh folder
# and run in a fresh Wine prefix: the ZIP holds exactly the two programs and the two texts (UTF-8
# with byte-order mark, CR LF), mappenzug-cli.exe states the version and lists the demo tree, and
# the window shows the same sessions, with the program's icon, and closes when asked.
# Usage: release_check.sh PROJECT_ROOT WINDOW_PROBE_EXE VERSION
set -euo pipefail
root="$1"
probe="$2"
version="$3"
. "$root/scripts/lib.sh"
SCRIPT="tests/app/release_check.sh"
tmp=$(mktemp -d)
cleanup() {
  WINEPREFIX="$tmp/prefix" wineserver -k 2>/dev/null || true
  stop_display  # only the virtual screen this check started itself
  rm -rf "$tmp"
}
trap cleanup EXIT

zip_name="Mappenzug-$version-win64.zip"
for place in first/mappenzug second/another/place; do
  step "clone into $place" git clone -q "$root" "$tmp/$place"
  quietly "scripts/release in $place" "$tmp/$place/scripts/release"
  (cd "$tmp/$place/dist" && sha256sum -c --quiet SHA256SUMS) ||
    fail "SHA256SUMS does not match the ZIP in $place"
done
cmp "$tmp/first/mappenzug/dist/$zip_name" "$tmp/second/another/place/dist/$zip_name" ||
  fail "two releases of one commit differ"
echo "two releases: $(cut -d' ' -f1 "$tmp/first/mappenzug/dist/SHA256SUMS")"

install="$tmp/Mappenzug"
step "unzip" unzip -q "$tmp/first/mappenzug/dist/$zip_name" -d "$install"
names=$(cd "$install" && ls | LC_ALL=C sort | tr '\n' ' ')
[ "$names" = "LIESMICH.txt LIZENZEN.txt Mappenzug.exe mappenzug-cli.exe " ] ||
  fail "the ZIP holds $names"
for text in LIESMICH.txt LIZENZEN.txt; do
  python3 - "$install/$text" <<'PY' || fail "$text is not UTF-8 with byte-order mark and CR LF"
import sys
data = open(sys.argv[1], "rb").read()
assert data.startswith(b"\xef\xbb\xbf") and b"\r\n" in data
assert data.count(b"\n") == data.count(b"\r\n")
data.decode("utf-8")
PY
done

# A fresh prefix, as on a computer that never ran the program.
export WINEPREFIX="$tmp/prefix"
mkdir -p "$WINEPREFIX"
start_display
quietly "starting the wineserver of the fresh prefix" wineserver -p
quietly "wineboot (the fresh prefix)" wineboot -u </dev/null
quietly "writing the demo tree" python3 "$root/scripts/make-demo-tree" "$tmp/demo"
export MAPPENZUG_APPDIR; MAPPENZUG_APPDIR="$(win "$tmp/demo/appdata/Claude")"
show_home_as demo "$tmp/demo/home"

cli="$install/mappenzug-cli.exe"
stated=$("$root/cmake/wine-exec" "$cli" --version | tr -d '\r')
[ "$stated" = "Mappenzug $version" ] || fail "--version printed: $stated"
"$root/cmake/wine-exec" "$cli" list --json >"$tmp/list.json" || fail "list failed"
sessions=$(python3 - "$tmp/list.json" <<'PY'
import json, sys
rows = json.load(open(sys.argv[1], encoding="utf-8"))
rows = rows["sessions"] if isinstance(rows, dict) else rows
assert any(r["title"] == "Steuererklärung 2024 vorbereiten" for r in rows), rows
print(len(rows))
PY
) || fail "list did not show the demo tree's sessions"
echo "$stated; list: $sessions sessions"

"$root/cmake/wine-exec" "$install/Mappenzug.exe" &
program=$!
# The window as the X display shows it: its title, and the icon Wine hands to the window
# manager (_NET_WM_ICON), which must be the program's own 32 px image, pixel for pixel.
caption="Mappenzug – Claude-Sitzungen exportieren und importieren"
window=""
for _ in $(seq 600); do
  window=$(xwininfo -root -tree 2>/dev/null |
    awk -v caption="\"$caption\"" 'index($0, caption) { print $1; exit }') || true
  [ -n "$window" ] && break
  kill -0 "$program" 2>/dev/null || fail "Mappenzug.exe ended before its window showed"
  sleep 0.1
done
[ -n "$window" ] || fail "the window did not show within a minute"
# Wine sets the property once the window is mapped, a moment after it is listed.
for _ in $(seq 100); do
  xprop -id "$window" -notype -f _NET_WM_ICON 32c '=$0+\n' _NET_WM_ICON >"$tmp/icon.txt" 2>&1 || true
  grep -q '^_NET_WM_ICON=' "$tmp/icon.txt" && break
  sleep 0.1
done
grep -q '^_NET_WM_ICON=' "$tmp/icon.txt" || fail "the window has no icon: $(cat "$tmp/icon.txt")"
python3 - "$root/app/icon/mappenzug.ico" "$tmp/icon.txt" <<'PY' ||
import struct, sys
ico = open(sys.argv[1], "rb").read()
count = struct.unpack_from("<H", ico, 4)[0]
expected = None
for i in range(count):
    width, height, _, _, _, bits, size, offset = struct.unpack_from("<BBBBHHII", ico, 6 + 16 * i)
    if width == 32 and bits == 32:
        # A 32-bit DIB: its header, then the rows bottom up, blue, green, red, alpha.
        header = struct.unpack_from("<I", ico, offset)[0]
        pixels = ico[offset + header: offset + header + 32 * 32 * 4]
        rows = [pixels[r * 128:(r + 1) * 128] for r in range(32)][::-1]
        expected = [b | g << 8 | r << 16 | a << 24
                    for row in rows for b, g, r, a in struct.iter_unpack("<BBBB", row)]
assert expected, "no 32 px image in the icon"
numbers = [int(n) & 0xFFFFFFFF for n in open(sys.argv[2]).read().split("=", 1)[1].split(",")]
shown = {}
while len(numbers) >= 2:
    width, height = numbers[0], numbers[1]
    shown[width] = numbers[2:2 + width * height]
    numbers = numbers[2 + width * height:]
assert shown.get(32) == expected, "sizes shown: %s" % sorted(shown)
PY
  fail "the window does not show the program's icon"
seen=$("$root/cmake/wine-exec" "$probe" | tr -d '\r') || {
  kill "$program" 2>/dev/null || true
  fail "the window did not show its sessions: $seen"
}
status=0
wait "$program" || status=$?
[ "$status" -eq 0 ] || fail "Mappenzug.exe ended with exit code $status when its window closed"
[ "$seen" = "rows: $sessions" ] || fail "the window showed: $seen"
echo "window: $sessions rows, the program's icon, closed"
