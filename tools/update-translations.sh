#!/usr/bin/env bash
# Refreshes translations/*.ts from the program's sources: new texts are
# added as unfinished, texts gone from the code are dropped.  Translate the
# new entries (Qt Linguist, or by hand) before committing.
# Usage: tools/update-translations.sh [lupdate]
set -euo pipefail
cd "$(dirname "$0")/.."
lupdate=${1:-}
if [ -z "$lupdate" ]; then
    for c in lupdate6 /usr/lib/qt6/bin/lupdate lupdate; do
        if command -v "$c" >/dev/null 2>&1; then lupdate=$c; break; fi
    done
fi
[ -n "$lupdate" ] || { echo "lupdate not found (Debian: qt6-l10n-tools)" >&2; exit 1; }
"$lupdate" -silent -locations none -no-obsolete -extensions cpp,h src -ts translations/kalverin_*.ts
