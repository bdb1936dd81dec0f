#!/usr/bin/env bash
# The scripts, in a copy of the checkout made with its build folder (cp -r), as a developer makes
# one to try a change:
# - wrong usage (an unknown word, a count that is none, a word too many) ends a script with exit
#   code 2 and the usage line on standard error, before it does anything;
# - scripts/build there finds the host tree configured for the original folder, says so in one
#   line, configures it anew and builds the copy's sources: the probe program built in the copy
#   prints the line changed in the copy, and the original's tree saw no build; a second build
#   says nothing of the kind;
# - a syntax error in the copy's CMakeLists.txt fails scripts/build (its tree configured before)
#   and scripts/bench (its tree configured the first time), each naming the configure step and
#   showing CMake's error.
# Only the probe is compiled, so the check takes seconds.
# Usage: scripts_check.sh SOURCE_DIR HOST_BUILD_DIR   (a built host tree of SOURCE_DIR)
set -euo pipefail
source_dir="${1:?usage: scripts_check.sh SOURCE_DIR HOST_BUILD_DIR}"
build_dir="${2:?usage: scripts_check.sh SOURCE_DIR HOST_BUILD_DIR}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
problems=0
problem() {
  echo "FEHLER: $*" >&2
  problems=$((problems + 1))
}

# The copy: every top-level entry but the build folder (whose other trees are large), then the
# host tree as cp -r copies it. A blank in the path, as users' folders have.
copy="$work/Mappenzug Kopie"
mkdir -p "$copy/build"
for entry in "$source_dir"/*; do
  [ "${entry##*/}" = build ] || cp -r "$entry" "$copy/"
done
cp -r "$build_dir" "$copy/build/host"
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
too many arguments: 1 2 3 4|scripts/bench export 1 2 3 4
not a whole number above zero: 0|scripts/bench export 200 60 0
not a whole number above zero: ein|scripts/bench import ein
not a whole number above zero: -5|scripts/bench import 200 128 -5
unknown target: zip|scripts/fuzz zip 10
not a whole number above zero: 0|scripts/fuzz rewrite 0
too many arguments: 1 2|scripts/crashtest 1 2
unknown MZ_CRASH_COMMAND: export|MZ_CRASH_COMMAND=export scripts/crashtest 1
unknown test: all|scripts/test all
unknown test: mz_storage|scripts/test mz_storage
too many arguments: mz_base_tests Json* x|scripts/test mz_base_tests Json* x
a filter needs a test program, mz_project_check is a script|scripts/test mz_project_check Foo.*
too many arguments: --yes|scripts/setup --yes
too many arguments: x|scripts/screenshots x
too many arguments: x|scripts/durability-check x
too many arguments: a.ico b.ico|scripts/make-icon a.ico b.ico
too many arguments: --sign|scripts/release --sign
ROWS

# The copy's build builds the copy's sources.
sed -i 's/build probe: original sources/build probe: the copy/' tests/scripts/build_probe.cpp
grep -q 'build probe: the copy' tests/scripts/build_probe.cpp || problem "the probe's line was not changed"
original_log=$(cksum <"$build_dir/.ninja_log")
notice="scripts/build: build/host was configured for $source_dir; configuring it anew for $copy"
before=$problems
run "$work/build.log" scripts/build host mz_build_probe || problem "scripts/build host in the copy failed"
[ "$(grep -cxF "$notice" "$work/build.log")" -eq 1 ] ||
  problem "the build in the copy did not say once: $notice"
probe=$(build/host/tests/scripts/mz_build_probe 2>&1) || probe="no program (exit code $?)"
[ "$probe" = "build probe: the copy" ] ||
  problem "the probe built in the copy prints \"$probe\", not the copy's line"
[ "$(cksum <"$build_dir/.ninja_log")" = "$original_log" ] ||
  problem "the build in the copy ran in the original's tree"
[ "$problems" -eq "$before" ] || cat "$work/build.log" >&2
run "$work/again.log" scripts/build host mz_build_probe || problem "the second build failed"
! grep -q "configuring it anew" "$work/again.log" ||
  problem "the second build configured the copy's tree anew"

# A broken configure step fails the scripts, naming it and showing CMake's error.
echo 'set(MZ_UNCLOSED' >>CMakeLists.txt
for command in "scripts/build host mz_build_probe|build/host" "scripts/bench rewrite|build/bench"; do
  tree="${command#*|}"
  read -ra words <<<"${command%|*}"
  status=0
  run "$work/broken.log" "${words[@]}" || status=$?
  if [ "$status" -ne 1 ] || ! grep -qF "configure of $tree failed" "$work/broken.log" ||
     ! grep -q "CMake Error" "$work/broken.log"; then
    problem "${command%|*} with a broken CMakeLists.txt: exit code $status (1 expected), output:"
    cat "$work/broken.log" >&2
  fi
done

[ "$problems" -eq 0 ] && echo "scripts: wrong usage, a copy of the checkout and a broken configure checked"
exit $((problems > 0))
