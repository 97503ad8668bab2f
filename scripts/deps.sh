#!/usr/bin/env bash
# Installs the Debian packages Kalverin needs, if any is missing.
# Usage: scripts/deps.sh [extra packages...]
set -euo pipefail
pkgs=(build-essential cmake qt6-base-dev qt6-serialport-dev libqcustomplot-dev
      libgl-dev fonts-liberation2 poppler-utils dbus xvfb xauth
      openbox xdotool x11-utils
      # tools/check-package.sh and the checks in tests/package
      lintian appstream desktop-file-utils man-db groff-base bsdextrautils
      bash-completion "$@")
missing=()
for p in "${pkgs[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -qq </dev/null
    $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
fi
