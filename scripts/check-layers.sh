#!/usr/bin/env bash
# The layers, each a folder, each including only those below it:
#   base/     ASCII classes, the CP866 code page, names as shown   includes nothing of the project's
#   console/  the console platform                                 base/
#   myio1/    the toolkit: cells, frames, fields, menus             console/ base/
#   logfile/  the log file's codec                                  base/
#   logbook/  the full-screen program                               myio1/ console/ logfile/ base/
#   report/   logbook-report (judge/, export/, serve/ inside)       logfile/ base/
# Prints every project include that goes elsewhere and exits 1 when there is one. Tests, benchmarks and
# fuzzers may include any layer.
set -euo pipefail
cd "$(dirname "$0")/.."
declare -A allowed=(
  [base]=""
  [console]="base"
  [myio1]="console base"
  [logfile]="base"
  [logbook]="myio1 console logfile base"
  [report]="logfile base"
)
bad=0
files=0
for layer in "${!allowed[@]}"; do
  [ -d "$layer" ] || continue
  while IFS= read -r -d '' f; do
    files=$((files + 1))
    while IFS= read -r inc; do
      top=${inc%%/*}
      [ "$top" = "$layer" ] && continue
      [ -d "$top" ] || continue  # not a project folder (a library's own header)
      case " ${allowed[$layer]} " in
        *" $top "*) ;;
        *) echo "$f: includes $inc: $layer/ may include only: ${allowed[$layer]:-nothing of the project}"; bad=1 ;;
      esac
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$f")
  done < <(find "$layer" -type f \( -name '*.h' -o -name '*.cpp' \) -print0)
done
if [ "$bad" -ne 0 ]; then exit 1; fi
echo "layers: $files files in base/ console/ myio1/ logfile/ logbook/ report/, no include from a lower layer to a higher one"
