#!/usr/bin/env bash
# Runs the storage tests' full-disk cases on a file system that fills up: a tmpfs of 1 MiB,
# mounted for the run and named to the tests (as a Wine path) in MZ_FULL_DISK. Mounting needs
# root, as the test command and CI run; elsewhere the cases are skipped (exit code 77).
#
#   full_disk_test.sh RUN TEST_PROGRAM      (RUN: cmake/wine-exec)
set -euo pipefail
run="$1" program="$2"
if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: mounting the small file system needs root"
  exit 77
fi
disk="$(mktemp -d /tmp/mz-full-disk.XXXXXX)"
cleanup() {
  umount "$disk" 2>/dev/null || true
  rmdir "$disk"
}
trap cleanup EXIT
if ! error="$(mount -t tmpfs -o size=1m tmpfs "$disk" 2>&1)"; then
  echo "skipped: no tmpfs can be mounted here: $error"
  exit 77
fi
MZ_FULL_DISK="Z:${disk//\//\\}" "$run" "$program" --gtest_brief=1 --gtest_filter='FullDisk.*'
