#!/usr/bin/env bash
# Builds everything and runs every test headless; non-zero exit on any failure.
set -euo pipefail
cd "$(dirname "$0")"
. ./scripts_common.sh
kchess_install_packages xvfb xdotool xclip imagemagick x11-utils desktop-file-utils appstream dpkg-dev file groff-base
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$PWD/build/xdg-runtime}"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs")

# The tests that run without Qt, again under ThreadSanitizer.
cmake -S . -B build-tsan -DKCHESS_TSAN=ON >/dev/null
cmake --build build-tsan -j"$jobs"
(cd build-tsan && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ctest --output-on-failure -j"$jobs")
