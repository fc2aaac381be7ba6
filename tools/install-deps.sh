#!/usr/bin/env bash
# Installs the Debian packages that building, playing and testing Clearway need.
# Packages already present are skipped; nothing is fetched from outside apt.
set -euo pipefail

PACKAGES=(
  cmake g++ make pkg-config
  libbullet-dev libsdl2-dev libglm-dev nlohmann-json3-dev libsqlite3-dev libstb-dev
  libgles-dev libegl-dev libgl1-mesa-dri
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core python3
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: everything is present"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
