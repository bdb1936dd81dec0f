#!/usr/bin/env bash
# Rules for the project's own files that no compiler checks:
# - scripts and build files reach the shared data as ../shared, never by one machine's path;
# - German texts stand in the sources as plain UTF-8, so that a search for "Größe" finds them
#   (only the invisible byte-order mark may stay an escape).
set -uo pipefail
root="${1:?usage: project_check.sh PROJECT_ROOT}"
cd "$root" || exit 1
status=0

machine_paths=$(grep -rnE '(^|[[:space:]"=:(])/work/' scripts cmake .ci CMakeLists.txt \
  --include='*' 2>/dev/null; grep -rnE '(^|[[:space:]"=:(])/work/' --include=CMakeLists.txt \
  --include='*.sh' --include='*.py' --include='*.cmake' tests base paths storage ui app system fuzz bench)
if [ -n "$machine_paths" ]; then
  echo "absolute paths of one machine (use ../shared relative to the project):"
  echo "$machine_paths"
  status=1
fi

escaped_texts=$(grep -rnE '\\x[C-Fc-f][0-9A-Fa-f]\\x[89ABab][0-9A-Fa-f]' --include='*.cpp' --include='*.h' \
  base paths storage ui app system | grep -vE '\\xEF\\xBB\\xBF')
if [ -n "$escaped_texts" ]; then
  echo "texts written as hex escapes instead of plain UTF-8:"
  echo "$escaped_texts"
  status=1
fi
[ $status -eq 0 ] && echo "project files: 2 rules checked, no finding"
exit $status
