#!/usr/bin/env bash
# Holds the Russian catalogue whole: every message the sources mark is in po/ru.po and translated, none is
# fuzzy, and every translation takes the same format arguments as its English (msgfmt --check).
set -euo pipefail
cd "$(dirname "$0")/.."
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
bash scripts/make-pot.sh "$tmp/logbook-report.pot"
bad=0
msgfmt --check --output-file=/dev/null po/ru.po || bad=1
fuzzy=$(msgattrib --only-fuzzy --no-obsolete po/ru.po | grep -c '^msgid ' || true)
untranslated=$(msgattrib --untranslated --no-obsolete po/ru.po | grep -c '^msgid ' || true)
# A header entry counts among them when there is any other.
if [ "$fuzzy" -gt 0 ]; then
  echo "po/ru.po: fuzzy messages:"; msgattrib --only-fuzzy --no-obsolete po/ru.po | grep -A1 '^msgid '; bad=1
fi
if [ "$untranslated" -gt 0 ]; then
  echo "po/ru.po: untranslated messages:"; msgattrib --untranslated --no-obsolete po/ru.po | grep -A1 '^msgid '; bad=1
fi
# A plural form left empty (msgattrib takes a message with any form filled in as translated).
empty_forms=$(awk '/^msgstr(\[[0-9]+\])? ""$/ { held = FNR; next } held && !/^"/ { print "po/ru.po:" held ": an empty translation" } { held = 0 }
  END { if (held) print "po/ru.po:" held ": an empty translation" }' po/ru.po)
if [ -n "$empty_forms" ]; then echo "$empty_forms"; bad=1; fi
# Every message of the sources in the catalogue (msgcmp counts an untranslated or fuzzy one as missing too).
msgcmp po/ru.po "$tmp/logbook-report.pot" || bad=1
if [ "$bad" -ne 0 ]; then
  echo "po/ru.po is not whole: cmake --build build --target update-po merges the new messages in; translate them"
  exit 1
fi
echo "po/ru.po: $(grep -c '^msgid ' "$tmp/logbook-report.pot") messages of the sources, all translated"
