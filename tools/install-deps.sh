#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need; does nothing when all
# are present. Uses sudo when not run as root.
set -euo pipefail
packages=(
    cmake g++ make pkg-config git
    dpkg-dev file desktop-file-utils shared-mime-info
    libgtest-dev libgmock-dev libbenchmark-dev
    qt6-base-dev qt6-base-dev-tools libgl-dev
    fonts-dejavu-core fonts-liberation
    clang libclang-rt-14-dev
    libre2-dev zlib1g-dev
    openssl python3-hl7
    man-db groff-base
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
