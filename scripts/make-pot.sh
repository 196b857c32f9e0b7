#!/usr/bin/env bash
# Writes the template of logbook-report's message catalogue (po/logbook-report.pot's content) to $1: every
# message marked in the sources of base/, logfile/ and report/. The marks: _("text") and N_("text"),
# tr("text"), tr.plural("one", "many", n) and tr.in_context("context", "text") of base/tr.h, ngettext, and
# base::counted(n, "one", "many") (or a local count(n, "one", "many") that calls it).
set -euo pipefail
out=$1
cd "$(dirname "$0")/.."
mapfile -t sources < <(find base logfile report -type f \( -name '*.cpp' -o -name '*.h' \) | LC_ALL=C sort)
xgettext --language=C++ --from-code=UTF-8 --package-name=logbook-report --msgid-bugs-address=- \
  --add-comments=TRANSLATORS: --add-location=file --sort-by-file \
  --keyword=_ --keyword=N_ --keyword=tr --keyword=in_context:1c,2 --keyword=ngettext:1,2 --keyword=plural:1,2 --keyword=counted:2,3 --keyword=count:2,3 \
  --flag=format:1:c-format \
  -o "$out" "${sources[@]}"
