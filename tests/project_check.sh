#!/usr/bin/env bash
# Rules for the project's own files that no compiler checks:
# - scripts and build files reach the shared data as ../shared, never by one machine's path;
# - German texts stand in the sources as plain UTF-8, so that a search for "Größe" finds them
#   (only the invisible byte-order mark may stay an escape);
# - the README and docs/*.md name only files that are there.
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
# The README and docs/ name files as they lie in the tree (a generated one by its template,
# "version.h" by "version.h.in"; a placeholder such as NAME is no file), so that a moved file
# shows here rather than in a newcomer's search.
folders='app|base|paths|system|storage|ui|tests|scripts|bench|fuzz|cmake|docs'
stale_names=$(grep -onE "\`($folders)/[A-Za-z0-9_./-]*\`" README.md docs/*.md | tr -d '`' |
  while IFS=: read -r file line name; do
    [ -e "$name" ] || [ -e "$name.in" ] || [[ "$name" =~ /[A-Z]+$ ]] || echo "$file:$line: $name"
  done)
if [ -n "$stale_names" ]; then
  echo "files named in the README or docs/ that are not there:"
  echo "$stale_names"
  status=1
fi
[ $status -eq 0 ] && echo "project files: 3 rules checked, no finding"
exit $status
