#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, and only those that are missing.
set -euo pipefail
# scdoc and groff-base (its preconv) turn the manual pages' sources into roff; ninja-build makes a build with
# nothing to do quick, so that make run starts the program at once. The log robot (logbook-report serve) needs
# GNU libmicrohttpd (its HTTP server: epoll loops, per-connection limits), SQLite and OpenSSL's libcrypto
# (SHA-256). gettext's xgettext and msgfmt make logbook-report's message catalogues (po/).
need=(cmake g++ make ninja-build pkg-config libncurses-dev libgtest-dev libvterm-dev libcli11-dev nlohmann-json3-dev
  scdoc groff-base libmicrohttpd-dev libsqlite3-dev libssl-dev gettext)
# Tests also need clang (fuzzing), clang-format (the tree kept as it formats it), Chromium (the judge's results
# page in a real browser) and poppler-utils (its pdftotext reads back the page Chromium printed), groff and
# man-db (the man pages rendered), dpkg-dev and lintian (the Debian package built and checked), and
# chromium-driver with python3-selenium (the log robot's page clicked in a real browser), cpp-httplib, whose
# client the log robot's tests and benchmark speak HTTP with, and locales, whose ru_RU.UTF-8 the tests of the
# Russian messages run in (generated below when the machine lacks it).
if [ "${1:-}" = "--test" ]; then
  need+=(clang clang-format libclang-rt-dev chromium poppler-utils groff man-db dpkg-dev lintian file chromium-driver
    python3-selenium libcpp-httplib-dev locales)
fi
# The Debian package needs dpkg-shlibdeps (dpkg-dev) and file for its Depends.
if [ "${1:-}" = "--package" ]; then need+=(dpkg-dev file); fi
# One dpkg-query for all of them: this runs before every make run.
declare -A installed=()
while read -r name status; do
  [ "$status" = "install ok installed" ] && installed[$name]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${need[@]}" 2>/dev/null || true)
missing=()
for p in "${need[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done
need_locale=""
if [ "${1:-}" = "--test" ] && ! locale -a 2>/dev/null | grep -qix 'ru_RU\.utf-\?8'; then need_locale=ru_RU.UTF-8; fi
[ ${#missing[@]} -eq 0 ] && [ -z "$need_locale" ] && exit 0
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "Need root or sudo to install: ${missing[*]} $need_locale" >&2; exit 1; }
  sudo="sudo"
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing missing Debian packages: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq "${missing[@]}"
fi
if [ -n "$need_locale" ]; then
  echo "Generating the locale $need_locale (the tests of the Russian messages run in it)"
  $sudo localedef -i ru_RU -c -f UTF-8 -A /usr/share/locale/locale.alias ru_RU.UTF-8
fi
