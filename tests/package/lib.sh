# Shared by the package tests: failing with a message, a scratch directory removed on exit, a manual page
# rendered as plain text, and the option names that a text mentions.

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Makes a new directory, removed when the test ends, and names it in $scratch.
make_scratch() {
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/logbook-package.XXXXXX")
  trap 'rm -rf "$scratch"' EXIT
}

# The page (roff, or roff compressed with gzip) as plain ASCII text with one line per paragraph.
render_text() {
  zcat -f "$1" | groff -man -Tascii -rLL=400n 2>/dev/null | sed 's/.\x08//g'
}

# The body of section $2 of the rendered text $1; with $3, only its subsection $3.
section_text() {
  awk -v sec="$2" -v part="${3:-}" '
    /^[A-Z][A-Z ]*$/ { in_sec = ($0 == sec); in_part = (part == ""); next }
    in_sec && /^   [^ ]/ && part != "" { in_part = ($1 == part); next }
    in_sec && in_part' <<<"$1"
}

# The subsection names of section $2 of the rendered text $1.
subsections() {
  awk -v sec="$2" '/^[A-Z][A-Z ]*$/ { in_sec = ($0 == sec); next } in_sec && /^   [^ ]/ { print $1 }' <<<"$1" |
    sort -u
}

# Every option name (-x, --name) that standard input mentions, sorted, one a line; a word inside a longer
# one (UTF-8, read-only) or a value's pattern (-HH:MM) is none.
option_names() {
  grep -oP '(?<![A-Za-z0-9-])--?[A-Za-z][A-Za-z0-9-]*(?![A-Za-z0-9:-])' | sort -u || true
}
