#!/usr/bin/env bash
# Builds and starts the program: ./run.sh [PORT | HOST PORT]
set -euo pipefail
cd "$(dirname "$0")"
. ./scripts_common.sh
kchess_install_packages
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target kchess
exec ./build/kchess "$@"
