#!/usr/bin/env bash
# make run on a build tree with nothing to build: the time from typing it to the program's start, best of
# five (the program started with --version, so that it ends at once). Target: under a second.
# usage: make_run.sh BUILD_DIR
set -euo pipefail
build=${1:-build}
cd "$(dirname "$0")/.."
make run BUILD="$build" ARGS=--version >/dev/null  # anything left to build is built first
best=
for _ in 1 2 3 4 5; do
  start=$(date +%s%N)
  make run BUILD="$build" ARGS=--version >/dev/null
  took=$((($(date +%s%N) - start) / 1000000))
  if [ -z "$best" ] || [ "$took" -lt "$best" ]; then best=$took; fi
done
generator=$(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$build/CMakeCache.txt")
echo "make_run: nothing to build, $generator: ${best} ms to the program's start (target under 1000 ms)"
