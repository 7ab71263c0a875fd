#!/bin/sh
# Installs Tollivar for daily use by the current user: builds it (Release), installs it
# into ~/.local/opt/tollivar (where it makes its TLS certificates on its first start),
# and puts its menu entry and icons into ~/.local/share. Safe to run again, after an update
# say: the configuration, id, certificates and logs of the installation are kept.
set -eu
cd "$(dirname "$0")/.."
prefix="$HOME/.local/opt/tollivar"
data="${XDG_DATA_HOME:-$HOME/.local/share}"

sh scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
cmake --build build -j"$(nproc)"
cmake --install build --prefix "$prefix"

# The menu entry (its Exec names the installed program), its metadata and the icons,
# where the desktop looks for them.
cd "$prefix/share"
for file in applications/app.tollivar.Tollivar.desktop \
    metainfo/app.tollivar.Tollivar.metainfo.xml \
    icons/hicolor/*/apps/app.tollivar.Tollivar.*; do
    install -D -m 644 "$file" "$data/$file"
done
if command -v update-desktop-database >/dev/null 2>&1; then
    update-desktop-database -q "$data/applications" || true
fi
if command -v gtk-update-icon-cache >/dev/null 2>&1 && [ -f "$data/icons/hicolor/index.theme" ]; then
    gtk-update-icon-cache -q -t "$data/icons/hicolor" || true
fi

echo "Tollivar is installed in $prefix; start it from the applications menu."
echo "Its configuration file is $prefix/bin/config, its logs are in $prefix/log/."
# A running copy keeps its lock file locked.
lock="$prefix/bin/tollivar.lock"
if [ -e "$lock" ] && command -v flock >/dev/null 2>&1 && ! flock -n "$lock" true; then
    echo "Tollivar is running from there: quit it and start it again to use this version."
fi
