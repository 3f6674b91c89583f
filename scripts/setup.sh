#!/usr/bin/env bash
# Installs the Debian packages the game needs to build, play and test, if any is missing.
# Used by play.sh and test.sh; runs apt-get as root, through sudo otherwise.
set -euo pipefail

packages=(cmake g++ pkg-config libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libbox2d-dev
          nlohmann-json3-dev libstb-dev libvorbis-dev libgtest-dev libgmock-dev libbenchmark-dev
          fonts-dseg fonts-comfortaa fonts-dejavu-core xvfb xauth xdg-utils)

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
if [[ $(id -u) -eq 0 ]]; then
    as_root=()
elif command -v sudo >/dev/null; then
    as_root=(sudo)
else
    echo "Missing packages (${missing[*]}) and no sudo to install them; install them as root." >&2
    exit 1
fi
"${as_root[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
