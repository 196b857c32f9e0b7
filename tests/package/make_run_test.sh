#!/usr/bin/env bash
# make run from the source directory, as a user types it, on a build tree with nothing to build: it starts
# the program, and neither our make nor CMake's print "Entering/Leaving directory" lines.
# usage: make_run_test.sh SOURCE_DIR BUILD_DIR VERSION
set -euo pipefail
. "$(dirname "$0")/lib.sh"
source_dir=$1 build_dir=$2 version=$3
out=$(cd "$source_dir" && env -u MAKEFLAGS -u MAKELEVEL -u MFLAGS make run BUILD="$build_dir" ARGS=--version 2>&1) ||
  fail "make run failed: $out"
if grep -E "(Entering|Leaving) directory" <<<"$out" >&2; then fail "make run printed the lines above"; fi
[ "$(tail -n 1 <<<"$out")" = "logbook $version" ] || fail "make run did not start the program: $out"
echo "make run: $(wc -l <<<"$out") lines, none of them a directory line"
