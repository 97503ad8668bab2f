#!/usr/bin/env bash
# The .ts files hold every text of the sources and a translation of each:
# lupdate over the sources must leave a copy of them unchanged, and no
# message may be unfinished.
# Usage: check-translations.sh LUPDATE SOURCE_DIR
set -euo pipefail
lupdate=$1
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The same command a developer runs, on a copy of the .ts files.
mkdir -p "$work/translations" "$work/tools"
cp "$src"/translations/kalverin_*.ts "$work/translations/"
cp "$src/tools/update-translations.sh" "$work/tools/"
ln -s "$src/src" "$work/src"
"$work/tools/update-translations.sh" "$lupdate"
status=0
for ts in "$src"/translations/kalverin_*.ts; do
    name=$(basename "$ts")
    if ! diff -u "$ts" "$work/translations/$name"; then
        echo "FAIL: $name is not what lupdate makes of the sources: run tools/update-translations.sh and translate" >&2
        status=1
    fi
    if grep -n 'type="unfinished"' "$ts"; then
        echo "FAIL: $name has unfinished messages (above)" >&2
        status=1
    fi
done
[ $status -eq 0 ] && echo "translations complete: $(ls "$src"/translations/kalverin_*.ts | wc -l) files"
exit $status
