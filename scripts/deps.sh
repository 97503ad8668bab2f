#!/usr/bin/env bash
# Installs the Debian packages Kalverin needs, if any is missing.
# Usage: scripts/deps.sh [extra packages...]
set -euo pipefail
pkgs=(build-essential cmake qt6-base-dev qt6-serialport-dev libqcustomplot-dev
      libgl-dev qt6-tools-dev qt6-l10n-tools qt6-translations-l10n fonts-liberation2 poppler-utils dbus xvfb xauth
      openbox xdotool x11-utils
      # tools/check-package.sh and the checks in tests/package
      lintian appstream desktop-file-utils man-db groff-base bsdextrautils
      bash-completion
      # the command-line tests run under a German locale
      locales "$@")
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

# The command-line tests check that a German locale changes neither the
# CSV's numbers nor the program's own texts: the locale must exist, or
# glibc falls back to C and the check proves nothing.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    echo "Generating the de_DE.UTF-8 locale"
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
    $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
