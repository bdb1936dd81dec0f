#!/usr/bin/env bash
# Every C++ source of the project is laid out as .clang-format says: a change that would be
# reformatted fails here, so that a later formatting never mixes with a change of meaning.
#   tests/format_check.sh PROJECT_ROOT
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: format_check.sh PROJECT_ROOT" >&2; exit 2; }
cd "$1"
mapfile -t sources < <(git ls-files '*.cpp' '*.h')
[ ${#sources[@]} -gt 0 ] || { echo "format_check: no sources found in $1" >&2; exit 1; }
if ! clang-format --dry-run --Werror "${sources[@]}" 2>/tmp/format_check.$$; then
  grep -o '^[^:]*:[0-9]*' /tmp/format_check.$$ | sort -u | head -20 >&2
  rm -f /tmp/format_check.$$
  echo "format_check: these places are not laid out as .clang-format says (clang-format -i FILE)" >&2
  exit 1
fi
rm -f /tmp/format_check.$$
echo "format check: ${#sources[@]} files as .clang-format says"
