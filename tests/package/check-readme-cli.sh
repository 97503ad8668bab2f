#!/usr/bin/env bash
# Compares the README's command-line section with what kalverin-cli says of
# itself and with its manual page, so that none of the three drifts:
#
#   check-readme-cli.sh KALVERIN_CLI README.md PAGE.1 DATA_DIR
#
# - The README's usage block has a line for exactly the subcommands of
#   `kalverin-cli --help`, each naming exactly the options of
#   `kalverin-cli SUBCOMMAND --help`.
# - Every "--lang a|b|c" in the README, the page and the help texts offers
#   the languages the parser takes.
# - Every exit status the page's EXIT STATUS lists is named in the README's
#   and in `kalverin-cli --help`'s.
# - The page's FILES names every list the package installs (DATA_DIR/*.lst).
set -uo pipefail
cli=$1
readme=$2
page=$3
data=$4
name=kalverin-cli
fail=0
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
problem() { echo "FAIL: $*"; fail=1; }
. "$(dirname "$0")/help-options.sh"
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 HOME=$tmp XDG_CONFIG_HOME=$tmp/config

plain() { sed -E 's/\\-/-/g; s/\\f[BIRP]//g; s/\\(~|&|\^|\|)//g; s/\\e/\\/g; s/"//g'; }

# The README's section: from its heading to the next one.
awk '/^## Command line/ { on=1; next } on && /^## / { exit } on' "$readme" >"$tmp/section"
[ -s "$tmp/section" ] || { echo "FAIL: no '## Command line' section in $readme"; exit 1; }

# The usage block: indented lines starting with the program's name, with
# their continuation lines (indented further, starting with an option).
awk -v n="$name" '
    $1 == n && /^    / { if (line) print line; line = $0; next }
    line && /^      +[[-]/ { line = line " " $0; next }
    { if (line) print line; line = "" }
    END { if (line) print line }' "$tmp/section" | sed -E 's/^ +//; s/ +/ /g' >"$tmp/usage"

"$cli" --help >"$tmp/help.txt" || problem "'$name --help' failed"
help_subcommands "$name" <"$tmp/help.txt" >"$tmp/help.cmds"
awk '{print $2}' "$tmp/usage" | sort -u >"$tmp/readme.cmds"
if ! diff -q "$tmp/help.cmds" "$tmp/readme.cmds" >/dev/null; then
    problem "README usage block: subcommands [$(echo $(cat "$tmp/readme.cmds"))], --help [$(echo $(cat "$tmp/help.cmds"))]"
fi

for cmd in $(cat "$tmp/help.cmds"); do
    "$cli" "$cmd" --help >"$tmp/help-$cmd.txt" || problem "'$name $cmd --help' failed"
    cat "$tmp/help-$cmd.txt" >>"$tmp/all-help.txt"
    help_options "$name" <"$tmp/help-$cmd.txt" >"$tmp/help-$cmd.opts"
    grep -E "^$name $cmd( |$)" "$tmp/usage" | options_in >"$tmp/readme-$cmd.opts"
    missing=$(comm -23 "$tmp/help-$cmd.opts" "$tmp/readme-$cmd.opts" | tr '\n' ' ')
    extra=$(comm -13 "$tmp/help-$cmd.opts" "$tmp/readme-$cmd.opts" | tr '\n' ' ')
    [ -z "$missing" ] || problem "README usage of '$cmd': in --help but not in the README: $missing"
    [ -z "$extra" ] || problem "README usage of '$cmd': in the README but not in --help: $extra"
done

# Languages: what the parser takes, from its own message for a wrong one.
langs=$("$cli" ident --port virtual:ml41 --lang xx 2>&1 >/dev/null | grep -oE -- '--lang must be [a-z, ]+' \
        | sed -E 's/--lang must be //; s/,? not.*//; s/( or |, )/\n/g' | sed '/^$/d' | sort -u | paste -sd'|')
[ -n "$langs" ] || problem "no languages in the message for '--lang xx'"
for src in "README:$tmp/section" "page:$page" "--help:$tmp/all-help.txt"; do
    label=${src%%:*}
    file=${src#*:}
    # One line, the page's macros gone, "a | b" as "a|b": a synopsis
    # spreads an option over lines.
    plain <"$file" | tr '\n' ' ' | sed -E 's/(^| )\.[A-Z]+ / /g; s/ *\| */|/g' \
        | grep -oE -- '--lang +\[?[a-z]+(\|[a-z]+)+' | sed -E 's/--lang +\[?//' | sort -u >"$tmp/offered"
    while read -r offered; do
        [ "$(tr '|' '\n' <<<"$offered" | sort -u | paste -sd'|')" = "$langs" ] \
            || problem "$label offers --lang $offered; the program takes $langs"
    done <"$tmp/offered"
done

# Exit statuses: those of the page, each in the README's and the help's.
awk '/^\.SH /{ on = /EXIT STATUS/; next } on' "$page" \
    | awk 'tp { print; tp=0; next } /^\.TP/ { tp=1 }' | plain | grep -oE '[0-9]+' | sort -un >"$tmp/statuses"
[ -s "$tmp/statuses" ] || problem "no exit statuses in the page's EXIT STATUS"
readme_status=$(grep -A12 -i 'exit status' "$tmp/section")
help_status=$(sed -n '/^Exit status/,/^$/p' "$tmp/help.txt")
while read -r n; do
    grep -qE "(^|[^0-9])$n([^0-9]|$)" <<<"$readme_status" || problem "exit status $n is in the page but not in the README"
    grep -qE "(^|[^0-9])$n([^0-9]|$)" <<<"$help_status" || problem "exit status $n is in the page but not in '$name --help'"
done <"$tmp/statuses"

# Lists: every one the package installs is named in the page's FILES.
files=$(awk '/^\.SH /{ on = /FILES/; next } on' "$page" | plain)
for lst in "$data"/*.lst; do
    base=$(basename "$lst")
    grep -qF "$base" <<<"$files" || problem "the page's FILES does not name $base"
done

[ "$fail" -eq 0 ] && echo "ok: the README's command line, the page and --help agree"
exit "$fail"
