#!/usr/bin/env bash
# logbook-report's bash completion, loaded in bash as bash-completion loads it: `complete -p` names its
# function, and the function, given COMP_WORDS and COMP_CWORD as bash gives them, offers the commands, the
# options of the command typed, the values an option lists (export's formats from the formats table),
# report files and directories, and for export's -o the files of the format asked for.
# usage: completion_test.sh COMPLETION_FILE LOGBOOK_REPORT
set -uo pipefail
. "$(dirname "$0")/lib.sh"
completion=$1 report=$2
# The expected lists are in the C locale's order (bash sorts what it offers by the locale's collation).
export LC_ALL=C
# The commands that --help lists.
commands=$("$report" --help | awk '/^[A-Za-z].*:$/ { in_list = ($0 == "Subcommands:"); next }
                                  in_list && /^  [a-z]/ { print $1 }' | sort | paste -sd ' ')
[[ " $commands " == *" export "* ]] || fail "logbook-report --help lists no commands: $commands"
[ -f "$completion" ] || fail "no completion file $completion"
make_scratch
cd "$scratch" || fail "cannot enter $scratch"
mkdir reports sub.d
touch RK3A.log rk3b.LOG RK3A.cbr RK3A.adi RK3A.csv notes.txt logbook-report.ini

# shellcheck disable=SC1090
source "$completion" || fail "sourcing $completion fails"
[ "$(complete -p logbook-report)" = "complete -F _logbook_report logbook-report" ] ||
  fail "complete -p logbook-report: $(complete -p logbook-report 2>&1)"

# The completions of the command line given, the cursor at the end of its last word, sorted, on one line.
offers() {
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  COMPREPLY=()
  _logbook_report
  printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd ' '
}

status=0
expect() {
  local want=$1 got
  shift
  got=$(offers "$@")
  if [ "$got" != "$want" ]; then
    echo "FAIL: ${*}<Tab> offers '$got', not '$want'" >&2
    status=1
  fi
}

# Commands.
expect "$commands" logbook-report ""
expect "export" logbook-report ex
expect "check" logbook-report --config logbook-report.ini ch # the value of --config is no command
expect "export" logbook-report help ex
# Options: the command's own and the program's --config after it.
expect "--format" logbook-report export --fo
expect "--band --bom" logbook-report export --b
expect "--config" logbook-report --co
expect "--dupe-window" logbook-report check --du
expect "--clock-correction --clock-min-pairs --config" logbook-report judge --c
# Values: the formats of the table, show's own, the bands and the judge's choices; --name=value too.
expect "adif cabrillo csv" logbook-report export --format ""
expect "cabrillo csv" logbook-report export RK3A.log --format c
expect "adif" logbook-report export --format = a
expect "json" logbook-report show --format j
expect "2.5mm 20m 23cm 2m 2mm" logbook-report export --band 2
expect "newest" logbook-report judge --resubmitted n
expect "" logbook-report export --date 20
# Files: report files and directories; -o takes the files of the format asked for; directories alone for
# the judge's --out.
expect "RK3A.log reports rk3b.LOG sub.d" logbook-report check ""
expect "RK3A.log reports rk3b.LOG sub.d" logbook-report export --format csv -o RK3A.csv ""
expect "RK3A.adi reports sub.d" logbook-report export --format adif -o ""
expect "RK3A.cbr RK3A.log reports rk3b.LOG sub.d" logbook-report export --format cabrillo --output ""
expect "RK3A.csv" logbook-report export --format csv -o RK3A.c
expect "reports sub.d" logbook-report judge --out ""
# import reads the files of the formats it takes, and writes a report file.
if [[ " $commands " == *" import "* ]]; then
  expect "RK3A.adi RK3A.cbr RK3A.log reports rk3b.LOG sub.d" logbook-report import ""
  expect "RK3A.log reports rk3b.LOG sub.d" logbook-report import RK3A.cbr -o ""
fi
expect "logbook-report.ini reports sub.d" logbook-report --config ""
exit $status
