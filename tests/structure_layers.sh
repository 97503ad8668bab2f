#!/bin/sh
# The window, the dialogs and the command-line tester act on the ECU only
# through the session.  From the link and the interpreter they may include
# only the plain-type headers named here; adding one is a decision made
# in this list, in review, not in passing.
set -e
cd "$(dirname "$0")/.."
allowed="
Block.h          block titles and codes
QueryCatalogue.h query codes and templates
SharedFlags.h    ECU types and the type setting
InterpretTypes.h value types the interpreter reports
Decoders.h       value formats of the parameters
ParamSelection.h the parameter table
FaultMemory.h    fault descriptions
LinkReasons.h    why a link failed or ended
LinkCounters.h   counts of the link
LinkTrace.h      trace events and files
Eprom.h          the EPROM image file and its description
TextFiles.h      where data files are found
Translations.h   the program's texts in a language, and the installed translators
AdapterCheck.h   the adapter check (the session is asked first whether it holds the port)
"
names=$(echo "$allowed" | awk 'NF { print $1 }')
lower=$(cd src/link && ls *.h; cd ../interpret && ls *.h)
status=0
for f in src/mainwindow/* src/dialogs/* src/cli/*; do
    for inc in $(sed -n 's/^#include [<"]\([^>"]*\)[>"].*/\1/p' "$f"); do
        echo "$lower" | grep -qx "$inc" || continue
        if ! echo "$names" | grep -qx "$inc"; then
            echo "$f includes $inc from below the session"
            status=1
        fi
    done
done
exit $status
