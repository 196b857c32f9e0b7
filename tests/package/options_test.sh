#!/usr/bin/env bash
# The options that each manual page describes are those that the program's --help lists. logbook: OPTIONS
# against `logbook --help`. logbook-report: COMMANDS' subsections against the commands that --help lists;
# OPTIONS against `logbook-report --help` and the options every command has; and each command's subsection,
# with OPTIONS, against `logbook-report COMMAND --help` with the program's --help.
# usage: options_test.sh MAN_DIR LOGBOOK [LOGBOOK_REPORT]
set -euo pipefail
export LC_ALL=C LANGUAGE=  # the English --help, which the pages are checked against
. "$(dirname "$0")/lib.sh"
man_dir=$1 logbook=$2 report=${3:-}
status=0

# Reports the difference between the options of the help ($2) and those of the page ($3), named by $1.
same_options() {
  local what=$1 help page
  help=$(option_names <<<"$2")
  page=$(option_names <<<"$3")
  if [ "$help" != "$page" ]; then
    echo "FAIL: $what: the options of --help and of the manual page differ (< help only, > page only):" >&2
    diff <(echo "$help") <(echo "$page") | grep '^[<>]' >&2 || true
    status=1
  elif [ -z "$help" ]; then
    echo "FAIL: $what: no options found in --help or the manual page" >&2
    status=1
  fi
}

page=$(render_text "$man_dir/logbook.1")
same_options "logbook" "$("$logbook" --help)" "$(section_text "$page" OPTIONS)"

if [ -n "$report" ]; then
  page=$(render_text "$man_dir/logbook-report.1")
  top_help=$("$report" --help)
  top_page=$(section_text "$page" OPTIONS)

  # The commands: those that --help lists under "Subcommands:" and the subsections of COMMANDS.
  help_commands=$(awk '/^[A-Za-z].*:$/ { in_list = ($0 == "Subcommands:"); next }
                       in_list && /^  [a-z]/ { print $1 }' <<<"$top_help" | sort -u)
  page_commands=$(subsections "$page" COMMANDS)
  [ -n "$help_commands" ] || fail "logbook-report --help lists no commands"
  if [ "$help_commands" != "$page_commands" ]; then
    echo "FAIL: logbook-report: the commands of --help ($(echo $help_commands)) and of the manual page" \
      "($(echo $page_commands)) differ" >&2
    status=1
  fi

  # The options every command has belong to OPTIONS, beside the program's own.
  common=""
  first=1
  for command in $help_commands; do
    names=$("$report" "$command" --help | option_names)
    if [ $first = 1 ]; then common=$names; else common=$(comm -12 <(echo "$common") <(echo "$names")); fi
    first=0
  done
  same_options "logbook-report" "$top_help
$common" "$top_page"
  for command in $help_commands; do
    same_options "logbook-report $command" "$("$report" "$command" --help)
$top_help" "$(section_text "$page" COMMANDS "$command")
$top_page"
  done
fi
exit $status
