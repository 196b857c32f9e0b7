#!/usr/bin/env bash
# Rendering a manual page drops none of its source: every word of the scdoc source (a run of two or more
# letters, Latin or Cyrillic, also with a dot before it) is in the rendered text at least as often. scdoc takes a line that begins with
# ";" for a comment and drops it; a line roff reads as a request (one that begins with "." or "'") vanishes
# too. The page is rendered for a UTF-8 terminal, where a Cyrillic letter stays itself.
# usage: man_lines_test.sh MAN_DIR PAGE...   (PAGE: logbook.1 or ru/logbook.1, with MAN_DIR/PAGE.scd its source)
set -euo pipefail
man_dir=$1
shift
export LC_ALL=C.UTF-8
status=0
# Each run of letters, and once more with the dot before it (.log, .adif): scdoc drops the dot that begins
# a line, so an extension that a line begins with loses it.
words() { grep -oP '\.?\p{L}{2,}' | sed 's/^\.\(.*\)/\1\n.\1/' | LC_ALL=C sort | uniq -c | awk '{ print $2, $1 }'; }
for page in "$@"; do
  source_words=$(words <"$man_dir/$page.scd")
  # A word hyphenated at a line's end is joined again.
  rendered_words=$(zcat -f "$man_dir/$page" | groff -man -Tutf8 -P-bou -rLL=400n 2>/dev/null |
    perl -CSD -0pe 's/(\p{L})[-\x{2010}]\n *(\p{Ll})/$1$2/g' | words)
  missing=$(LC_ALL=C join -a 1 -e 0 -o 1.1,1.2,2.2 <(echo "$source_words") <(echo "$rendered_words") |
    awk '$2 > $3 { print $1 " (" $2 " in the source, " $3 " rendered)" }')
  if [ -n "$missing" ]; then
    echo "FAIL: $page: words of the source that the rendered page lacks; a line was dropped:" >&2
    echo "$missing" | head -20 >&2
    status=1
  fi
done
exit $status
