#!/usr/bin/env bash
# No package is made from a sanitized, fuzzing or unoptimised build: cpack stops with a message and
# leaves no .deb.
# usage: refuse_test.sh BUILD_DIR
set -euo pipefail
. "$(dirname "$0")/lib.sh"
make_scratch
out=$scratch
if cpack --config "$1/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.out" 2>&1; then
  fail "cpack made a package from this build: $(cat "$out/cpack.out")"
fi
grep -q "plain optimised build only" "$out/cpack.out" || fail "cpack failed without saying why: $(cat "$out/cpack.out")"
[ -z "$(find "$out" -name '*.deb')" ] || fail "a .deb was left behind"
