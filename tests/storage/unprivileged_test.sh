#!/usr/bin/env bash
# Runs the storage tests' read-only cases as a user without privileges. Wine keeps the
# read-only attribute in the Unix write bits, and root writes past those, so only another
# user meets a read-only file as Windows does. The test command and CI run as root: the cases
# run as "nobody", with a copy of the program and a Wine prefix of that user's own (made for
# the run, about 10 s). Run by anyone else, the tests ran unprivileged already (exit code 77).
#
#   unprivileged_test.sh TEST_PROGRAM
set -euo pipefail
program="$1"
if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: the tests run without privileges already"
  exit 77
fi
if ! command -v setpriv >/dev/null || ! id nobody >/dev/null 2>&1; then
  echo "skipped: needs setpriv and the user nobody"
  exit 77
fi
home="$(mktemp -d /tmp/mz-unprivileged.XXXXXX)"
cp "$program" "$home/"
chown -R nobody "$home"
as_nobody() {
  setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups \
    env HOME="$home" WINEPREFIX="$home/prefix" "$@"
}
cleanup() {
  as_nobody wineserver -k 2>/dev/null || true
  rm -rf "$home"
}
trap cleanup EXIT
as_nobody wineboot -u </dev/null >/dev/null 2>&1
as_nobody wine "$home/$(basename "$program")" --gtest_brief=1 --gtest_filter='*ReadOnly*'
