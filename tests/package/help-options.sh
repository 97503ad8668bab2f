# Sourced by the checks of this folder: option names as a program's --help
# lists them.

# Option names in plain text: a dash or two and a letter, after a line start,
# a blank or one of [ ( | , ".
options_in() {
    grep -oE '(^|[][[:space:](|,"])--?[A-Za-z][A-Za-z0-9-]*' | sed -E 's/^[^-]*//' | sort -u
}

# The options a help text of program $1 lists: those of its usage lines and
# those that start an option line ("  -h, --help   show this text"), not the
# ones its prose refers to.
help_options() {
    awk -v n="$1" '
        /Usage:/ || $1 == n { print; next }
        /^[[:space:]]+-/ { sub(/^[[:space:]]+/, ""); sub(/  .*/, ""); print }' | options_in
}

# The subcommands of program $1: the words after its name on usage lines.
help_subcommands() {
    grep -oE "(^|[[:space:]])$1 +[a-z][a-z0-9-]*" | awk '{print $NF}' | sort -u
}
