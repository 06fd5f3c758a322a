#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing the program need.
# Safe to run again: it only installs what is missing.
set -euo pipefail

PACKAGES=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6
  libqt6sql6-sqlite libqt6sql6-odbc libsqlite3-dev
  unixodbc unixodbc-dev tdsodbc
  postgresql libqt6sql6-psql odbc-postgresql
  libgl1-mesa-dev libxkbcommon-dev
  fonts-dejavu-core fonts-wine fonts-liberation fonts-symbola
  libbenchmark-dev
  libxml2-dev libxml2-utils libssl-dev
  xvfb xauth imagemagick poppler-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
