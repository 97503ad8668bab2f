#!/usr/bin/env bash
# Compares the options a manual page describes with those its program's
# --help lists, so that neither drifts from the other.
#
#   check-man-options.sh PROGRAM PAGE.1
#
# - The options of the OPTIONS tags (.TP entries starting with a dash) must
#   be exactly the options `PROGRAM --help` lists, with those of
#   `PROGRAM SUBCOMMAND --help` for each subcommand.
# - A program with subcommands (usage lines "NAME word ..."): the page's
#   SUBCOMMANDS tags are exactly those, and the page's synopsis line of each
#   subcommand names exactly the options of `PROGRAM SUBCOMMAND --help`.
# - Every option in the synopsis and in an example command line of PROGRAM
#   is one the page describes.
# A program that does not answer --help (a window that just opens) lists no
# options: its page must then describe none.
set -uo pipefail

prog=$1
page=$2
name=$(basename "$prog")
fail=0
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

problem() { echo "FAIL: $name: $*"; fail=1; }

. "$(dirname "$0")/help-options.sh"

# Troff to plain text, enough for option names: \- is a dash, font and
# spacing escapes go, quotes too.
plain() {
    sed -E 's/\\-/-/g; s/\\f[BIRP]//g; s/\\(~|&|\^|\|)//g; s/\\e/\\/g; s/"//g'
}

# --- the program's side -----------------------------------------------------
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8
export HOME=$tmp XDG_CONFIG_HOME=$tmp/config XDG_RUNTIME_DIR=$tmp
help() { timeout -k 5 10 "$prog" "$@" --help </dev/null 2>"$tmp/err"; }
help >"$tmp/help.txt"
status=$?
if [ "$status" -eq 124 ]; then
    echo "note: $name does not answer --help (it kept running): no options of its own"
    : >"$tmp/help.txt"
elif [ "$status" -ne 0 ]; then
    problem "'$name --help' ended with status $status: $(head -c 300 "$tmp/err")"
fi
help_options "$name" <"$tmp/help.txt" >"$tmp/help.opts"

# Subcommands: the words after the program's name on the usage lines.
help_subcommands "$name" <"$tmp/help.txt" >"$tmp/help.cmds"

for cmd in $(cat "$tmp/help.cmds"); do
    if ! help "$cmd" >"$tmp/help-$cmd.txt"; then
        problem "'$name $cmd --help' failed: $(head -c 300 "$tmp/err")"
    fi
    help_options "$name" <"$tmp/help-$cmd.txt" | tee -a "$tmp/help.opts" >"$tmp/help-$cmd.opts"
done
sort -u -o "$tmp/help.opts" "$tmp/help.opts"

# --- the page's side --------------------------------------------------------
[ -r "$page" ] || { echo "FAIL: $page cannot be read"; exit 1; }

# Section by section: "SECTION<TAB>line".
awk '/^\.SH /{ sec=$0; sub(/^\.SH +/, "", sec); gsub(/"/, "", sec); next }
     { print sec "\t" $0 }' "$page" >"$tmp/sections"

section() { awk -F'\t' -v s="$1" '$1 == s { sub(/^[^\t]*\t/, ""); print }' "$tmp/sections"; }

# The tag line after each .TP.
tags() { awk 'tp { print; tp=0; next } /^\.TP/ { tp=1 }'; }

section OPTIONS | tags | plain | sed -E 's/^\.[A-Z]+ +//' \
    | grep -E '^-' | options_in >"$tmp/page.opts"
section SUBCOMMANDS | tags | plain | sed -E 's/^\.[A-Z]+ +//' \
    | awk '{print $1}' | sort -u >"$tmp/page.cmds"

compare() { # what, file from help, file from page
    local extra missing
    missing=$(comm -23 "$2" "$3" | tr '\n' ' ')
    extra=$(comm -13 "$2" "$3" | tr '\n' ' ')
    [ -z "$missing" ] || problem "$1: in --help but not in the page: $missing"
    [ -z "$extra" ] || problem "$1: in the page but not in --help: $extra"
}

compare "options" "$tmp/help.opts" "$tmp/page.opts"
compare "subcommands" "$tmp/help.cmds" "$tmp/page.cmds"

# The synopsis, one entry per .br, joined.
section SYNOPSIS | plain | sed -E 's/^\.[A-Z]+ *//' \
    | awk '/^\.br/ || /^br$/ { print line; line=""; next } { line = line " " $0 } END { print line }' \
    | sed -E 's/^ +//' >"$tmp/synopsis"
for cmd in $(cat "$tmp/help.cmds"); do
    grep -E "^$name +$cmd( |$)" "$tmp/synopsis" | options_in >"$tmp/syn-$cmd.opts"
    compare "synopsis of '$cmd'" "$tmp/help-$cmd.opts" "$tmp/syn-$cmd.opts"
done

# Command lines of this program in the synopsis and the examples, with their
# continuation lines.
{
    cat "$tmp/synopsis"
    section EXAMPLES | plain | awk '
        /^\.EX/ { ex=1; next } /^\.EE/ { ex=0; next }
        ex { sub(/^\$ +/, ""); if (cont) { line = line " " $0 } else { line = $0 }
             cont = sub(/\\$/, "", line); if (!cont) print line }'
} | awk -v n="$name" '$1 == n' | options_in >"$tmp/used.opts"
unknown=$(comm -23 "$tmp/used.opts" "$tmp/page.opts" | tr '\n' ' ')
[ -z "$unknown" ] || problem "the synopsis or an example uses options the page does not describe: $unknown"
grep -q . "$tmp/used.opts" || [ ! -s "$tmp/page.opts" ] \
    || problem "no example or synopsis line of $name uses an option"

if [ "$fail" -eq 0 ]; then
    echo "ok: $name: $(wc -l <"$tmp/page.opts") options$( [ -s "$tmp/page.cmds" ] && echo ", $(wc -l <"$tmp/page.cmds") subcommands") agree with --help"
fi
exit "$fail"
