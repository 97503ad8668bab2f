#!/usr/bin/env bash
# The Windows programs end to end under Wine, against the native emulator
# through a COM port mapped to its pseudo-terminal: kalverin-cli.exe reads
# the same identification, faults and values as the Linux build; an
# actuator is switched off on the wire at the end of its run and after
# Ctrl+C; the installer installs and uninstalls silently and leaves the
# user's settings.
#   tests/windows/check-windows.sh BUILD_WIN NATIVE_BUILD
set -uo pipefail
win=$(cd "$1" && pwd)
native=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
ecusim="$native/bin/kalverin-ecusim"
export WINEPREFIX="$win/wineprefix-e2e" WINEDEBUG=-all
[ -d "$WINEPREFIX" ] || wineboot --init >/dev/null 2>&1
fails=0
pass() { echo "PASS: $*"; }
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }
cli="$win/bin/kalverin-cli.exe"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The Linux build's answers against an emulator of the same options.
native_run() { # OPTS -- ARGS...
    local opts=$1; shift 2
    "$ecusim" $opts >"$work/n.out" 2>&1 &
    local pid=$! i=0
    until grep -q '^PTY ' "$work/n.out" 2>/dev/null; do i=$((i + 1)); [ $i -lt 100 ] || break; sleep 0.1; done
    local pty; pty=$(sed -n 's/^PTY //p' "$work/n.out" | head -1)
    "$native/bin/kalverin-cli" "$@" --port "$pty" 2>/dev/null
    kill $pid 2>/dev/null; wait $pid 2>/dev/null
}
win_run() { # OPTS -- ARGS...
    local opts=$1; shift 2
    "$here/with-ecusim.sh" "$ecusim" "$WINEPREFIX" COM5 "$opts" -- sh -c 'wine "$0" "$@" --port COM5 2>/dev/null | tr -d "\r"' "$cli" "$@"
}

for sub in "ident --ecu m15" "faults --ecu m15" "switches --ecu m15" "ident --ecu m15 --json" "faults --ecu m15 --json"; do
    # shellcheck disable=SC2086
    n=$(native_run "--ecu m15" -- $sub)
    # shellcheck disable=SC2086
    w=$(win_run "--ecu m15" -- $sub)
    if [ -n "$n" ] && [ "$n" = "$w" ]; then pass "kalverin-cli.exe $sub reads what the Linux build reads"
    else fail "kalverin-cli.exe $sub"; diff <(echo "$n") <(echo "$w") | head -20; fi
done

# The ML4.1's 8861 baud: Wine's serial layer makes 38400 of it (its own
# divisor, unlike the FTDI and PL2303 drivers on Windows), and the tester
# must refuse a rate the driver did not take, naming the rate made.
w=$("$here/with-ecusim.sh" "$ecusim" "$WINEPREFIX" COM5 "--ecu ml41" -- sh -c \
    'wine "$0" ident --ecu ml41 --port COM5 >/dev/null 2>"$1"; echo "status $?"; tr -d "\r" <"$1"' "$cli" "$work/ml41.err")
if echo "$w" | grep -q '^status [1-9]' && echo "$w" | grep -q '8861 baud.*made 38400 baud'; then
    pass "ML4.1 at 8861 baud refused where the driver made another rate: $(echo "$w" | grep -m1 'made 38400')"
else fail "ML4.1 on a driver without 8861 baud"; echo "$w" | head; fi

# Live values: five sweeps of engine speed and battery voltage, numbers.
w=$(win_run "--ecu m15" -- live --ecu m15 --params ES,BAT --sweeps 5 --csv -)
rows=$(echo "$w" | grep -cE '^[0-9.]+,[0-9.]+,[0-9.]+' || true)
if [ "$rows" -ge 5 ]; then pass "kalverin-cli.exe live: $rows rows"; else fail "kalverin-cli.exe live"; echo "$w" | head; fi

# An actuator run to its end, and one cut short by Ctrl+C: in the
# emulator's trace the actuator query (title 04) is followed by the query
# after it (07) and the ECU's answer to that, before the line closes.
actuator_off_in_trace() {
    local trace=$1
    awk '/ECU <- [0-9A-F][0-9A-F] [0-9A-F][0-9A-F] 04/ {on=NR} on && NR>on && /ECU <- [0-9A-F][0-9A-F] [0-9A-F][0-9A-F] 07/ {off=NR} off && NR>off && /ECU -> / {ok=1} END {exit ok ? 0 : 1}' "$trace"
}
"$here/with-ecusim.sh" "$ecusim" "$WINEPREFIX" COM5 "--ecu m15" -- sh -c \
    'wine "$0" actuator injector --port COM5 --ecu m15 --seconds 2 >/dev/null 2>&1; cp "$KALVERIN_ECUSIM_OUT" "$1"' \
    "$cli" "$work/act.trace"
if actuator_off_in_trace "$work/act.trace"; then pass "actuator switched off on the wire at the end of its run"
else fail "actuator off at the end"; tail -20 "$work/act.trace"; fi

