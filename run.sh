#!/bin/sh
# Installs what Tollivar needs, builds it (Release) and starts it. Tollivar makes its
# TLS certificates itself on its first start.
set -eu
cd "$(dirname "$0")"
sh scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
cmake --build build -j"$(nproc)"
echo "Tollivar is starting; logs go to build/log/. Stop it with Ctrl+C."
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: running without a window (--headless)."
    exec build/bin/tollivar --headless "$@"
fi
exec build/bin/tollivar "$@"
