#!/usr/bin/env bash
# A package exported from the demo tree by mappenzug-cli under Wine, checked on the Linux side
# with real ZIP tools (unzip, 7-Zip, zipinfo, Python's zipfile) and against a manifest that
# Python builds on its own from the demo tree.
# Usage: export_interop.sh CLI_EXE SOURCE_DIR   (WINEPREFIX set by ctest)
set -euo pipefail
cli="$1"
src="$2"
for tool in unzip 7z zipinfo python3 wine; do
  command -v "$tool" >/dev/null || { echo "missing tool: $tool" >&2; exit 1; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# A blank and umlauts in every path, as in a German user's profile.
tree="$work/Demo Übertragung"
python3 "$src/scripts/make-demo-tree" "$tree"
win_tree="Z:${tree//\//\\}"
export MAPPENZUG_APPDIR="$win_tree\\appdata\\Claude"
export MAPPENZUG_CONFIGDIR="$win_tree\\home\\.claude"
export MAPPENZUG_HOME="$win_tree\\home"
package="$work/Pakete/März.zip"
mkdir -p "$work/Pakete"

wine_cli() { "$src/cmake/wine-exec" "$cli" "$@"; }

wine_cli list --json --archived >"$work/list.json"
wine_cli export --all --archived -o "Z:${package//\//\\}" >"$work/out.txt" 2>"$work/err.txt"
echo "--- mappenzug-cli export: stdout"; cat "$work/out.txt"
echo "--- stderr"; cat "$work/err.txt"
[ ! -e "$package.mz-tmp" ] || { echo "temporary file left behind" >&2; exit 1; }

echo "--- unzip -t"
unzip -t "$package"
echo "--- 7z t"
7z t "$package" | tail -n 8
echo "--- zipinfo -v, Python's zipfile, manifest"
zipinfo -v "$package" >"$work/zipinfo.txt"
python3 "$src/tests/app/export_interop_check.py" "$package" "$tree" "$work/list.json" \
  "$work/zipinfo.txt" "$work/out.txt" "$work/err.txt"