"$here/with-ecusim.sh" "$ecusim" "$WINEPREFIX" COM5 "--ecu m15" -- sh -c '
    wine "$0" actuator adsorber --port COM5 --ecu m15 --seconds 10 >/dev/null 2>&1 &
    p=$!
    i=0; until grep -q "actuator driven" "$KALVERIN_ECUSIM_OUT"; do i=$((i+1)); [ $i -lt 300 ] || break; sleep 0.1; done
    # Ctrl+C reaches a console program under Wine as SIGINT to its process.
    # (the bracket keeps this shell, whose text holds the words, out of it)
    pkill -INT -f "kalverin-cli[.]exe actuator"
    wait $p; echo "status $?" > "$1.status"
    sleep 0.5; cp "$KALVERIN_ECUSIM_OUT" "$1"' "$cli" "$work/ctrlc.trace"
if actuator_off_in_trace "$work/ctrlc.trace"; then pass "actuator switched off on the wire after Ctrl+C ($(cat "$work/ctrlc.trace.status" 2>/dev/null))"
else fail "actuator off after Ctrl+C"; tail -20 "$work/ctrlc.trace"; fi

# The report the window suite printed under Wine (tst_winwindow): one A4
# landscape page like the Linux build's, its fonts embedded, and the date
# and the parameters it was given readable in it.
pdf="$win/kalverin-windows-report.pdf"
if [ -f "$pdf" ] && [ -f "$win/kalverin-windows-report.txt" ]; then
    info=$(pdfinfo "$pdf" 2>/dev/null)
    text=$(pdftotext -layout "$pdf" - 2>/dev/null)
    missing=$(tr -d '\r' <"$win/kalverin-windows-report.txt" | while IFS= read -r line; do
        [ -n "$line" ] && ! printf '%s' "$text" | grep -qF -- "$line" && echo "$line"; done)
    if echo "$info" | grep -q '^Pages: *1$' && echo "$info" | grep -q '^Page size: *842 x 595 pts (A4)' \
        && [ -z "$missing" ] && ! pdffonts "$pdf" | awk 'NR>2 && $(NF-4)!="yes"' | grep -q .; then
        pass "the report printed under Wine: one A4 page, fonts embedded, its texts in place"
    else fail "the report printed under Wine"; echo "$info" | grep -E 'Pages|Page size'; echo "missing: $missing"; fi
elif [ -n "${KALVERIN_WIN_NO_WINDOW:-}" ]; then
    echo "NOT CHECKED: the report under Wine (the window suite was left out)"
else
    fail "no report from the window suite in $win (run the Windows suites first)"
fi

# The installer: silent install, the programs and data in place, silent
# uninstall, the user's settings kept.
setup=$(ls "$win"/Kalverin-*-win64-setup.exe 2>/dev/null | head -1)
if [ -z "$setup" ]; then
    fail "no installer in $win"
else
    target="$WINEPREFIX/drive_c/Program Files/Kalverin"
    wine reg add 'HKCU\SOFTWARE\Kalverin' /v IFace /t REG_SZ /d ENG /f >/dev/null 2>&1
    wine "$setup" /S >/dev/null 2>&1
    wineserver -w
    if [ -f "$target/bin/kalverin.exe" ] && [ -f "$target/bin/kalverin-cli.exe" ] && [ -f "$target/share/kalverin/BN.lst" ] \
        && [ -f "$target/bin/platforms/qwindows.dll" ]; then
        pass "installed silently into Program Files"
        v=$(wine "$target/bin/kalverin-cli.exe" --version 2>/dev/null | tr -d '\r')
        [ -n "$v" ] && pass "installed kalverin-cli.exe runs: $v" || fail "installed kalverin-cli.exe does not run"
        # The lists, the fault guides and the translations come from the
        # install folder: the virtual M1.5's identification and faults in
        # Russian, with what to check, as the Linux build gives them.
        for sub in "ident --lang ru" "faults --lang ru --guide"; do
            # shellcheck disable=SC2086
            n=$(KALVERIN_VIRTUAL_ECU=fast "$native/bin/kalverin-cli" $sub --port virtual:m15 2>/dev/null)
            # shellcheck disable=SC2086
            i=$(cd "$work" && KALVERIN_VIRTUAL_ECU=fast wine "$target/bin/kalverin-cli.exe" $sub --port virtual:m15 2>/dev/null | tr -d '\r')
            if [ -n "$n" ] && [ "$n" = "$i" ]; then pass "installed kalverin-cli.exe $sub reads what the Linux build reads"
            else fail "installed kalverin-cli.exe $sub"; diff <(echo "$n") <(echo "$i") | head -10; fi
        done
    else
        fail "silent install"; ls -R "$target" 2>/dev/null | head -20
    fi
    wine "$target/Uninstall.exe" /S >/dev/null 2>&1
    wineserver -w; sleep 2
    if [ ! -f "$target/bin/kalverin.exe" ]; then pass "uninstalled silently"; else fail "silent uninstall"; fi
    if wine reg query 'HKCU\SOFTWARE\Kalverin' /v IFace 2>/dev/null | grep -q ENG; then pass "the user's settings stay after uninstalling"
    else fail "the settings went with the uninstaller"; fi
fi

echo "windows check: $fails failed"
[ $fails -eq 0 ]
