#!/bin/sh
# Runs a test program in a private X server (Xvfb on a free display) with the
# openbox window manager, then stops both.  Usage: run_under_wm.sh program [args]
# Exit code 77 (a skipped test) when Xvfb or openbox is not installed.
set -u
for tool in Xvfb openbox xprop xdotool; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed (scripts/deps.sh)"; exit 77; }
done
work=$(mktemp -d)
cleanup() {
    [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null
    [ -n "${x_pid:-}" ] && kill "$x_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT INT TERM
# Xvfb picks a free display itself and writes its number to fd 3.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" </dev/null >"$work/xvfb.log" 2>&1 &
x_pid=$!
i=0
while [ ! -s "$work/display" ]; do
    i=$((i + 1))
    if [ $i -gt 200 ] || ! kill -0 "$x_pid" 2>/dev/null; then
        echo "Xvfb did not start:"; cat "$work/xvfb.log"; exit 1
    fi
    sleep 0.05
done
DISPLAY=:$(cat "$work/display")
export DISPLAY
# The server answers a client before the window manager is started: seen
# once, openbox started on the display's announcement could not open it.
i=0
until xprop -root >/dev/null 2>&1; do
    i=$((i + 1))
    if [ $i -gt 200 ] || ! kill -0 "$x_pid" 2>/dev/null; then
        echo "Xvfb does not answer on $DISPLAY:"; cat "$work/xvfb.log"; exit 1
    fi
    sleep 0.05
done
# The window manager is up when it has announced itself on the root
# window; started again if it ended without doing so.
attempt=0
while :; do
    attempt=$((attempt + 1))
    openbox --sm-disable </dev/null >"$work/openbox.log" 2>&1 &
    wm_pid=$!
    i=0
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
        i=$((i + 1))
        if [ $i -gt 200 ] || ! kill -0 "$wm_pid" 2>/dev/null; then
            break
        fi
        sleep 0.05
    done
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    kill "$wm_pid" 2>/dev/null
    wait "$wm_pid" 2>/dev/null
    if [ $attempt -ge 3 ]; then
        echo "openbox did not start:"; cat "$work/openbox.log"; exit 1
    fi
done
QT_QPA_PLATFORM=xcb "$@" </dev/null
