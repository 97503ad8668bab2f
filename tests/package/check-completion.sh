#!/usr/bin/env bash
# Completes kalverin-cli command lines with its bash completion, as bash
# would on Tab, and compares what is offered with what the program says it
# takes: the subcommands and options of its --help texts, the parameter
# names `live --help` lists and the ports `kalverin-cli ports` prints.
#
#   check-completion.sh KALVERIN_CLI COMPLETION_FILE
set -uo pipefail
cli=$1
completion=$2
name=kalverin-cli
fail=0
problem() { echo "FAIL: $*"; fail=1; }
. "$(dirname "$0")/help-options.sh"

lib=/usr/share/bash-completion/bash_completion
[ -r "$lib" ] || { echo "SKIP: $lib missing (the bash-completion package; scripts/deps.sh installs it)"; exit 77; }
export LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen
. "$lib"
. "$completion"
# The completion runs the program for its ports as the user typed it.
kalverin-cli() { "$cli" "$@"; }

# complete WORD... : what Tab offers for the last word, one a line, sorted.
complete_line() {
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _kalverin_cli "$name" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort -u
}

expect() { # what, expected (lines), offered (lines)
    if [ "$2" != "$3" ]; then
        problem "$1: offered [$(echo $3)], expected [$(echo $2)]"
    fi
}

top=$("$cli" --help)
commands=$(help_subcommands "$name" <<<"$top")
[ -n "$commands" ] || problem "no subcommands found in '$name --help'"
expect "subcommands" "$(printf '%s\n' $commands --help | sort -u)" "$(complete_line "$name" "")"

for cmd in $commands; do
    opts=$("$cli" "$cmd" --help | help_options "$name")
    expect "options of $cmd" "$(printf '%s\n' $opts --help | sed '/^$/d' | sort -u)" \
        "$(complete_line "$name" "$cmd" "--")"
done

# An option already on the line is not offered again (a second one is a
# usage error).
offered=$(complete_line "$name" ident --port virtual:ml41 --json "--")
grep -qx -- --json <<<"$offered" && problem "--json offered twice on 'ident --json'"
grep -qx -- --port <<<"$offered" && problem "--port offered twice on 'ident --port ...'"

# Values: what --port, --params, --ecu and --lang take.
ports=$("$cli" ports | cut -f1 | sort -u)
expect "--port" "$ports" "$(complete_line "$name" ident --port "")"
expect "--port virt" "$(grep '^virtual:' <<<"$ports")" "$(complete_line "$name" ident --port "virt")"

names=$("$cli" live --help | grep -oE '[A-Za-z0-9]+(,[A-Za-z0-9]+){5,}' | head -1 | tr ',' '\n' | sort -u)
[ -n "$names" ] || problem "no parameter list found in 'live --help'"
expect "--params" "$names" "$(complete_line "$name" live --params "")"
# After a comma: the names not given yet, behind what was typed.
rest=$(grep -vx ES <<<"$names" | sed 's/^/ES,/' | sort -u)
expect "--params ES," "$rest" "$(complete_line "$name" live --params "ES,")"

ident_usage=$("$cli" ident --help | grep -m1 'Usage:')
for opt in --ecu --lang; do
    values=$(grep -oE -- "$opt [a-z0-9]+(\|[a-z0-9]+)+" <<<"$ident_usage" | cut -d' ' -f2 | tr '|' '\n' | sort -u)
    [ -n "$values" ] || problem "no values of $opt on the usage line '$ident_usage'"
    expect "$opt" "$values" "$(complete_line "$name" ident "$opt" "")"
done

actuators=$("$cli" actuator --help | grep -m1 'Usage:' | grep -oE '[a-z]+(\|[a-z]+)+' | head -1 | tr '|' '\n' | sort -u)
expect "actuator" "$actuators" "$(complete_line "$name" actuator "")"

[ "$fail" -eq 0 ] && echo "ok: the completion offers what $name --help lists"
exit "$fail"
