#!/bin/sh
# Installs what Tollivar needs, builds it (Release), makes its TLS certificates on
# first use and starts it.
set -eu
cd "$(dirname "$0")"
sh scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
cmake --build build -j"$(nproc)"
sh scripts/make-certs.sh build/bin/cert
echo "Tollivar is starting; logs go to build/log/. Stop it with Ctrl+C."
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: running without a window (--headless)."
    exec build/bin/tollivar --headless "$@"
fi
exec build/bin/tollivar "$@"
