#!/usr/bin/env bash
# Rendering a manual page drops none of its source: every word of the scdoc source (a run of two or more
# ASCII letters) is in the rendered text at least as often. scdoc takes a line that begins with ";" for a
# comment and drops it; a line roff reads as a request (one that begins with "." or "'") vanishes too.
# usage: man_lines_test.sh MAN_DIR PAGE...   (PAGE: logbook.1, with MAN_DIR/PAGE.scd its source)
set -euo pipefail
. "$(dirname "$0")/lib.sh"
man_dir=$1
shift
status=0
words() { grep -oE '[A-Za-z]{2,}' | sort | uniq -c | awk '{ print $2, $1 }'; }
for page in "$@"; do
  source_words=$(words <"$man_dir/$page.scd")
  # A word hyphenated at a line's end is joined again.
  rendered_words=$(render_text "$man_dir/$page" | sed -z 's/\([A-Za-z]\)-\n *\([a-z]\)/\1\2/g' | words)
  missing=$(join -a 1 -e 0 -o 1.1,1.2,2.2 <(echo "$source_words") <(echo "$rendered_words") |
    awk '$2 > $3 { print $1 " (" $2 " in the source, " $3 " rendered)" }')
  if [ -n "$missing" ]; then
    echo "FAIL: $page: words of the source that the rendered page lacks; a line was dropped:" >&2
    echo "$missing" | head -20 >&2
    status=1
  fi
done
exit $status
