#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, and only those that are missing.
set -euo pipefail
# scdoc and groff-base (its preconv) turn the manual pages' sources into roff.
need=(cmake g++ make pkg-config libncurses-dev libgtest-dev libvterm-dev libcli11-dev nlohmann-json3-dev scdoc
  groff-base)
# Tests also need clang (fuzzing), clang-format (the tree kept as it formats it), Chromium (the judge's results
# page in a real browser), groff and man-db (the man pages rendered), and dpkg-dev and lintian (the Debian
# package built and checked).
if [ "${1:-}" = "--test" ]; then need+=(clang clang-format libclang-rt-dev chromium groff man-db dpkg-dev lintian file); fi
# The Debian package needs dpkg-shlibdeps (dpkg-dev) and file for its Depends.
if [ "${1:-}" = "--package" ]; then need+=(dpkg-dev file); fi
missing=()
for p in "${need[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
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
