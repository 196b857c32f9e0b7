#!/usr/bin/env bash
# `make install` with PREFIX and DESTDIR puts exactly the programs, their manual pages, logbook-report's
# catalogue and bash completion, and the documents (the README's pictures, the examples) under DESTDIR/PREFIX; the installed programs run (--version, --help), and the installed manual pages,
# English and Russian, render without a warning on the terminal, ASCII and PostScript devices and through man -l.
# usage: install_test.sh SOURCE_DIR BUILD_DIR VERSION PROGRAM...
set -euo pipefail
export LC_ALL=C LANGUAGE=  # the English --help, which the pages are checked against
. "$(dirname "$0")/lib.sh"
source_dir=$1 build_dir=$2 version=$3
shift 3
programs=("$@")
make_scratch
root=$scratch
prefix=/opt/logbook-test

make -C "$source_dir" --no-print-directory install BUILD="$build_dir" PREFIX="$prefix" DESTDIR="$root/dest" \
  JOBS=2 >"$root/make.out" 2>&1 || { cat "$root/make.out" >&2; fail "make install failed"; }

# Exactly these files, all of them under DESTDIR/PREFIX.
expected=(share/doc/logbook/README.md share/doc/logbook/changelog.gz share/doc/logbook/copyright)
for p in "${programs[@]}"; do expected+=("bin/$p" "share/man/man1/$p.1.gz" "share/man/ru/man1/$p.1.gz"); done
# The README's pictures beside it, and its Russian sections for the teams.
for png in "$source_dir"/docs/*.png; do expected+=("share/doc/logbook/docs/${png##*/}"); done
expected+=(share/doc/logbook/docs/README.ru.md)
# logbook-report's Russian catalogue, its bash completion and the example config files.
[[ " ${programs[*]} " == *" logbook-report "* ]] &&
  expected+=(share/locale/ru/LC_MESSAGES/logbook-report.mo share/bash-completion/completions/logbook-report
    share/doc/logbook/examples/team/logbook-report.ini share/doc/logbook/examples/judges/logbook-report.ini)
want=$(printf "$root/dest$prefix/%s\n" "${expected[@]}" | sort)
got=$(find "$root/dest" ! -type d | sort)
[ "$want" = "$got" ] || fail "installed files differ (< expected, > installed):
$(diff <(echo "$want") <(echo "$got") | grep '^[<>]')"

# Every picture the installed READMEs show, and every file they link to, is installed beside them.
doc="$root/dest$prefix/share/doc/logbook"
for readme in "$doc/README.md" "$doc/docs/README.ru.md"; do
  for target in $(grep -oE '\]\([^)]+\)' "$readme" | sed -E 's/^\]\((.*)\)$/\1/'); do
    case $target in *:* | '#'*) continue ;; esac # a web address or a place in the README itself
    [ -f "$(dirname "$readme")/$target" ] ||
      fail "the installed ${readme#"$doc/"} refers to $target, which is not installed beside it"
  done
done

for p in "${programs[@]}"; do
  bin="$root/dest$prefix/bin/$p"
  [ -x "$bin" ] || fail "$bin is not executable"
  out=$("$bin" --version) || fail "$p --version exits with status $?"
  [ "$out" = "$p $version" ] || fail "$p --version prints '$out', not '$p $version'"
  out=$("$bin" --help) || fail "$p --help exits with status $?"
  grep -q "^Usage: .*$p" <<<"$out" || fail "$p --help has no usage line naming $p: $out"

  for page in "$root/dest$prefix/share/man/man1/$p.1.gz" "$root/dest$prefix/share/man/ru/man1/$p.1.gz"; do
    name=${page#"$root/dest$prefix/share/man/"}
    for device in utf8 ascii ps; do
      warnings=$(zcat "$page" | groff -man -ww -z -T"$device" 2>&1)
      [ -z "$warnings" ] || fail "$name on groff's $device device: $warnings"
    done
    for locale in C.UTF-8 C; do
      out=$(LC_ALL=$locale MANWIDTH=80 man -l "$page" 2>"$root/man.err") || fail "man -l $name fails ($locale)"
      [ ! -s "$root/man.err" ] || fail "man -l $name ($locale) warns: $(cat "$root/man.err")"
      grep -qE "^ +$p - " <<<"$out" || fail "man -l $name ($locale) shows no NAME line for $p"
      grep -q "logbook $version" <<<"$out" || fail "man -l $name ($locale) does not show the version $version"
    done
  done
done

# man finds the Russian page in a Russian locale and the English one in the C locale.
locale -a | grep -qix 'ru_RU.utf-\?8' || fail "no ru_RU.UTF-8 locale: scripts/install-deps.sh --test makes it"
for p in "${programs[@]}"; do
  for case in "ru_RU.UTF-8 НАЗВАНИЕ" "C NAME"; do
    read -r locale heading <<<"$case"
    out=$(env -u LANGUAGE LC_ALL="$locale" MANPATH="$root/dest$prefix/share/man" MANWIDTH=80 man "$p" 2>&1) ||
      fail "man $p fails ($locale): $out"
    grep -qx "$heading" <<<"$out" || fail "man $p ($locale) is not the page of that language: $(head -3 <<<"$out")"
  done
done
