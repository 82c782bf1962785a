#!/usr/bin/env bash
# Installs, from Debian packages, everything the build, the program and the
# tests need. Safe to run again: it installs only what is missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev libcurl4-openssl-dev zlib1g-dev nlohmann-json3-dev ca-certificates libgtest-dev googletest
    fonts-noto-cjk
    xvfb xauth trayer xdotool x11-utils imagemagick python3 libx11-6
    clang libclang-rt-14-dev
    dpkg-dev file desktop-file-utils appstream lintian help2man
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
