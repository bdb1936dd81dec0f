#!/usr/bin/env bash
# The scripts, run in a copy of the checkout: wrong usage (an unknown word, a count that is none,
# a word too many) ends a script with exit code 2 and the usage line on standard error, before it
# does anything.
# Usage: scripts_check.sh SOURCE_DIR
set -euo pipefail
source_dir="${1:?usage: scripts_check.sh SOURCE_DIR}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
problems=0
problem() {
  echo "FEHLER: $*" >&2
  problems=$((problems + 1))
}

copy="$work/Mappenzug Kopie"
mkdir -p "$copy"
for entry in "$source_dir"/*; do
  [ "${entry##*/}" = build ] || cp -r "$entry" "$copy/"
done
cd "$copy"

# run LOG COMMAND...: the command's exit code; its output (both streams) in LOG.
run() {
  local log="$1" status=0
  shift
  "$@" >"$log" 2>&1 || status=$?
  return "$status"
}

# Wrong usage: EXPECTED (on standard error) | COMMAND (run in the copy, with env).
while IFS='|' read -r expected command; do
  read -ra words <<<"$command"
  status=0
  run "$work/usage.log" env "${words[@]}" || status=$?
  last=$(tail -n 1 "$work/usage.log")
  if [ "$status" -ne 2 ] || ! grep -qF "$expected" "$work/usage.log" || [[ "$last" != usage:* ]]
  then
    problem "$command: exit code $status (2 expected), output:"
    cat "$work/usage.log" >&2
  fi
done <<'ROWS'
unknown tree: windoof|scripts/build windoof
unknown tree: mappenzug-cli|scripts/build mappenzug-cli
no benchmark named|scripts/bench
unknown benchmark: katalog|scripts/bench katalog
unknown benchmark: ../lib.sh|scripts/bench ../lib.sh
not a whole number above zero: viele|scripts/bench window viele
too many arguments: 3|scripts/bench rewrite 3
too many arguments: 1 2 3|scripts/bench catalogue 1 2 3
unknown target: zip|scripts/fuzz zip 10
not a whole number above zero: 0|scripts/fuzz rewrite 0
too many arguments: 1 2|scripts/crashtest 1 2
unknown MZ_CRASH_COMMAND: export|MZ_CRASH_COMMAND=export scripts/crashtest 1
too many arguments: all|scripts/test all
too many arguments: --yes|scripts/setup --yes
too many arguments: x|scripts/screenshots x
too many arguments: x|scripts/durability-check x
ROWS

[ "$problems" -eq 0 ] && echo "scripts: wrong usage checked"
exit $((problems > 0))
