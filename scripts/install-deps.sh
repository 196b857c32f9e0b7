#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, and only those that are missing.
set -euo pipefail
# scdoc and groff-base (its preconv) turn the manual pages' sources into roff; ninja-build makes a build with
# nothing to do quick, so that make run starts the program at once. The log robot (logbook-report serve) needs
# GNU libmicrohttpd (its HTTP server: epoll loops, per-connection limits), SQLite and OpenSSL's libcrypto
# (SHA-256).
need=(cmake g++ make ninja-build pkg-config libncurses-dev libgtest-dev libvterm-dev libcli11-dev nlohmann-json3-dev
  scdoc groff-base libmicrohttpd-dev libsqlite3-dev libssl-dev)
# Tests also need clang (fuzzing), clang-format (the tree kept as it formats it), Chromium (the judge's results
# page in a real browser) and poppler-utils (its pdftotext reads back the page Chromium printed), groff and
# man-db (the man pages rendered), dpkg-dev and lintian (the Debian package built and checked), and
# chromium-driver with python3-selenium (the log robot's page clicked in a real browser), and cpp-httplib, whose
# client the log robot's tests and benchmark speak HTTP with.
if [ "${1:-}" = "--test" ]; then
  need+=(clang clang-format libclang-rt-dev chromium poppler-utils groff man-db dpkg-dev lintian file chromium-driver
    python3-selenium libcpp-httplib-dev)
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
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing missing Debian packages: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "Need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq "${missing[@]}"
