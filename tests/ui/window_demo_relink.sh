#!/usr/bin/env bash
# The demo tree's sessions below C:\Users\demo\Dokumente relinked once through the window and
# once by the command line, each in a copy of the tree: the same files (the window test that
# compares them, given the demo tree).
# Usage: window_demo_relink.sh WINDOW_TESTS_EXE SOURCE_DIR   (WINEPREFIX and DISPLAY set)
set -euo pipefail
tests="$1"
src="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
tree="$work/Demo Umzug"
python3 "$src/scripts/make-demo-tree" "$tree" >/dev/null
MZ_DEMO_TREE="Z:${tree//\//\\}" "$src/cmake/wine-exec" "$tests" --gtest_brief=1 \
  --gtest_filter=RelinkTabTest.RelinksTheSameFilesAsTheCommandLine
