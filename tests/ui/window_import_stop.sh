#!/usr/bin/env bash
# An import stopped with "Abbrechen" in the window, checked with the crash test's checker: every
# file is as it was before or as the whole import leaves it, every original already replaced is
# in the backup folder, and the same import run again ends in the whole import's state.
# Usage: window_import_stop.sh CLI_EXE WINDOW_TESTS_EXE SOURCE_DIR   (WINEPREFIX and DISPLAY set)
set -euo pipefail
cli="$1"
tests="$2"
src="$3"
check="$src/scripts/crashtest-check"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
win() { local p="$1"; echo "Z:${p//\//\\}"; }
# on_tree ROOT COMMAND...: the command with the program pointed at the tree below ROOT.
on_tree() {
  local root="$1"
  shift
  MAPPENZUG_APPDIR="$(win "$root/appdata/Claude")" MAPPENZUG_CONFIGDIR="$(win "$root/home/.claude")" \
    MAPPENZUG_HOME="$(win "$root/home")" "$@"
}

python3 "$src/scripts/make-demo-tree" "$work/src" --sessions 300 >/dev/null
package="$work/paket.zip"
on_tree "$work/src" "$src/cmake/wine-exec" "$cli" export --all --archived -o "$(win "$package")" \
  >/dev/null 2>&1
python3 - "$package" >"$work/ids" <<'PY'
import json, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    print("\n".join(s["sessionId"] for s in json.loads(z.read("manifest.json"))["sessions"]))
PY
account="6f1d2c3b-8a4e-4f5a-9b1c-2d3e4f5a6b7c/0f3c9a71-55e2-4c1b-9d0e-7b2f6a8c1d44"
python3 "$src/scripts/make-demo-tree" "$work/before" --sessions 100 >/dev/null
python3 "$check" prepare "$work/before" "$work/before/appdata/Claude/claude-code-sessions/$account" \
  "$work/ids"

# The whole import, with the rule the window proposes, into the very folder the window later
# imports into, since the rewritten paths name it.
target="$work/target"
args=(import "$(win "$package")" --account "$account" --overwrite --ignore-running)
while read -r id; do args+=(--id "$id"); done <"$work/ids"
cp -a "$work/before" "$target"
on_tree "$target" "$src/cmake/wine-exec" "$cli" "${args[@]}" >/dev/null 2>&1
mv "$target" "$work/reference"

cp -a "$work/before" "$target"
MZ_STOP_PACKAGE="$(win "$package")" MZ_STOP_TREE="$(win "$target")" MZ_STOP_ACCOUNT="$account" \
  "$src/cmake/wine-exec" "$tests" --gtest_brief=1 --gtest_filter=JobTest.StoppedImportSaysHowFarItCame
python3 "$check" killed "$work/before" "$work/reference" "$target"
on_tree "$target" "$src/cmake/wine-exec" "$cli" "${args[@]}" >/dev/null 2>&1
python3 "$check" final "$work/before" "$work/reference" "$target"
echo "the stopped import left whole sessions and its backups; run again, it completed"
