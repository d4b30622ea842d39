#!/usr/bin/env bash
# Installs the built program into a scratch prefix and checks what lands there,
# starts the installed program from another folder under Xvfb, and builds the
# Debian package and checks its file list and dependencies.
# Usage: check_install.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d /tmp/kchess-install-XXXXXX)
xvfb_pid=""
kchess_pid=""
cleanup() {
    [ -n "$kchess_pid" ] && kill "$kchess_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Polls a command for up to 15 seconds.
wait_for() {
    local what=$1; shift
    for _ in $(seq 150); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
    fail "timed out waiting for $what"
}

# ------------------------------------------------------------ install
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/kchess share/kchess/KCHESS.HTM share/applications/org.korvax.kchess.desktop \
         share/metainfo/org.korvax.kchess.metainfo.xml share/icons/hicolor/64x64/apps/kchess.png \
         share/man/man1/kchess.1; do
    [ -f "$prefix/$f" ] || fail "not installed: $f"
done
desktop-file-validate "$prefix/share/applications/org.korvax.kchess.desktop" || fail "desktop entry"
appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/org.korvax.kchess.metainfo.xml" >/dev/null \
    || fail "AppStream metadata"
[ "$(file -b --mime-type "$prefix/share/icons/hicolor/64x64/apps/kchess.png")" = image/png ] || fail "icon"
identify -format '%wx%h' "$prefix/share/icons/hicolor/64x64/apps/kchess.png" | grep -qx 64x64 || fail "icon size"
warnings=$(groff -man -ww -z "$prefix/share/man/man1/kchess.1" 2>&1)
[ -z "$warnings" ] || fail "man page: $warnings"

# ------------------------------------------------------------ the installed program, from another folder
exec 5< <(Xvfb -displayfd 1 -screen 0 1000x740x24 -nolisten tcp 2>/dev/null & echo "pid $!")
read -r _ xvfb_pid <&5
read -r display <&5 || fail "Xvfb did not start"
export DISPLAY=:$display QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work/xdg NO_AT_BRIDGE=1
mkdir -m 700 "$XDG_RUNTIME_DIR"
mkdir "$work/elsewhere"
cd "$work/elsewhere"

# No arguments: the startup dialog; F1 finds the installed help page and
# writes no copy into this folder.
"$prefix/bin/kchess" & kchess_pid=$!
wait_for "startup dialog" xdotool search --onlyvisible --name 'Startup'
dialog=$(xdotool search --onlyvisible --name 'Startup' | head -1)
xdotool windowfocus --sync "$dialog" key F1
if ! command -v xdg-open >/dev/null; then
    wait_for "help window" xdotool search --onlyvisible --name '^Korvax Chess - Help$'
fi
[ ! -e KCHESS.HTM ] || fail "the help page was copied although the installed one exists"
xdotool windowfocus --sync "$dialog" key Escape
wait_for "exit after Cancel" bash -c "! kill -0 $kchess_pid"
wait "$kchess_pid" || fail "exit code $? after Cancel"
kchess_pid=""

# A server: its temporary font file goes into this folder, and the window shows.
port=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$prefix/bin/kchess" "$port" & kchess_pid=$!
wait_for "server window" xdotool search --onlyvisible --name '^Korvax Chess , Listening\.\.\.$'
ls F_*.TTF >/dev/null 2>&1 || fail "no piece font file in the current folder"
[ -n "${KCHESS_INSTALL_SHOT:-}" ] && import -window root "$KCHESS_INSTALL_SHOT"
kill "$kchess_pid"; wait "$kchess_pid" 2>/dev/null || true
kchess_pid=""

# ------------------------------------------------------------ the Debian package
cd "$work"
cpack --config "$build/CPackConfig.cmake" -B "$work/pkg" >/dev/null
deb=$(ls "$work"/pkg/kchess_*.deb)
files=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/bin/kchess ./usr/share/kchess/KCHESS.HTM ./usr/share/applications/org.korvax.kchess.desktop \
         ./usr/share/metainfo/org.korvax.kchess.metainfo.xml ./usr/share/icons/hicolor/64x64/apps/kchess.png \
         ./usr/share/man/man1/kchess.1; do
    grep -qx -- "$f" <<<"$files" || fail "package lacks $f"
done
depends=$(dpkg-deb -f "$deb" Depends)
names=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//')
for lib in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6multimedia6 fonts-dejavu-core; do
    grep -qxF "$lib" <<<"$names" || fail "package does not depend on $lib: $depends"
done
[ "$(dpkg-deb -f "$deb" Architecture)" = "$(dpkg --print-architecture)" ] || fail "architecture"
echo "install and package: ok ($(basename "$deb"))"
