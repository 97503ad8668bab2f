#!/bin/sh
# Runs a Windows command under Wine with a COM port served by the native
# emulator: kalverin-ecusim on a pseudo-terminal, the port mapped to it in
# the test prefix's registry.  The emulator's output (its trace) is left in
# the file KALVERIN_ECUSIM_OUT names, for the command to read.
#   with-ecusim.sh ECUSIM WINEPREFIX COMn "ECUSIM OPTIONS" -- COMMAND...
set -eu
ecusim=$1 prefix=$2 com=$3 opts=$4
shift 4
[ "${1:-}" = "--" ] && shift
export WINEPREFIX="$prefix" WINEDEBUG=-all
work=$(mktemp -d)
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    wine reg delete 'HKLM\Software\Wine\Ports' /v "$com" /f >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
[ -d "$prefix" ] || wineboot --init >/dev/null 2>&1
# shellcheck disable=SC2086
"$ecusim" $opts --trace >"$work/ecusim.out" 2>&1 &
pid=$!
i=0
until grep -q '^PTY ' "$work/ecusim.out" 2>/dev/null; do
    i=$((i + 1))
    [ $i -lt 100 ] || { echo "the emulator did not start:" >&2; cat "$work/ecusim.out" >&2; exit 1; }
    sleep 0.1
done
pty=$(sed -n 's/^PTY //p' "$work/ecusim.out" | head -1)
ln -s "$pty" "$work/port"
wine reg add 'HKLM\Software\Wine\Ports' /v "$com" /t REG_SZ /d "$work/port" /f >/dev/null
# The mapping takes at the next start of the prefix's server.
wineserver -k 2>/dev/null || true
export KALVERIN_TEST_COM="$com" KALVERIN_ECUSIM_OUT="$work/ecusim.out"
set +e
"$@"
rc=$?
exit $rc
