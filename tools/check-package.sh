#!/usr/bin/env bash
# Builds the Debian package and checks it as Debian and a user would meet it:
# lintian (no error, no warning), the AppStream metadata, the desktop entry,
# the files where udev and man look for them, and the unpacked programs run
# from a temporary root, finding their data beside themselves.
#
#   tools/check-package.sh [BUILD_DIR]
#
# BUILD_DIR: a configured build folder whose programs are packaged (the test
# command passes its own); the package itself is made in a folder of its
# own.  Without it, build-pkg/ is configured without tests and benchmarks.
# Exit status: 0 all checks passed, 1 a check failed, 77 a tool is missing.
set -uo pipefail
cd "$(dirname "$0")/.."
src=$PWD

missing=()
for t in cmake cpack lintian appstreamcli desktop-file-validate dpkg-deb man gzip; do
    command -v "$t" >/dev/null || missing+=("$t")
done
if ((${#missing[@]})); then
    echo "SKIP: missing ${missing[*]} (scripts/deps.sh installs them)"
    exit 77
fi

start=$SECONDS
fail=0
problem() { echo "FAIL: $*"; fail=1; }
step() { echo "== $*"; }

if [ $# -ge 1 ]; then
    build=$(cd "$1" && pwd) || exit 1
else
    build=$src/build-pkg
    launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DKALVERIN_BUILD_TESTS=OFF -DKALVERIN_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null || exit 1
fi
[ -f "$build/CPackConfig.cmake" ] || { echo "FAIL: $build is no configured build folder"; exit 1; }

# Outside the build tree: a program run from inside it may fall back to the
# source tree's data, which would hide a package without its data.
work=$(mktemp -d "${TMPDIR:-/tmp}/kalverin-package.XXXXXX")
trap 'rm -rf "$work"' EXIT

step "building what the package holds ($build)"
cmake --build "$build" -j2 --target kalverin kalverin-cli kalverin-ecusim kalverin_man kalverin_changelog \
    >"$work/build.log" 2>&1 || { tail -30 "$work/build.log"; echo "FAIL: build"; exit 1; }

step "cpack -G DEB"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/cpack" >"$work/cpack.log" 2>&1 \
    || { cat "$work/cpack.log"; echo "FAIL: cpack"; exit 1; }
debs=("$work"/cpack/kalverin_*.deb)
[ -f "${debs[0]}" ] || { cat "$work/cpack.log"; echo "FAIL: cpack made no kalverin_*.deb"; exit 1; }
deb=${debs[0]}
echo "$(basename "$deb"): $(du -k "$deb" | cut -f1) KB"

step "lintian"
# Errors and warnings fail; informational tags are shown for a look.
lintian --fail-on error,warning --display-info --tag-display-limit 0 "$deb" 2>&1 \
    | grep -v 'running with root privileges' | tee "$work/lintian.txt"
[ "${PIPESTATUS[0]}" -eq 0 ] || problem "lintian"
grep -qE '^[EW]: ' "$work/lintian.txt" && problem "lintian reports errors or warnings"

root=$work/root
dpkg-deb -x "$deb" "$root" || { echo "FAIL: dpkg-deb -x"; exit 1; }
version=$(dpkg-deb -f "$deb" Version)

step "files where the system looks for them"
for f in usr/bin/kalverin usr/bin/kalverin-cli usr/bin/kalverin-ecusim \
         usr/share/kalverin/BN.lst usr/share/kalverin/AC.lst usr/share/kalverin/ErrE.lst \
         usr/share/kalverin/ErrR.lst usr/share/kalverin/ErrD.lst usr/share/kalverin/ChkE.lst usr/share/kalverin/ChkR.lst usr/share/kalverin/ChkD.lst usr/share/kalverin/help/en/index.html usr/share/kalverin/help/ru/index.html usr/share/kalverin/help/de/index.html \
         usr/share/applications/kalverin.desktop usr/share/icons/hicolor/scalable/apps/kalverin.svg \
         lib/udev/rules.d/60-kalverin-ftdi-latency.rules \
         usr/share/doc/kalverin/copyright usr/share/doc/kalverin/changelog.gz \
         usr/share/man/man1/kalverin.1.gz usr/share/man/man1/kalverin-cli.1.gz usr/share/man/man1/kalverin-ecusim.1.gz \
         usr/share/bash-completion/completions/kalverin-cli; do
    [ -f "$root/$f" ] || problem "/$f is not in the package"
done
stray=$(cd "$root" && find . -mindepth 1 -maxdepth 1 ! -name usr ! -name lib)
[ -z "$stray" ] || problem "outside /usr and /lib: $stray"
[ ! -e "$root/usr/local" ] || problem "the package installs under /usr/local"
changelog_version=$(gzip -dc "$root/usr/share/doc/kalverin/changelog.gz" | sed -nE '1s/^kalverin \(([^)]*)\).*/\1/p')
[ "$changelog_version" = "$version" ] \
    || problem "the changelog's newest entry is ${changelog_version:-none}, the package is $version"
bash -n "$root/usr/share/bash-completion/completions/kalverin-cli" || problem "the bash completion does not parse"

step "appstreamcli validate --no-net"
metainfo=("$root"/usr/share/metainfo/*.metainfo.xml)
if [ -f "${metainfo[0]}" ]; then
    appstreamcli validate --no-net "${metainfo[@]}" || problem "appstreamcli validate"
else
    problem "no /usr/share/metainfo/*.metainfo.xml in the package"
fi

step "desktop-file-validate"
desktop-file-validate "$root/usr/share/applications/kalverin.desktop" 2>&1 | tee "$work/desktop.txt"
[ "${PIPESTATUS[0]}" -eq 0 ] || problem "desktop-file-validate"
grep -qiE '(error|warning):' "$work/desktop.txt" && problem "desktop-file-validate reports errors or warnings"

step "the unpacked programs"
cli=$root/usr/bin/kalverin-cli
empty=$work/empty   # no data files in the current folder
mkdir -p "$empty"
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 KALVERIN_VIRTUAL_ECU=fast
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work
mkdir -p "$HOME"
if (cd "$empty" && "$cli" --help) >"$work/help.txt" 2>&1 && grep -q 'ident' "$work/help.txt"; then
    echo "kalverin-cli --help: $(wc -l <"$work/help.txt") lines"
else
    cat "$work/help.txt"
    problem "kalverin-cli --help"
fi
if grep -q -- '--version' "$work/help.txt"; then
    out=$(cd "$empty" && "$cli" --version 2>&1) || problem "kalverin-cli --version: $out"
    [[ $out == *"$version"* ]] || problem "kalverin-cli --version prints '$out', the package is $version"
    echo "kalverin-cli --version: $out"
fi

# The virtual ML4.1 names its unit by the lists, read from the unpacked
# /usr/share/kalverin: the current folder has none, and the build tree is
# not where the program runs from.
(cd "$empty" && timeout 120 "$cli" ident --port virtual:ml41) >"$work/ident.txt" 2>&1
status=$?
cat "$work/ident.txt"
[ "$status" -eq 0 ] || problem "kalverin-cli ident --port virtual:ml41 ended with status $status"
bosch=$(grep -iE '^bosch' "$work/ident.txt" | head -1 | sed -E 's/^[^:]*: *//; s/ //g')
engine=$(grep -E "^${bosch:-none}," "$root/usr/share/kalverin/BN.lst" | head -1 | cut -d, -f3)
if [ -z "$engine" ]; then
    problem "the unpacked BN.lst has no line for the virtual ECU's Bosch number '${bosch}'"
elif ! grep -qF -- "$engine" "$work/ident.txt"; then
    problem "ident does not name the engine '$engine' of the unpacked BN.lst: the data was not found beside the program"
fi
for d in /usr/share/kalverin /usr/local/share/kalverin; do
    [ -f "$d/BN.lst" ] && echo "note: $d/BN.lst exists on this machine; the program might have read it instead"
done

step "man -l"
for page in "$root"/usr/share/man/man1/*.1.gz; do
    # man's own warnings (as lintian asks it) fail, as does an empty page.
    warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || problem "$(basename "$page"): $warnings"
    text=$(MANWIDTH=80 man -l "$page" 2>/dev/null | col -bx)
    name=$(basename "$page" .1.gz)
    if grep -q '^NAME' <<<"$text" && grep -qE "^ +$name +- " <<<"$text"; then
        echo "$(basename "$page"): $(wc -l <<<"$text") lines"
    else
        problem "$(basename "$page") does not render a NAME section for $name"
    fi
done

echo "== $(basename "$deb"): $( ((fail)) && echo FAILED || echo passed) in $((SECONDS - start)) s"
exit "$fail"
