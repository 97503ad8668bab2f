#!/bin/sh
# Runs a Windows program that opens windows under Wine, on the display the
# caller set up (run_under_wm.sh), in a prefix of its own.  Wine's desktop
# belongs to the prefix's server and takes its display driver from the
# process that started it: a server started by a display-less suite (the
# console suites share the common prefix) gives a desktop on which no window
# can be created.  So this prefix's server is stopped first and started
# again here, where DISPLAY is set.
#   on-display.sh WINEPREFIX -- COMMAND...
set -eu
prefix=$1
shift
[ "${1:-}" = "--" ] && shift
[ -n "${DISPLAY:-}" ] || { echo "on-display.sh: no DISPLAY" >&2; exit 1; }
export WINEPREFIX="$prefix"
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
# On a display a new prefix would ask in a dialog whether to fetch Wine's
# .NET and HTML engines, and wait for an answer nobody gives: neither is
# used here, so both are left out.
[ -d "$prefix" ] || WINEDLLOVERRIDES="mscoree=;mshtml=" wineboot --init >/dev/null 2>&1
exec "$@"
