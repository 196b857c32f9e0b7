#!/usr/bin/env bash
# The Debian package made from this build: its name, its control fields (the version, section hamradio, a
# maintainer, a summary and a long description, and a Depends that names the package of every shared
# library the programs link), its files and their owners and modes, stripped programs, manual pages and
# changelog compressed with gzip -9n, a machine-readable copyright, a Debian changelog of this version; and
# lintian finds no error in it. Nothing is installed on this machine.
# usage: deb_test.sh BUILD_DIR VERSION PROGRAM...
set -euo pipefail
. "$(dirname "$0")/lib.sh"
build_dir=$1 version=$2
shift 2
programs=("$@")
make_scratch
out=$scratch

cpack --config "$build_dir/CPackConfig.cmake" -G DEB -D CPACK_DEBIAN_PACKAGE_DEBUG=ON -B "$out" >"$out/cpack.out" 2>&1 ||
  { cat "$out/cpack.out" >&2; fail "cpack failed"; }
arch=$(dpkg --print-architecture)
deb="$out/logbook_${version}_${arch}.deb"
[ -f "$deb" ] || fail "no $deb; cpack made: $(ls "$out")"

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = logbook ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), not $version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
[ "$(field Section)" = hamradio ] || fail "Section: $(field Section)"
grep -qE '^[^<]+ <[^@ ]+@[^> ]+>$' <<<"$(field Maintainer)" || fail "Maintainer: $(field Maintainer)"
description=$(field Description)
summary=$(head -n1 <<<"$description")
[ -n "$summary" ] && [ ${#summary} -le 80 ] || fail "Description's summary: '$summary'"
[ "$(grep -c '^ [^ .]' <<<"$description")" -ge 2 ] || fail "Description has no long description: $description"
# Read whole before grep: with pipefail, grep -q leaving at the first match can end dpkg-deb by SIGPIPE and
# fail the pipeline although the line is there.
info=$(dpkg-deb --info "$deb")
grep -q '^ Depends: ' <<<"$info" || { cat "$out/cpack.out" >&2; fail "dpkg-deb --info shows no Depends: $info"; }

# Depends names the package of every shared library that a program links.
depends=$(field Depends | tr ',' '\n' | sed -E 's/^ *([^ (]+).*/\1/')
x="$out/x"
dpkg-deb -x "$deb" "$x"
for p in "${programs[@]}"; do
  libs=$(ldd "$x/usr/bin/$p")
  for soname in $(objdump -p "$x/usr/bin/$p" | awk '$1 == "NEEDED" { print $2 }'); do
    path=$(awk -v s="$soname" '$1 == s && $2 == "=>" { print $3 }' <<<"$libs")
    # Its first line, taken after dpkg has written them all (head would leave it to SIGPIPE, see above).
    owner=$({ dpkg -S "$path" || dpkg -S "$(readlink -f "$path")"; } 2>/dev/null || true)
    owner=${owner%%$'\n'*}
    [ -n "$owner" ] || fail "$p links $soname ($path), which no package holds"
    pkg=${owner%%:*}
    grep -qx "$pkg" <<<"$depends" || fail "$p links $soname of $pkg, which Depends ($(field Depends)) lacks"
  done
done

# Exactly these files, owned by root, with Debian's modes.
expected=(./usr/share/doc/logbook/README.md ./usr/share/doc/logbook/changelog.gz ./usr/share/doc/logbook/copyright)
for p in "${programs[@]}"; do expected+=("./usr/bin/$p" "./usr/share/man/man1/$p.1.gz" "./usr/share/man/ru/man1/$p.1.gz"); done
for png in "$(dirname "$0")"/../../docs/*.png; do expected+=("./usr/share/doc/logbook/docs/${png##*/}"); done
expected+=(./usr/share/doc/logbook/docs/README.ru.md)
# logbook-report's Russian catalogue, its bash completion and the example config files.
extras=(./usr/share/locale/ru/LC_MESSAGES/logbook-report.mo ./usr/share/bash-completion/completions/logbook-report
  ./usr/share/doc/logbook/examples/team/logbook-report.ini ./usr/share/doc/logbook/examples/judges/logbook-report.ini)
[[ " ${programs[*]} " == *" logbook-report "* ]] && expected+=("${extras[@]}")
want=$(printf '%s\n' "${expected[@]}" | sort)
contents=$(dpkg-deb --contents "$deb")
got=$(awk '$1 !~ /^d/ { print $6 }' <<<"$contents" | sort)
[ "$want" = "$got" ] || fail "package files differ (< expected, > packed):
$(diff <(echo "$want") <(echo "$got") | grep '^[<>]')"
while read -r mode owner _ _ _ path; do
  [ "$owner" = root/root ] || fail "$path is owned by $owner"
  case "$mode:$path" in
    d*) want_mode=drwxr-xr-x ;;
    *:./usr/bin/*) want_mode=-rwxr-xr-x ;;
    *) want_mode=-rw-r--r-- ;;
  esac
  [ "$mode" = "$want_mode" ] || fail "$path has mode $mode, not $want_mode"
done <<<"$contents"

for p in "${programs[@]}"; do
  grep -q ', stripped' <<<"$(file "$x/usr/bin/$p")" || fail "$p is not stripped: $(file "$x/usr/bin/$p")"
  [ "$("$x/usr/bin/$p" --version)" = "$p $version" ] || fail "the packed $p does not print '$p $version'"
done
# gzip -9n: no file name and no time in the header (flags 0, mtime 0), best compression (extra flags 2).
for gz in "$x"/usr/share/man/man1/*.gz "$x/usr/share/doc/logbook/changelog.gz"; do
  header=$(od -An -tx1 -N10 "$gz" | tr -d ' \n')
  [ "${header:0:6}" = 1f8b08 ] || fail "$gz is not gzip: $header"
  [ "${header:6:10}" = 0000000000 ] || fail "$gz has a name or a time stamp in its header: $header"
  [ "${header:16:2}" = 02 ] || fail "$gz is not compressed with -9: $header"
done

zcat "$x/usr/share/doc/logbook/changelog.gz" >"$out/changelog"
changelog_version=$(dpkg-parsechangelog -l "$out/changelog" -S Version)
[ "$changelog_version" = "$version" ] || fail "the changelog's latest entry is $changelog_version, not $version"
head -n1 "$x/usr/share/doc/logbook/copyright" |
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "copyright is not in the machine-readable format"

# Installed into a root of its own (its dpkg database beside), dpkg -L lists the completion and the examples.
if [[ " ${programs[*]} " == *" logbook-report "* ]]; then
  r="$out/root"
  mkdir -p "$r/var/lib/dpkg/info" "$r/var/lib/dpkg/updates"
  touch "$r/var/lib/dpkg/status"
  dpkg --root="$r" --force-depends --force-not-root -i "$deb" >"$out/dpkg.out" 2>&1 ||
    { cat "$out/dpkg.out" >&2; fail "dpkg --root -i failed"; }
  listed=$(dpkg --root="$r" -L logbook)
  for f in "${extras[@]:1}"; do
    grep -qx "${f#.}" <<<"$listed" || fail "dpkg -L logbook does not list ${f#.}: $listed"
  done
fi

lintian --fail-on error --display-level '>=warning' "$deb" >"$out/lintian.out" 2>&1 ||
  { cat "$out/lintian.out" >&2; fail "lintian finds errors"; }
grep -E '^[EW]: ' "$out/lintian.out" || echo "lintian: no error and no warning"
