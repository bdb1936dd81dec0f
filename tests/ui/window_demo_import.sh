#!/usr/bin/env bash
# A package of every session of the demo tree, imported once through the window and once by the
# command line into the same second tree: the same files (the window test that compares them,
# given the demo package).
# Usage: window_demo_import.sh CLI_EXE WINDOW_TESTS_EXE SOURCE_DIR   (WINEPREFIX and DISPLAY set)
set -euo pipefail
cli="$1"
tests="$2"
src="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
tree="$work/Demo Übertragung"
python3 "$src/scripts/make-demo-tree" "$tree" >/dev/null
win_tree="Z:${tree//\//\\}"
package="$work/Demo-Paket.zip"
MAPPENZUG_APPDIR="$win_tree\\appdata\\Claude" MAPPENZUG_CONFIGDIR="$win_tree\\home\\.claude" \
  MAPPENZUG_HOME="$win_tree\\home" "$src/cmake/wine-exec" "$cli" export --all --archived \
  -o "Z:${package//\//\\}" >/dev/null
MZ_DEMO_PACKAGE="Z:${package//\//\\}" "$src/cmake/wine-exec" "$tests" --gtest_brief=1 \
  --gtest_filter=ImportTabTest.ImportsTheSameFilesAsTheCommandLine
